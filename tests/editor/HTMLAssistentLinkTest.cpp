// The main window's web-album command: the wizard gets the list's lines
// with their check marks and the document's path.
#include "ModalSupport.h"
#include "WindowFixture.h"
#include "publish/HtmlAssistentForm.h"

TEST_F(WindowFixture, TheWebAlbumWizardGetsEveryLineWithItsCheckMarkAndTheDocumentPath) {
    Add({WriteFile(dir, "a.jpg", "x"), WriteFile(dir, "b.jpg", "y")});
    ASSERT_EQ(form->PicListBox->Count(), 2);
    form->PicListBox->SetChecked(1, false);

    std::vector<TWebAlbumLine> lines;
    QString document;
    WhenShown<THTMLAssistent>([&](THTMLAssistent& wizard) {
        lines = wizard.Lines();
        document = wizard.DocumentFileName();
        wizard.CancelBtn->click();
    });
    form->HTMLAssistentBtn->click();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].Checked);
    EXPECT_FALSE(lines[1].Checked);
    EXPECT_EQ(lines[0].Picture.FileName, form->Record(0)->FileName);
    EXPECT_EQ(lines[1].Picture.FileName, form->Record(1)->FileName);
    EXPECT_EQ(document, form->FShowFileName);
    EXPECT_TRUE(boxes.Boxes.empty());
}
