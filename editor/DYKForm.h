#pragma once
// The tip-of-the-day dialog, run by TDidYouKnow::Execute.
#include "editor/DYK.h"
#include "platform/ui/Forms.h"
#include "ui_DidYouKnowForm.h"

class TDidYouKnowForm : public TForm, public Ui::DidYouKnowForm {
    Q_OBJECT
public:
    TDidYouKnowForm();

    // Shows tip n; one outside the list shows tip 0; without tips nothing.
    void ShowTipNumber(int n);
    // The tip after the current one, after the last the first.
    void NextTip();
    // The caption: the title, with ShowTipNr "title (n von count)".
    void SetTitle(const QString& title);
    void NextBtnClick();
    void CloseBtnClick();

    int CurrentTip() const { return FCurrentTip; }

private:
    friend class TDidYouKnow;
    qsizetype TipCount() const { return FTips ? FTips->size() : 0; }

    int FCurrentTip = -1;  // -1 before any tip is shown
    QString FTitle;
    bool FShowTipNr = false;
    const TTipStrings* FTips = nullptr;  // the component's, not owned
};
