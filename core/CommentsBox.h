#pragma once
// The comments window: the current picture's comment beside the show, with a
// menu for its font and colours. Owned by the presentation window, above
// which it stays.
#include "platform/Forms.h"

#include "ui_CommentsBoxForm.h"

class TCommentsBoxForm : public TForm, public Ui::CommentsBoxForm {
    Q_OBJECT
public:
    TCommentsBoxForm();
    ~TCommentsBoxForm() override;

    // Shows a comment as plain text (CR LF, CR and LF all break lines).
    void SetComment(const QString& comment);
    QString Comment() const;

    void Font1Click();
    void Vordergrundfarbe1Click();
    void Hintergrundfarbe1Click();
    void SchliessenClick();

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;

private:
    // The show frees this window; asked from the event loop, since the menu
    // or the close that asks is still running inside this window.
    void AskShowToClose();
};
