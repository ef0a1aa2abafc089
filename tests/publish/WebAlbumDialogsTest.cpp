// The wizard's three small dialogs: thumbnail settings, link formats and
// the exit dialog, each on a settings object of its own.
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "ModalSupport.h"
#include "TestSupport.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Help.h"
#include "platform/ui/Shell.h"
#include "publish/HTMLExitUnit.h"
#include "publish/HTMLNavigationLinksDlg.h"
#include "publish/HtmlAssistentUnit.h"
#include "publish/JPEGCompressionDlgForm.h"
#include "publish/SmallEditor.h"
#include "publish/SmallEditorForm.h"
#include "publish/ThumbNailSizeUnit.h"

namespace {

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Writes into the spin box's inner line edit, because setValue takes numbers alone and keeps them
// within the range. This way a text such as "", "x" or "99999" is in the edit when OK is clicked.
// The spin box must contain a QLineEdit.
void Type(TSpinEdit* edit, const QString& text) { edit->findChild<QLineEdit*>()->setText(text); }

}  // namespace

// --- Thumbnail settings ---------------------------------------------------------

TEST(ThumbNailSizeDlg, OpensOnAndereWhateverTheSizeAndAPresetSizeFillsTheEdits) {
    // 1 and 0: the spin boxes' own start values, no change to report.
    for (const auto& [size, shadow] : {std::pair{80, 5}, std::pair{1, 0}}) {
        TMyHTMLPreset preset;
        preset.ThumbWidth = preset.ThumbHeight = size;
        preset.ThumbShadowWidth = shadow;
        auto dialog = MakeForm<TThumbNailSizeDlg>(preset);
        EXPECT_EQ(dialog->Items(), (QStringList{"60x60", "80x80", "100x100", "120x120", "Andere"}));
        EXPECT_EQ(dialog->ItemIndex(), 4) << size;
        EXPECT_EQ(dialog->ThumbNailWidthEdit->value(), size);
        EXPECT_EQ(dialog->ThumbNailHeightEdit->value(), size);
    }
    TMyHTMLPreset preset;
    preset.ThumbWidth = preset.ThumbHeight = 80;
    auto dialog = MakeForm<TThumbNailSizeDlg>(preset);
    dialog->Item(1)->click();  // "80x80": the edits change nothing, the choice stays
    EXPECT_EQ(dialog->ItemIndex(), 1);
    // This time the click does change both edits, from 80 to 120. Those changes come from the
    // choice itself and must not switch it to "Andere", as a user's edit does.
    dialog->Item(3)->click();
    EXPECT_EQ(dialog->ItemIndex(), 3);
    EXPECT_EQ(dialog->ThumbNailWidthEdit->value(), 120);
    EXPECT_EQ(dialog->ThumbNailHeightEdit->value(), 120);
    // Any edit of its own, the shadow width too, is "Andere".
    dialog->ShadowWidthEdit->setValue(9);
    EXPECT_EQ(dialog->ItemIndex(), 4);
    dialog->Item(0)->click();
    // One side is enough: 60 wide and 61 high is no longer the preset size just chosen.
    dialog->ThumbNailHeightEdit->setValue(61);
    EXPECT_EQ(dialog->ItemIndex(), 4);
}

TEST(ThumbNailSizeDlg, OkStoresSizesTheGeneratorCanUseCancelStoresNothing) {
    TMyHTMLPreset preset;
    // A copy taken before the dialog is built, to compare with after cancelling.
    const TMyHTMLPreset before = preset;
    auto dialog = MakeForm<TThumbNailSizeDlg>(preset);
    // RunModal shows the dialog, runs the function on it and returns the modal result. The
    // function has to close the dialog itself, here with Cancel.
    EXPECT_EQ(RunModal<TThumbNailSizeDlg>(*dialog,
                                          [](TThumbNailSizeDlg& d) {
                                              d.ThumbNailWidthEdit->setValue(150);
                                              d.ShadowCheck->click();
                                              d.CancelBtn->click();
                                          }),
              mrCancel);
    EXPECT_EQ(preset.ThumbWidth, before.ThumbWidth);
    EXPECT_EQ(preset.ThumbShadow, before.ThumbShadow);

    // Width and height are held between 1 and 2000, and the shadow to one less than the smaller
    // side. For 0 by 99999 the sides become 1 and 2000, which leaves a shadow of 0. For 300 by 400
    // the limit is 299, so 250 stays and 300 becomes 299. The preset is shared by the rows, so a
    // later dialog opens with what the row before stored.
    const struct {
        const char *width, *height, *shadow;
        int w, h, s;
    } cases[] = {
        {"150", "90", "7", 150, 90, 7},
        {"0", "99999", "500", 1, 2000, 0},  // never a size of 0 or beyond what is sensible
        {"300", "400", "250", 300, 400, 250},
        {"300", "400", "300", 300, 400, 299},  // a pixel of picture stays, as in a loaded preset
        {"", "x", "", 1, 1, 0},                // no number: the lowest
    };
    for (const auto& c : cases) {
        auto d2 = MakeForm<TThumbNailSizeDlg>(preset);
        EXPECT_EQ(RunModal<TThumbNailSizeDlg>(*d2,
                                              [&](TThumbNailSizeDlg& d) {
                                                  Type(d.ThumbNailWidthEdit, c.width);
                                                  Type(d.ThumbNailHeightEdit, c.height);
                                                  Type(d.ShadowWidthEdit, c.shadow);
                                                  d.KeepProportionsCheck->setChecked(false);
                                                  d.ShadowCheck->setChecked(true);
                                                  d.OKBtn->click();
                                              }),
                  mrOk);
        EXPECT_EQ(preset.ThumbWidth, c.w) << c.width;
        EXPECT_EQ(preset.ThumbHeight, c.h) << c.height;
        EXPECT_EQ(preset.ThumbShadowWidth, c.s) << c.shadow;
        EXPECT_FALSE(preset.ThumbKeepProportions);
        EXPECT_TRUE(preset.ThumbShadow);
    }
}

TEST(ThumbNailSizeDlg, OkKeepsEveryValueAPresetMayHold) {
    // The values sit inside and at the edges of what a preset may hold, with 1999 as the widest
    // shadow for a side of 2000. If a spin box had a narrower range, opening the dialog and
    // clicking OK would change the preset without any edit.
    for (const auto& [size, shadow] : {std::pair{300, 150}, std::pair{2000, 1999}, std::pair{1, 0}}) {
        TMyHTMLPreset preset;
        preset.ThumbWidth = preset.ThumbHeight = size;
        preset.ThumbShadowWidth = shadow;
        // Sanitise changes the object it is called on, so it runs on a temporary copy. The
        // assertion confirms that the row really is a permitted preset before the dialog is blamed
        // for a change.
        ASSERT_TRUE(TMyHTMLPreset(preset).Sanitise().isEmpty()) << size;
        auto dialog = MakeForm<TThumbNailSizeDlg>(preset);
        EXPECT_EQ(RunModal<TThumbNailSizeDlg>(*dialog, [](TThumbNailSizeDlg& d) { d.OKBtn->click(); }), mrOk);
        EXPECT_EQ(preset.ThumbWidth, size);
        EXPECT_EQ(preset.ThumbShadowWidth, shadow) << size;
    }
}

TEST(ThumbNailSizeDlg, TheShadowWidthGoesWithTheShadow) {
    TMyHTMLPreset preset;
    preset.ThumbShadow = false;
    auto dialog = MakeForm<TThumbNailSizeDlg>(preset);
    EXPECT_FALSE(dialog->ShadowWidthEdit->isEnabled());
    EXPECT_FALSE(dialog->ShadowWidthLabel->isEnabled());
    dialog->ShadowCheck->click();
    EXPECT_TRUE(dialog->ShadowWidthEdit->isEnabled());
    EXPECT_TRUE(dialog->ShadowWidthLabel->isEnabled());
}

// The compression form writes to the preset when its own OK is clicked, so the Cancel of the outer
// dialog does not take the value back.
TEST(ThumbNailSizeDlg, ACompressionChosenIsStoredAtOnceEvenWhenTheDialogIsCancelled) {
    TMyHTMLPreset preset;
    preset.ThumbCompression = {1, 40};
    auto dialog = MakeForm<TThumbNailSizeDlg>(preset);
    // Stays at -1 if the inner form is not shown, so the check for 40 would then fail.
    int shownQuality = -1;
    RunModal<TThumbNailSizeDlg>(*dialog, [&](TThumbNailSizeDlg& d) {
        // The handler has to be in place before the click below, since that click opens the form.
        WhenShown<TJPEGCompressPrefsForm>([&](TJPEGCompressPrefsForm& f) {
            // The track bar runs against the stored value: 40 is shown as 60, and setting the bar
            // to 75 stores 25.
            shownQuality = 100 - f.TrackBar->value();
            f.TrackBar->setValue(75);
            f.ProgressiveCheck->setChecked(false);
            f.OKBtn->click();
        });
        d.SetupCompressionBtn->click();
        d.CancelBtn->click();
    });
    EXPECT_EQ(shownQuality, 40);
    EXPECT_EQ(preset.ThumbCompression, (TJPEGCompression{0, 25}));
}

// --- Link formats -------------------------------------------------------------------

namespace {

// What a run of the link dialog leaves behind: its modal result, whether it was still open after
// OK, and the name of the control with the focus.
struct LinkRun {
    int result = mrNone;
    bool openAfterOk = false;
    // By name: the dialog and its controls are gone once the run returns.
    QString focus;
};

// Fills in the three texts, clicks OK and notes how the dialog reacted. The editor function passed
// in is empty, as these runs do not press the edits' buttons.
LinkRun RunLinks(TMyHTMLPreset& preset, const QString& prev, const QString& next, const QString& back) {
    LinkRun run;
    auto dialog = MakeForm<THTMLFormatNavigationLinks>(preset, THTMLFormatNavigationLinks::TComboEditor());
    run.result = RunModal<THTMLFormatNavigationLinks>(*dialog, [&](THTMLFormatNavigationLinks& d) {
        // Set to the opposite of the preset's value, so that storing it can be seen whatever the
        // default is.
        d.NavCenterCheck->setChecked(!preset.NavCenter);
        d.NavPrevEdit->setText(prev);
        d.NavNextEdit->setText(next);
        d.NavBackEdit->setText(back);
        d.Button1->click();
        run.openAfterOk = d.isVisible();
        // focusWidget gives the child that holds the focus within this window, even when the
        // window itself is not the active one.
        if (const QWidget* focus = d.focusWidget()) run.focus = focus->objectName();
        // A refused format leaves the dialog open, and without this Cancel the modal run would not
        // end. After an accepted format the dialog is already closed and the result of OK stands.
        if (d.isVisible()) d.Button2->click();
    });
    return run;
}

}  // namespace

TEST(HTMLFormatNavigationLinks, OkTakesOnlyFormatsWithTheOneLinkTarget) {
    const QString good = QStringLiteral("[<A HREF=\"%s\">Zurück</A>]");
    // The format must take one string argument, at least once. "%0:s" names argument 0 again, so
    // "%s %0:s" passes, while a second plain "%s" asks for an argument that does not exist. "%%"
    // is a literal percent sign, so "100%%s" takes nothing. Width and precision may go up to 1000;
    // 1001 is refused for either.
    const struct {
        const char* format;
        bool accepted;
    } cases[] = {
        {"[<A HREF=\"%s\">Zurück</A>]", true},
        {"100%% <A HREF=\"%s\">", true},
        {"%s %0:s", true},  // the same argument twice, as the pages are formatted
        {"[<A HREF=\"%s\">%s</A>]", false},
        {"Seite %d", false},
        {"Weiter", false},
        {"50% <A HREF=\"%s\">", false},  // a lone "%"
        {"100%%s", false},               // "%s" written, but no argument taken
        {"%", false},
        {"[<A HREF=\"%s\">%0:1000s</A>]", true},
        {"[<A HREF=\"%s\">%0:1001s</A>]", false},  // widths that fill the memory
        {"[<A HREF=\"%s\">%0:.1001s</A>]", false},
    };
    for (const auto& c : cases) {
        MessageRecorder messages;
        TMyHTMLPreset preset;
        const TMyHTMLPreset before = preset;
        const QString format = QString::fromUtf8(c.format);
        // The previous and the back link are good, so any complaint must come from the next link.
        // It is also the field whose focus is checked below.
        const LinkRun run = RunLinks(preset, good, format, good);
        EXPECT_NE(preset.NavCenter, before.NavCenter) << c.format;  // stored in either case
        if (c.accepted) {
            EXPECT_EQ(run.result, mrOk) << c.format;
            EXPECT_TRUE(messages.Boxes.empty()) << c.format;
            EXPECT_EQ(preset.NavNext, format);
            EXPECT_EQ(preset.NavPrev, good);
            EXPECT_EQ(preset.NavBack, good);
        } else {
            EXPECT_TRUE(run.openAfterOk) << c.format;
            ASSERT_EQ(messages.Boxes.size(), 1u) << c.format;
            EXPECT_EQ(messages.Boxes[0].text,
                      "Fehler im Format! Sie müssen sich an die genauen Formatierungsregeln halten!");
            EXPECT_EQ(run.focus, "NavNextEdit") << c.format;
            // The previous link was valid, but it is not stored either: the texts are taken over
            // together or not at all. It differs from the default, so a partial store would show
            // up.
            EXPECT_EQ(preset.NavPrev, before.NavPrev) << c.format;
            EXPECT_EQ(preset.NavNext, before.NavNext) << c.format;
        }
    }
}

TEST(HTMLFormatNavigationLinks, TheFirstBadFormatKeepsTheFocus) {
    MessageRecorder messages;
    TMyHTMLPreset preset;
    // All three are wrong. The check stops at the first, which gets the focus, and shows one
    // message instead of three.
    const LinkRun run = RunLinks(preset, "Weiter", "Weiter", "Weiter");
    EXPECT_EQ(run.focus, "NavPrevEdit");
    EXPECT_EQ(messages.Boxes.size(), 1u);
}

TEST(HTMLFormatNavigationLinks, ShowsThePresetOnceAndIsNotRefilledWhenTheEditorReturns) {
    TMyHTMLPreset preset;
    preset.NavCenter = true;
    preset.NavBack = "[<A HREF=\"%s\">Index</A>]";
    TSmallEditor editor;
    // The callback is what the edit's button runs: it lends the text to the editor and writes it
    // back if the editor was confirmed. It refers to the local editor, which is declared before
    // the dialog and so outlives it.
    auto dialog = MakeForm<THTMLFormatNavigationLinks>(preset, [&editor](TComboEdit& edit) {
        editor.Text = edit.text();
        if (editor.Execute()) edit.setText(editor.Text);
    });
    QString shownBack, prevAfter, backAfter, edited;
    // Starts as true, so the check for false below fails if the dialog function does not run.
    bool centreAfter = true;
    RunModal<THTMLFormatNavigationLinks>(*dialog, [&](THTMLFormatNavigationLinks& d) {
        shownBack = d.NavBackEdit->text();
        d.NavPrevEdit->setText("<B>%s</B>");  // typed, not stored yet
        d.NavCenterCheck->setChecked(false);
        // Registered before the button is triggered, because the trigger is what opens the editor
        // form.
        WhenShown<TEditorForm>([&](TEditorForm& f) {
            edited = f.Text();
            f.SetText("<I>%s</I>");
            f.Button1->click();
        });
        d.NavBackEdit->Button()->trigger();
        // Read after the editor has closed. If the dialog filled itself from the preset again at
        // that moment, the typed text and the cleared check box would be lost.
        prevAfter = d.NavPrevEdit->text();
        backAfter = d.NavBackEdit->text();
        centreAfter = d.NavCenterCheck->isChecked();
        d.Button2->click();
    });
    EXPECT_EQ(shownBack, "[<A HREF=\"%s\">Index</A>]");
    EXPECT_EQ(edited, "[<A HREF=\"%s\">Index</A>]");
    EXPECT_EQ(prevAfter, "<B>%s</B>");
    EXPECT_EQ(backAfter, "<I>%s</I>");
    EXPECT_FALSE(centreAfter);
    // Cancelled: nothing stored.
    EXPECT_EQ(preset.NavBack, "[<A HREF=\"%s\">Index</A>]");
    EXPECT_TRUE(preset.NavCenter);
}

// --- Exit dialog ------------------------------------------------------------------------

TEST(HTMLExitDlg, TheUrlIsTheIndexElseTheFirstPageInTheFolderItWasWrittenTo) {
    // The space must become %20 and the "#" %23. A "#" left as it is would start the fragment, and
    // the browser would look for "/tmp/Mein Album ".
    const QString main = QStringLiteral("/tmp/Mein Album #1");
    // With an index page, the address is MainDir plus MainFilename, and the first page does not
    // matter. Without one, the first page's full path is used as it stands, including its html
    // folder if there is one.
    const struct {
        bool index, subDirs;
        const char* first;
        const char* url;
    } cases[] = {
        {true, true, "/tmp/Mein Album #1/html/p1.htm", "file:///tmp/Mein%20Album%20%231/start.htm"},
        {true, false, "/tmp/Mein Album #1/p1.htm", "file:///tmp/Mein%20Album%20%231/start.htm"},
        {false, true, "/tmp/Mein Album #1/html/p1_.htm", "file:///tmp/Mein%20Album%20%231/html/p1_.htm"},
        {false, false, "/tmp/Mein Album #1/p1.htm", "file:///tmp/Mein%20Album%20%231/p1.htm"},
    };
    for (const auto& c : cases) {
        TMyHTMLPreset preset;
        preset.MainDir = main;
        preset.MainFilename = "start.htm";
        preset.MakeIndexPage = c.index;
        preset.UseSubDirs = c.subDirs;
        EXPECT_EQ(HTMLExitURL(preset, c.first).toEncoded(), QByteArray(c.url)) << c.first;
    }
    TMyHTMLPreset root;
    root.MainDir = "/";
    EXPECT_EQ(HTMLExitURL(root, QString()).toEncoded(), QByteArray("file:///index.htm"));
}

TEST(HTMLExitDlg, TheBrowserOpensTheAlbumAndTheDialogStaysUntilYesOrNo) {
    std::vector<QUrl> opened;
    Shell::SetOpenerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return false;  // no browser: nothing is said
    });
    // Clears earlier help requests, so that the last one checked at the end belongs to this test.
    Help::ResetForTesting();
    MessageRecorder messages;
    TMyHTMLPreset preset;
    preset.MainDir = "/srv/album";
    const QString first = "/srv/album/html/p1.htm";
    // Escape and closing the window count as No, and Return counts as Yes. Both keys are sent
    // after the browser and help buttons were clicked, so those clicks must not change what Return
    // does.
    const struct {
        const char* how;
        std::function<void(THTMLExitDlg&)> close;
        int result;
    } endings[] = {
        {"Ja", [](THTMLExitDlg& d) { d.YesBtn->click(); }, mrYes},
        {"Nein", [](THTMLExitDlg& d) { d.NoBtn->click(); }, mrNo},
        {"Escape", [](THTMLExitDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, mrNo},
        {"Enter", [](THTMLExitDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, mrYes},
        {"window manager", [](THTMLExitDlg& d) { d.close(); }, mrNo},
    };
    for (const auto& e : endings) {
        opened.clear();
        bool stayed = false;
        auto dialog = MakeForm<THTMLExitDlg>(preset, first);
        EXPECT_EQ(RunModal<THTMLExitDlg>(*dialog,
                                         [&](THTMLExitDlg& d) {
                                             d.StartBrowserBtn->click();
                                             d.HelpBtn->click();
                                             // Noted before the dialog is closed by the row's own
                                             // means: neither opening the browser nor the help may
                                             // end it.
                                             stayed = d.isVisible();
                                             e.close(d);
                                         }),
                  e.result)
            << e.how;
        EXPECT_TRUE(stayed);
        // Counted anew in each round. Exactly one address shows that the browser button opens the
        // album once and that closing the dialog, even with Yes, opens nothing more.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].toEncoded(), QByteArray("file:///srv/album/index.htm"));
    }
    EXPECT_EQ(Help::LastRequest().context, 1000);
    // The opener reported failure in each round, and the dialog must not put up a message about
    // it.
    EXPECT_TRUE(messages.Boxes.empty());
    Shell::SetOpenerForTesting({});
}
