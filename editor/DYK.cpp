/*
 * Runs the tip of the day and supplies its texts. ProgramTips reads the strings from a built-in
 * JSON resource, Execute lends them to the dialog by pointer and reads the user's state back after
 * it closes, and SplitTipText breaks a tip into display lines. The list of tips must therefore
 * stay in place while the dialog is open.
 */
#include "editor/DYK.h"

#include "editor/DYKForm.h"
#include "platform/graphics/Graphics.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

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
    form->FTips = &Tips;
    form->DidYouKnowLabel->setText(Caption);
    form->DidYouKnowEdit->setFont(Font);
    form->FShowTipNr = ShowTipNr;
    // A random number needs a range above zero; an empty list asks for tip 0 instead, which shows
    // nothing.
    if (RandomTips)
        form->ShowTipNumber(Tips.isEmpty() ? 0 : int(QRandomGenerator::global()->bounded(Tips.size())));
    else
        form->ShowTipNumber(StartTipNr);
    form->SetTitle(Title);
    form->ShowModal();
    // Read back however the dialog was closed, the close box included.
    ShowTip = form->ShowTipsCheck->isChecked();
    StartTipNr = form->CurrentTip() + 1;
}

TTipStrings ProgramTips() {
    InitTipResources();
    QFile file(QStringLiteral(":/tips/tips.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    TTipStrings tips;
    // Text that is not valid JSON gives an empty array and so no tips.
    for (const QJsonValue& tip : QJsonDocument::fromJson(file.readAll()).array())
        if (tip.isString()) tips += tip.toString();
    return tips;
}

QStringList SplitTipText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    // For a, CR, CR, b, CR the starts are 0, 2, 3 and 5; 5 is the size, so the lines are a, an
    // empty one and b.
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
