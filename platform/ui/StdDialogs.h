#pragma once
// The font and colour dialogs as the forms know them: each keeps its last
// choice, and Execute opens it over a window (as its transient child).
// Tests install an answer in place of the real dialog.
#include <QFont>

#include <functional>

#include "platform/graphics/Colors.h"

class QWidget;

class TFontDialog {
public:
    TFontDialog();
    QFont Font;
    // True when the user confirmed; Font then holds the choice.
    bool Execute(QWidget* parent);
};

class TColorDialog {
public:
    TColor Color = clBlack;
    bool Execute(QWidget* parent);
};

namespace StdDialogs {
// Answers in place of the real dialogs: return true for confirmed and change
// the value to the choice. Empty restores the real dialogs.
using TFontAnswer = std::function<bool(QFont& font)>;
using TColorAnswer = std::function<bool(TColor& color)>;
void SetFontAnswerForTesting(TFontAnswer answer);
void SetColorAnswerForTesting(TColorAnswer answer);
}  // namespace StdDialogs
