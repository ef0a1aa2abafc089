#pragma once
// The tip of the day: the tips and their settings, and the run of the
// dialog (TDidYouKnowForm) that shows one tip after the other.
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

// One string per tip; a tip's display lines are split at its CRs.
using TTipStrings = QStringList;

class TDidYouKnow {
public:
    TDidYouKnow();

    // As the main window holds it: the program's tips from the first, in
    // order, title and caption as designed, the form font.
    static TDidYouKnow MainWindowDesign();

    bool ShowTip = true;  // the dialog is shown at all
    TTipStrings Tips;
    QString Title;    // the window title
    QString Caption;  // the heading above the tip
    bool RandomTips = true;
    QFont Font;  // of the tip text
    // The tip shown first without RandomTips; after the dialog, the one
    // after the last tip shown.
    int StartTipNr = 0;
    bool ForceShow = false;  // shows the dialog even with ShowTip off
    bool ShowTipNr = false;  // "(5 von 28)" in the title

    // Shows the dialog modally over owner (when given); afterwards ShowTip
    // and StartTipNr hold the dialog's state, however it was closed.
    void Execute(QWidget* owner = nullptr);
};

// The tips compiled into the program.
TTipStrings ProgramTips();

// The tips' lines were broken for the font they were written in: the
// largest size of font, not above it, at which every display line of every
// tip fits in width pixels, so that no line breaks again.
QFont FitTipFont(const QFont& font, const TTipStrings& tips, int width);

// The display lines of a tip: split at each CR; a CR at the end adds no
// empty line, two CRs in a row give one; LF is an ordinary character.
QStringList SplitTipText(const QString& text);
