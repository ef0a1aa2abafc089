/*
 * Reads the tips from a JSON resource, chooses a font size for them and runs the dialog that shows
 * them. Execute lends the dialog its tip list, sets font and first tip, waits for it to close and
 * then takes over the check box and the next tip number, which the main window stores in its
 * settings. The font fitting and the dialog both split tips with SplitTipText, so the lines
 * measured are the lines shown.
 */
#include "editor/DYK.h"

#include "editor/DYKForm.h"
#include "platform/graphics/Graphics.h"

#include <QFile>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStyle>
#include <QTextEdit>

// Q_INIT_RESOURCE may not be used inside a namespace, hence this function at file scope.
static void InitTipResources() { Q_INIT_RESOURCE(DidYouKnow); }

TDidYouKnow::TDidYouKnow()
    : Title(QStringLiteral("Tipp des Tages")),
      Caption(QStringLiteral("Wussten Sie schon...")),
      Font(DefaultFormFont()) {}

TDidYouKnow TDidYouKnow::MainWindowDesign() {
    TDidYouKnow tips;
    tips.Tips = ProgramTips();
    tips.RandomTips = false;
    tips.ShowTipNr = false;
    tips.StartTipNr = 0;
    return tips;
}

void TDidYouKnow::Execute(QWidget* owner) {
    if (!ShowTip && !ForceShow) return;
    auto form = MakeForm<TDidYouKnowForm>();
    if (owner) form->SetPopupParent(owner);
    form->ShowTipsCheck->setChecked(ShowTip);
    // The dialog only borrows the list; it is local to this function and gone before Tips can be.
    form->FTips = &Tips;
    form->DidYouKnowLabel->setText(Caption);
    // Room for a scroll bar, which a long tip brings.
    QTextEdit* edit = form->DidYouKnowEdit;
    const int width =
        edit->contentsRect().width() - edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    // Fitted to all tips, because the next button changes the tip without choosing a font again.
    edit->setFont(FitTipFont(Font, Tips, width));
    form->FShowTipNr = ShowTipNr;
    if (RandomTips)
        form->ShowTipNumber(Tips.isEmpty() ? 0 : int(QRandomGenerator::global()->bounded(Tips.size())));
    else
        form->ShowTipNumber(StartTipNr);
    form->SetTitle(Title);
    form->ShowModal();
    // Read back however the dialog was closed, the close box included.
    ShowTip = form->ShowTipsCheck->isChecked();
    // May lie past the end: after the last of 28 tips this is 28, and ShowTipNumber then starts
    // again at 0. Without tips, -1 + 1 gives 0.
    StartTipNr = form->CurrentTip() + 1;
}

TTipStrings ProgramTips() {
    InitTipResources();
    QFile file(QStringLiteral(":/tips/tips.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    TTipStrings tips;
    // Unreadable JSON yields an empty array and so no tips; entries that are not strings are
    // skipped.
    for (const QJsonValue& tip : QJsonDocument::fromJson(file.readAll()).array())
        if (tip.isString()) tips += tip.toString();
    return tips;
}

QFont FitTipFont(const QFont& font, const TTipStrings& tips, int width) {
    const auto fits = [&](const QFont& f) {
        const QFontMetricsF metrics(f);
        for (const QString& tip : tips)
            for (QString line : SplitTipText(tip)) {
                // Blanks at a line's end hang past the edge; they break nothing.
                while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
                if (metrics.horizontalAdvance(line) > width) return false;
            }
        return true;
    };
    // In quarter points (or whole pixels for a font sized in pixels), down
    // to half the size; below that a tip is no longer read.
    const bool points = font.pointSizeF() > 0;
    const qreal size = points ? font.pointSizeF() : qreal(font.pixelSize());
    const qreal step = points ? 0.25 : 1.0;
    QFont f = font;
    // A 10 point font is tried at 10, 9.75 and so on down to 5; if nothing fits, the last size
    // tried is returned.
    for (qreal s = size; s >= size / 2; s -= step) {
        if (points)
            f.setPointSizeF(s);
        else
            f.setPixelSize(int(s));
        if (fits(f)) return f;
    }
    return f;
}

// "A\r\rB\r" gives "A", an empty line and "B"; an empty text gives no lines at all.
QStringList SplitTipText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), start);
        if (cr < 0) {
            lines += text.mid(start);
            break;
        }
        lines += text.mid(start, cr - start);
        start = cr + 1;
    }
    return lines;
}
