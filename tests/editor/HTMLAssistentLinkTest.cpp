// The main window's web-album command: the wizard gets the list's lines
// with their check marks and the document's path.
#include <QDir>
#include <QTemporaryDir>

#include "ModalSupport.h"
#include "TestSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "editor/Config.h"
#include "publish/HtmlAssistentForm.h"

TEST(HTMLAssistentLink, TheWizardGetsEveryLineWithItsCheckMarkAndTheDocumentPath) {
    InitPictureLoading();
    ResetSettings();
    QTemporaryDir dir;
    MessageRecorder boxes;
    auto form = MakeForm<TQxForm>();
    const QStringList paths{WriteFile(dir, "a.jpg", "x"), WriteFile(dir, "b.jpg", "y")};
    // Answers the open dialog in place of a user, with the list of files as well as the single
    // name. It is removed right after the click, so no later dialog gets this answer.
    TOpenDialog::SetAnswerForTesting([paths](TOpenDialog& d) {
        d.Files = paths;
        d.FileName = paths.first();
        return true;
    });
    form->AddPictureClick();
    TOpenDialog::SetAnswerForTesting({});
    ASSERT_EQ(form->PicListBox->Count(), 2);
    // Only the second line is unchecked, so a mix-up of order or marks would show.
    form->PicListBox->SetChecked(1, false);

    std::vector<TWebAlbumLine> lines;
    QString document;
    // Arranged before the command, because the wizard blocks until it is closed. Lines and path
    // are copied out while it still exists.
    WhenShown<THTMLAssistent>([&](THTMLAssistent& wizard) {
        lines = wizard.Lines();
        document = wizard.DocumentFileName();
        wizard.CancelBtn->click();
    });
    form->HTMLAssistent1Click();
    // Stops here on a wrong count, since both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].Checked);
    EXPECT_FALSE(lines[1].Checked);
    EXPECT_EQ(lines[0].Picture.FileName, form->Record(0)->FileName);
    EXPECT_EQ(lines[1].Picture.FileName, form->Record(1)->FileName);
    EXPECT_EQ(document, form->FShowFileName);
    EXPECT_TRUE(boxes.Boxes.empty());
}
