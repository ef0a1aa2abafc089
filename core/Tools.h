#pragma once
// Small file and string tools shared by the subsystems.
#include <QString>

#include "pictures/ElapsedTime.h"

class QWidget;
class TProgressBar;

// Adds the path separator '/' unless the text is empty or already ends in one.
QString AddBackslash(const QString& path);
// Reads the text as a hexadecimal number in 32-bit arithmetic; raises
// EConvertError for a character that is no hex digit.
int HexToInt(const QString& text);
QString IfThenStr(bool condition, const QString& ifTrue, const QString& ifFalse);
// The name without the part from the last '.' that follows the last '/' or
// '\' (or a drive colon at index 1).
QString RemoveFileExt(const QString& fileName);
// Children first, recursively, then the control itself.
void SetEnabledRecursive(QWidget* control, bool enabled);
// Copies in large blocks, advancing the progress bar and handling waiting
// messages after each block; true on success, no partial file on failure.
bool CopyFileWithProgress(const QString& source, const QString& destination, TProgressBar* progress = nullptr);

constexpr qint64 CopyBlockSize = 0x65535;  // 415029 bytes, as the copy always used
