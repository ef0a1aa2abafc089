// The main window's calls into the dialogs, assistants and components of
// other units: what each is handed of the window's list and document.
#include "editor/ConfigLinks.h"

#include "core/Tools.h"
#include "editor/Config.h"
#include "editor/Options.h"
#include "editor/WinBackgroundUnit.h"
#include "editor/ZelOptions.h"
#include "platform/ui/Dialogs.h"
#include "publish/CDAssistentUnit.h"
#include "publish/CDPictureList.h"
#include "publish/CreateDirDlgUnit.h"
#include "publish/HtmlAssistentForm.h"

namespace ConfigLinks {

// FShow is dereferenced here, so this must not be called before FormCreate has made it.
void ShowShowOptions(TQxForm& form) { ::ZelOptionsDlg->Execute(*form.FShow); }

void ShowProgramOptions(TQxForm& form) { form.RunModal(*::OptionsDlg); }

void ShowCDAssistent(TQxForm& form) {
    // The assistant reads the window's lines; its delete mode removes some.
    class TWindowPictures : public TCDPictureList {
    public:
        // Keeps only a reference to the window; the object lives on this function's stack, outside
        // the block that holds the dialog, and so outlasts it.
        explicit TWindowPictures(TQxForm& window) : F(window) {}
        int Count() const override { return F.PicListBox->Count(); }
        const TPicInfoObject& Item(int index) const override { return *F.Record(index); }
        bool Checked(int index) const override { return F.PicListBox->GetChecked(index); }
        void Delete(int index) override { F.PicListBox->Delete(index); }
        void RenumberEntries(int first, int last) override { F.RenumberEntries(first, last); }
        QString ShowFileName() const override { return F.FShowFileName; }
        const TLumivex& Show() const override { return *F.FShow; }
        int CountPictures(int mode) const override { return F.CountPictures(mode); }

    private:
        TQxForm& F;
    } pictures(form);
    {
        // The inner block destroys the dialog before the list is looked at again below.
        auto dialog = MakeForm<TCDAssistentDlg>(pictures, *form.CreateDirDlg);
        form.RunModal(*dialog);
    }
    // Lines may be gone: a non-empty list keeps a current line.
    if (form.PicListBox->MultiSelect() && form.PicListBox->Count() > 0 && form.PicListBox->currentIndex().row() < 0)
        form.PicListBox->SetItemIndex(0);
    // Called by hand, as in FormCreate, whether or not a line was deleted.
    form.PicListBoxClick();
}

void ShowHTMLAssistent(TQxForm& form) {
    // The wizard works on copies of the lines; it changes nothing here.
    std::vector<TWebAlbumLine> lines;
    for (int i = 0; i < form.PicListBox->Count(); ++i)
        if (const TPicInfoObject* record = form.Record(i)) lines.push_back({form.PicListBox->GetChecked(i), *record});
    auto wizard = MakeForm<THTMLAssistent>(std::move(lines), form.FShowFileName);
    form.RunModal(*wizard);
}

void ShowWallpaperSetup(TQxForm& form) {
    TWallpaperSetupContext context;
    context.SelCount = form.PicListBox->SelCount();
    context.MultiSelect = form.PicListBox->MultiSelect();
    // When the current line gives no record, Current keeps its default value.
    if (const TPicInfoObject* current = form.Record(form.PicListBox->ItemIndex())) context.Current = *current;
    context.ShowFileName = form.FShowFileName;
    auto dialog = MakeForm<TWinBackgroundSetupDlg>(std::move(context));
    form.RunModal(*dialog);
}

bool SetAsWallpaper(TQxForm& form, const TPicInfoObject& record) {
    // The leading :: picks the global function of the same name, not this one.
    return ::SetAsWallpaper(record, WallpaperReferenceFile(form.FShowFileName));
}

void PrintPicture(TQxForm& form, const TPicInfoObject& record) {
    PrintPictureFile(form.TamoPrinter, record.FileName, form.FShowFileName, &form);
}

// TDidYouKnow::Execute returns at once if both ShowTip and ForceShow are off. So the call from
// FormActivate, with force false, obeys the stored setting, while force true overrides it for this
// run.
void ShowTipOfTheDay(TQxForm& form, bool force) {
    TDidYouKnow& tips = form.DidYouKnow;
    tips.ForceShow = force;
    // A destructor clears the flag, so it is also cleared when Execute throws and cannot force a
    // later run.
    struct TReset {
        TDidYouKnow& tips;
        ~TReset() { tips.ForceShow = false; }
    } reset{tips};
    tips.Execute(&form);
}

}  // namespace ConfigLinks
