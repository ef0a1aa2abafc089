#pragma once
// The three link formats of the picture pages (previous, next, back to the
// index) and whether the links are centred. A format must take the link
// target as its one "%s".
#include "platform/ui/Forms.h"
#include "ui_HTMLFormatNavigationLinks.h"

#include <functional>

class TComboEdit;
class TMyHTMLPreset;

class THTMLFormatNavigationLinks : public TForm, public Ui::HTMLFormatNavigationLinks {
    Q_OBJECT
public:
    // comboEditor edits an edit's text at length (the wizard's small editor).
    using TComboEditor = std::function<void(TComboEdit& edit)>;
    THTMLFormatNavigationLinks(TMyHTMLPreset& preset, TComboEditor comboEditor);
    ~THTMLFormatNavigationLinks() override;

    void ComboEditor(TComboEdit& edit);
    // Focuses the edit, then raises when its text is no link format.
    void CheckLinkFormat(TComboEdit& edit);
    void Button1Click();
    void Button2Click();

protected:
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;

private:
    TMyHTMLPreset& Preset;
    TComboEditor FComboEditor;
};
