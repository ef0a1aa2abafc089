/*
 * Runs one editing session: the settings go into a new form, the form is shown modally, and the
 * lines and text are read back only after mrOk.
 */
#include "publish/SmallEditor.h"

#include "platform/graphics/Graphics.h"
#include "publish/SmallEditorForm.h"

TSmallEditor::TSmallEditor() : Font(DefaultFormFont()) {}

bool TSmallEditor::Execute() {
    auto form = MakeForm<TEditorForm>();
    form->SetCaption(Caption);
    form->Editor->setFont(Font);
    form->SetLines(Lines);
    form->SetText(Text);
    form->SetWordWrap(WordWrap);
    const bool sizeable = BorderStyle == bsSizeable || BorderStyle == bsSizeToolWin;
    if (BorderStyle == bsNone) form->setWindowFlag(Qt::FramelessWindowHint, true);
    if (BorderStyle == bsToolWindow || BorderStyle == bsSizeToolWin) form->setWindowFlag(Qt::Tool, true);
    // SetBorder raises Width and Height to the form's minimum, so the window can come out larger
    // than asked.
    form->SetBorder(sizeable, Width, Height);
    form->StatusBar->setVisible(ShowStatusBar);
    if (form->ShowModal() != mrOk) return false;
    Lines = form->Lines();
    Text = form->Text();
    return true;
}
