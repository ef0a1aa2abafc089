/*
 * Answers queries about the command line from one list of parameters. Current picks the list: the
 * snapshot taken by SetParamParsing while parsing is on, else the platform's arguments read anew.
 * Switch and non-switch queries walk that list from index 1, since entry 0 is the program's path.
 */
#include "editor/Parameters.h"

#include <QCoreApplication>

namespace {

struct TParameters {
    bool Parsing = false;
    QStringList Entries;  // while parsing
    // When not empty, replaces the application's arguments.
    QStringList Override;
};

TParameters& State() {
    static TParameters state;
    return state;
}

// With parsing off, the returned reference is to one shared list that the next call refills, so it
// must not be kept as a snapshot.
const QStringList& Current() {
    static QStringList live;
    TParameters& s = State();
    if (s.Parsing) return s.Entries;
    live = PlatformArguments();
    return live;
}

bool IsSwitch(const QString& parameter) { return parameter.startsWith(QLatin1Char('-')); }

QChar UpperAscii(QChar c) {
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

// The index of the switch's parameter, or -1.
qsizetype FindSwitchIndex(QChar letter) {
    const QStringList& p = Current();
    for (qsizetype i = 1; i < p.size(); ++i) {
        const QString& parameter = p[i];
        // A lone "-" is a switch without a letter: it matches no query here, and is not counted as
        // a document name either.
        if (IsSwitch(parameter) && parameter.size() >= 2 && UpperAscii(parameter[1]) == UpperAscii(letter)) return i;
    }
    return -1;
}

QString WithoutQuotes(const QString& value) {
    // At least two characters are needed, or a single quote mark would serve as both ends.
    if (value.size() >= 2 && (value.front() == QLatin1Char('\'') || value.front() == QLatin1Char('"')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

QStringList PlatformArguments() {
    const TParameters& s = State();
    if (!s.Override.isEmpty()) return s.Override;
    QStringList arguments = QCoreApplication::arguments();
    // Makes sure that entry 0 exists before it is overwritten with the program's path.
    if (arguments.isEmpty()) arguments << QString();
    arguments[0] = QCoreApplication::applicationFilePath();
    return arguments;
}

void SetPlatformArgumentsForTesting(const QStringList& arguments) { State().Override = arguments; }

void SetParamParsing(bool on) {
    TParameters& s = State();
    // Switching on twice keeps the first snapshot; newer arguments are seen only after switching
    // off and on again.
    if (s.Parsing == on) return;
    s.Entries = on ? PlatformArguments() : QStringList();
    s.Parsing = on;
}

int GetParamCount() { return int(Current().size()) - 1; }

QString GetParam(int index) {
    const QStringList& p = Current();
    return index >= 0 && index < p.size() ? p[index] : QString();
}

bool HasParams() { return GetParamCount() > 0; }

QString FindSwitch(QChar letter) {
    const qsizetype i = FindSwitchIndex(letter);
    return i < 0 ? QString() : Current()[i];
}

bool SwitchPresent(QChar letter) { return FindSwitchIndex(letter) >= 0; }

QString GetSwitchValue(QChar letter) {
    const qsizetype i = FindSwitchIndex(letter);
    if (i < 0) return {};
    const QStringList& p = Current();
    // Skips the '-' and the letter: "-sa.x" gives "a.x".
    QString value = p[i].mid(2);
    // A file manager or shell passes "-s %f" as two arguments.
    if (value.isEmpty() && i + 1 < p.size() && !IsSwitch(p[i + 1])) value = p[i + 1];
    return WithoutQuotes(value);
}

int NonSwitchCount() {
    const QStringList& p = Current();
    int count = 0;
    for (qsizetype i = 1; i < p.size(); ++i)
        if (!IsSwitch(p[i])) ++count;
    return count;
}

QString GetNonSwitchParam(int n) {
    const QStringList& p = Current();
    // n drops only at non-switches, because the && skips the decrement for switches; n of 0 or
    // less never reaches zero and gives the empty result.
    for (qsizetype i = 1; i < p.size(); ++i)
        if (!IsSwitch(p[i]) && --n == 0) return p[i];
    return {};
}
