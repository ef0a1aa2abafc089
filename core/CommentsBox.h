#pragma once
// The comments window: the current picture's comment beside the show, with a
// menu for its font and colours. Owned by the presentation window, above
// which it stays.
#include "platform/ui/Forms.h"

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
namespace Ui {
class CommentsBoxForm;
}

class TCommentsBoxForm : public TForm {
    Q_OBJECT
public:
    // Components of the form description.
    QPlainTextEdit* CommentsMemo = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Ansicht = nullptr;
    QAction* Font1 = nullptr;
    QAction* Vordergrundfarbe1 = nullptr;
    QAction* Hintergrundfarbe1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Schliessen = nullptr;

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
    std::unique_ptr<Ui::CommentsBoxForm> ui;
    // The show frees this window; asked from the event loop, since the menu
    // or the close that asks is still running inside this window.
    void AskShowToClose();
};
