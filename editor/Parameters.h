#pragma once
// The editor's command-line parameters: entry 0 is the program's path, then
// the arguments that Qt left (it takes its own, such as the -session of a
// session manager's restart). A switch is a parameter that begins with '-'
// followed by its letter in either case; its value is the rest of the same
// parameter. On Linux '/' begins a path, never a switch.
#include <QChar>
#include <QString>
#include <QStringList>

// While off, every query answers from the platform's arguments directly;
// on, from the list built when it was switched on.
void SetParamParsing(bool on);
// The number of parameters without the program path.
int GetParamCount();
// Parameter i (0 the program path); empty outside 0..GetParamCount.
QString GetParam(int index);
bool HasParams();
// The first parameter that is the switch of this letter, whole (with its
// '-' and letter); empty when there is none.
QString FindSwitch(QChar letter);
bool SwitchPresent(QChar letter);
// The switch's value: the rest of its parameter without one pair of
// matching quotes around it (-b'…', as older autostart links wrote it).
// An empty rest takes the next parameter unless that is a switch too, so
// "-s FILE" works as well as "-sFILE".
QString GetSwitchValue(QChar letter);
// Parameters that do not begin with '-' (an empty one counts).
int NonSwitchCount();
// The n-th of them, counted from 1; empty when there are fewer.
QString GetNonSwitchParam(int n);

// The platform's arguments with entry 0 the program path. Tests set their
// own; an empty list restores the application's.
QStringList PlatformArguments();
void SetPlatformArgumentsForTesting(const QStringList& arguments);
