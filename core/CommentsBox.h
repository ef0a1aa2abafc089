#pragma once
// The comments window: the current picture's comment beside the show, with a
// menu for its font and colours. Owned by the presentation window, above
// which it stays.
#include <QPalette>
#include <QPointer>

#include "platform/ui/Forms.h"
#include "ui_CommentsBoxForm.h"

class TShowForm;

class TCommentsBoxForm : public TForm, public Ui::CommentsBoxForm {
    Q_OBJECT
public:
    // Owned by and kept above the show window, whose font and colour
    // dialogs it uses.
    explicit TCommentsBoxForm(TShowForm& show);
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
    void FormShow() override;
    void FormClose(TCloseAction& Action) override;

private:
    QPointer<TShowForm> FShowForm;
    void ChooseMemoColour(QPalette::ColorRole role);
    // The show frees this window; asked from the event loop, since the menu
    // or the close that asks is still running inside this window.
    void AskShowToClose();
};
