#pragma once
// The window of the small editor: a plain multi-line text, OK and Cancel
// centred below it, and the caret's line and column in the status bar.
#include "platform/ui/Forms.h"
#include "ui_EditorForm.h"

#include <QStringList>

class QLabel;

class TEditorForm : public TForm, public Ui::EditorForm {
    Q_OBJECT
public:
    TEditorForm();
    ~TEditorForm() override;

    // The editing area's text as lines; a CR LF, CR or LF in a line given
    // is a break.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // The lines joined by CR LF, none after the last.
    QString Text() const;
    void SetText(const QString& text);

    void SetWordWrap(bool on);
    // Sizeable or not (a size grip exactly when sizeable), client size.
    void SetBorder(bool sizeable, int width, int height);

    // "Line: Column" of the selection start, both from 1; visual lines when
    // the text wraps.
    void UpdateCaretPosition();
    QString CaretText() const;

    void ButtonResizePanelResize();
    // The smallest size a sizeable window may get.
    QSize MinimumTrackSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose(TCloseAction& Action) override;

private:
    QLabel* CaretPanel;
};
