/*
 * Edits the three navigation link formats and the centring flag of a preset that the caller owns.
 * Activation copies the preset into the controls; Button1 checks the formats and writes them back,
 * while Button2 closes without writing. The preset is held by reference, so it must outlive the
 * dialog.
 */
#include "publish/HTMLNavigationLinksDlg.h"

#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Logging.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "publish/HTMLTools.h"
#include "publish/HtmlAssistentUnit.h"

#include <limits>

THTMLFormatNavigationLinks::THTMLFormatNavigationLinks(TMyHTMLPreset& preset, TComboEditor comboEditor)
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), Preset(preset), FComboEditor(std::move(comboEditor)) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetBorderIcons(biHelp);
    // Neither button is default or cancel: Enter and Escape do nothing here.
    for (TComboEdit* edit : {NavPrevEdit, NavNextEdit, NavBackEdit}) {
        // A format is as long as the preset holds it; the edit would cut it.
        edit->setMaxLength(std::numeric_limits<int>::max());
        // The edit is captured by value, because the loop variable is gone when the click arrives.
        connect(edit, &TComboEdit::ButtonClick, this, Handler([this, edit] { ComboEditor(*edit); }));
    }
    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
}

THTMLFormatNavigationLinks::~THTMLFormatNavigationLinks() = default;

void THTMLFormatNavigationLinks::FormActivate() {
    NavCenterCheck->setChecked(Preset.NavCenter);
    for (auto [edit, text] : {std::pair{NavPrevEdit, &Preset.NavPrev}, std::pair{NavNextEdit, &Preset.NavNext},
                              std::pair{NavBackEdit, &Preset.NavBack}}) {
        edit->setText(*text);
        // Setting the text leaves the cursor at its end; moving it to 0 shows the beginning of a
        // long format.
        edit->setCursorPosition(0);
    }
}

void THTMLFormatNavigationLinks::FormClose(TCloseAction& Action) { Action = caFree; }

void THTMLFormatNavigationLinks::ComboEditor(TComboEdit& edit) {
    // An empty std::function would throw bad_function_call when called, so without an editor the
    // button does nothing.
    if (FComboEditor) FComboEditor(edit);
}

void THTMLFormatNavigationLinks::CheckLinkFormat(TComboEdit& edit) {
    edit.setFocus();
    // The same rule the pages are written by: the formatter takes the text,
    // and its one argument goes where "%s" stands.
    FormatOneString(edit.text(), QStringLiteral("Hallo"));
    // Reached only when the formatter accepted the text. This catches formats that are well formed
    // but hold no literal "%s", such as "Weiter" or "%5s".
    if (!ValidLinkFormat(edit.text())) throw Exception(QStringLiteral("Kein \"%s\" vorhanden!"));
}

void THTMLFormatNavigationLinks::Button1Click() {
    Preset.NavCenter = NavCenterCheck->isChecked();
    try {
        // All three checks come before the first format is stored, so one refused format leaves
        // the three stored formats as they were. Each check focuses its edit first, so the focus
        // stays on the one that failed.
        CheckLinkFormat(*NavPrevEdit);
        CheckLinkFormat(*NavNextEdit);
        CheckLinkFormat(*NavBackEdit);
        Preset.NavPrev = NavPrevEdit->text();
        Preset.NavNext = NavNextEdit->text();
        Preset.NavBack = NavBackEdit->text();
        // Set only after every check has passed; a refused format skips it, and the dialog stays
        // open for correction.
        SetModalResult(mrOk);
    } catch (const std::exception&) {
        LogCurrentException(lcPublish, QStringLiteral("link format refused"));
        ShowMessage(QStringLiteral("Fehler im Format! Sie müssen sich an die genauen Formatierungsregeln halten!"));
    }
}

void THTMLFormatNavigationLinks::Button2Click() { SetModalResult(mrCancel); }
