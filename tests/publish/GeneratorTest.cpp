// Whole runs of the web-album generator: the pages against bytes written
// out by hand from the call lists, the page chain, the folders and names,
// what the user is told, and every page through the HTML check.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "WebAlbumSupport.h"
#include "platform/system/QuitSignals.h"
#include "platform/ui/ProgressBar.h"

namespace {

// Runs the whole generator into a temporary album and compares the result with hand-written pages,
// links, file lists and messages. A test fills the list with Add() or Pictures(), adjusts the
// preset, and calls RunIt(), which makes a new run for every call; Workers is set on a run made
// directly. Files are then read back through the fixture, while view and messages hold what the
// user would have been shown. Several tests run twice into the same album: names of pages and
// pictures already there gain an underscore, so the second run's first page is p1_.htm, but the
// main page is replaced.
const char* const Body =
    "<BODY BACKGROUND=\"\" BGCOLOR=\"#C0C0C0\" TEXT=\"#000000\" LINK=\"#0000EE\" ALINK=\"#FFFFFF\" VLINK=\"#851A8B\">";
// Ends before the closing FONT tag, which the expected pages list as a line of its own.
const char* const Footer =
    "<FONT SIZE=-3>Seite erstellt mit Tamo-Software Lumivex <A "
    "HREF=\"https://www.example.org/\">www.example.org</A>";

class Generation : public WebAlbumFixture {
protected:
    // n good pictures a.jpg, b.jpg, ... in the list, all checked.
    void Pictures(int n) {
        // Names come from single letters starting at 'a', so n must not exceed 26.
        for (int i = 0; i < n; ++i) Add(Jpeg(QString(QChar('a' + i)) + ".jpg", 64, 48));
    }
    bool RunIt(TWebAlbumSettings settings = {}) { return Generator(settings)->Run(); }
    // The navigation line of a picture page.
    QByteArray Navigation(const QString& page) {
        // Looks in the html folder and for a line that starts with a rule, so it suits runs with
        // sub-folders and with the dividers on.
        const QByteArray html = Read("html/" + page);
        const qsizetype at = html.indexOf("<HR>[");
        // Skips the 4 characters of the rule tag but keeps the bracket, and stops before the line
        // end. For "<HR>[x]" at position 0 the line end is at 7, and 7 - 0 - 4 = 3 characters
        // remain: "[x]". A page without such a line gives an empty result.
        return at < 0 ? QByteArray() : html.mid(at + 4, html.indexOf("\r\n", at) - at - 4);
    }
};

}  // namespace

TEST_F(Generation, IndexAndFirstPageOfThreePictures) {
    Add(Jpeg("a.jpg", 64, 48), true, QStringLiteral("Am Strand & <b>Meer</b>"));
    Add(Bmp("b.bmp", 48, 64));
    lines.push_back({});  // an unchecked line between them
    // This file does not exist, and that must not matter: an unchecked line takes no number, no
    // cell and no place in a report.
    lines.back().Picture.FileName = dir.filePath("unchecked.jpg");
    Add(Bmp("c.bmp", 40, 40));
    ASSERT_TRUE(RunIt());

    // Three checked pictures fill part of one row. A cell is 20% wide because the preset has five
    // columns, not because of the number of pictures.
    EXPECT_EQ(Read("index.htm"),
              CrLfLines({"<HTML>",
                         "<META NAME=\"author\" CONTENT=\"Tamo-Software Lumivex 2.0\">",
                         "<META NAME=\"description\" CONTENT=\"Seite erstellt mit Tamo-Software Lumivex "
                         "(www.example.org)\">",
                         Body,
                         "<H1>",
                         "  Bilder",
                         "</H1>",
                         "Klicken Sie auf die Bilder, um sie in Originalgr&ouml;&szlig;e zu sehen.<BR>",
                         "<TABLE WIDTH=\"100%\" BORDER=0>",
                         "  <TR>",
                         "    <TD WIDTH=\"20%\">",
                         "      <CENTER>",
                         "        <A HREF=\"./html/p1.htm\">",
                         "          <IMAGE SRC=\"./images/tpic1.jpg\" BORDER=\"0\"><BR>",
                         "        </A>",
                         "      </CENTER>",
                         "    </TD>",
                         "    <TD WIDTH=\"20%\">",
                         "      <CENTER>",
                         "        <A HREF=\"./html/p2.htm\">",
                         "          <IMAGE SRC=\"./images/tpic2.jpg\" BORDER=\"0\"><BR>",
                         "        </A>",
                         "      </CENTER>",
                         "    </TD>",
                         "    <TD WIDTH=\"20%\">",
                         "      <CENTER>",
                         "        <A HREF=\"./html/p3.htm\">",
                         "          <IMAGE SRC=\"./images/tpic3.jpg\" BORDER=\"0\"><BR>",
                         "        </A>",
                         "      </CENTER>",
                         "    </TD>",
                         "  </TR>",
                         "</TABLE>",
                         "<BR>",
                         Footer,
                         "</FONT>",
                         "</BODY>",
                         "</HTML>"}));
    // The description is escaped as text, and the links climb one level because the page lies in
    // its own folder.
    EXPECT_EQ(Read("html/p1.htm"),
              CrLfLines({"<HTML>",
                         "<META NAME=\"author\" CONTENT=\"Tamo-Software Lumivex 2.0\">",
                         "<META NAME=\"description\" CONTENT=\"Seite erstellt mit Tamo-Software Lumivex "
                         "(www.example.org)\">",
                         Body,
                         "<H1>",
                         "  Lumivex",
                         "</H1>",
                         "<HR>",
                         "<CENTER>",
                         "  <TABLE BORDER=\"3\">",
                         "    <TR><TD><IMAGE SRC=\"../images/a.jpg\"></TD></TR>",
                         "  </TABLE>",
                         "</CENTER>",
                         "Am Strand &amp; &lt;b&gt;Meer&lt;/b&gt;",
                         "<BR>",
                         "<HR>[<A HREF=\"p2.htm\">N&auml;chstes Bild</A>][<A HREF=\"../index.htm\">Zur&uuml;ck zur "
                         "&Uuml;bersicht</A>]",
                         "<HR>",
                         Footer,
                         "</FONT>",
                         "</BODY>",
                         "</HTML>"}));
    EXPECT_EQ(Navigation("p2.htm"),
              "[<A HREF=\"p1.htm\">Voriges Bild</A>][<A HREF=\"p3.htm\">N&auml;chstes "
              "Bild</A>][<A HREF=\"../index.htm\">Zur&uuml;ck zur &Uuml;bersicht</A>]");
    // The last page has no link forward, just as the first has none back.
    EXPECT_EQ(Navigation("p3.htm"),
              "[<A HREF=\"p2.htm\">Voriges Bild</A>][<A HREF=\"../index.htm\">Zur&uuml;ck zur &Uuml;bersicht</A>]");
    EXPECT_EQ(Files("images"), (QStringList{"a.jpg", "b.jpg", "c.jpg", "tpic1.jpg", "tpic2.jpg", "tpic3.jpg"}));
    EXPECT_EQ(ReadFileBytes(Album("images/a.jpg")), ReadFileBytes(dir.filePath("a.jpg")));  // copied as it is

    // The page offered at the end is the first picture page, not the index.
    EXPECT_EQ(view.ExitDialogs, QStringList{Album("html/p1.htm")});
    EXPECT_EQ(view.BusyChanges, (std::vector<bool>{true, false}));
    // The text shows the pictures finished before the current one, 0/3, 1/3 and 2/3, and is then
    // reset, so 100% does not appear.
    EXPECT_EQ(view.Texts, (QStringList{"0%", "33%", "67%", "0%"}));
    EXPECT_TRUE(messages.Boxes.empty());
    // Four pages: the index and three picture pages.
    EXPECT_EQ(HtmlProblems(4), QString());
}

TEST_F(Generation, KindsOfPages) {
    Pictures(2);
    preset.MakeIndexPage = false;
    ASSERT_TRUE(RunIt());
    EXPECT_FALSE(QFileInfo::exists(Album("index.htm")));
    EXPECT_EQ(Files("html"), (QStringList{"p1.htm", "p2.htm"}));
    EXPECT_EQ(Files("images"), (QStringList{"a.jpg", "b.jpg"}));  // no thumbnails without a table
    // Without an index the link back to it must go too, or it would lead nowhere.
    EXPECT_EQ(Navigation("p1.htm"), "[<A HREF=\"p2.htm\">N&auml;chstes Bild</A>]");
    EXPECT_EQ(view.ExitDialogs, QStringList{Album("html/p1.htm")});
    EXPECT_EQ(HtmlProblems(2), QString());

    // Clears the album so that the second half gets plain names again, without underscores.
    QDir(Album("")).removeRecursively();
    preset.MakeIndexPage = true;
    preset.MakePicturePages = false;
    ASSERT_TRUE(RunIt());
    EXPECT_FALSE(QFileInfo::exists(Album("html")));
    // With no picture page to open, the thumbnail links straight to the picture file.
    EXPECT_TRUE(Read("index.htm").contains("<A HREF=\"./images/b.jpg\">"));
    // No picture page was made, so the final dialog gets an empty path.
    EXPECT_EQ(view.ExitDialogs.last(), QString());
    EXPECT_EQ(HtmlProblems(1), QString());
}

TEST_F(Generation, RowsOfTheTable) {
    for (int i = 0; i < 12; ++i) Add(Jpeg(QStringLiteral("p%1.jpg").arg(i), 16, 12));
    preset.MakePicturePages = false;
    ASSERT_TRUE(RunIt());
    QByteArray index = Read("index.htm");
    // Twelve pictures in five columns make rows of 5, 5 and 2.
    EXPECT_EQ(index.count("<TR>"), 3);
    EXPECT_EQ(index.count("<TD WIDTH=\"20%\">"), 12);
    const qsizetype third = index.lastIndexOf("<TR>");
    EXPECT_EQ(index.mid(third).count("<TD "), 2);

    // Unchecked lines after a full row still open one, which stays empty.
    lines.resize(5);
    for (int i = 0; i < 2; ++i) Add(dir.filePath("p0.jpg"), false);
    ASSERT_TRUE(RunIt());
    index = Read("index.htm");
    EXPECT_EQ(index.count("<TD WIDTH=\"20%\">"), 5);
    // The new row is opened because lines remain in the list, before it is known that none of them
    // is checked.
    EXPECT_TRUE(index.contains("  </TR>\r\n  <TR>\r\n  </TR>\r\n</TABLE>"));
    preset.TabCols = 3;
    ASSERT_TRUE(RunIt());
    EXPECT_EQ(Read("index.htm").count("<TD WIDTH=\"33%\">"), 5);
    preset.TabCols = 8;
    ASSERT_TRUE(RunIt());
    // 100 / 8 = 12.5 becomes 12 here, whereas PercentText turns 1 of 8 into 13%; the two roundings
    // differ and must not be merged.
    EXPECT_TRUE(Read("index.htm").contains("<TD WIDTH=\"12%\">"));  // 12.5 to the even neighbour
}

TEST_F(Generation, ADamagedPictureTakesNoPageAndIsNamed) {
    Add(Jpeg("a.jpg", 32, 24));
    Add(WriteFile(dir, "bad.jpg", "not a picture"));
    Add(Jpeg("c.jpg", 32, 24));
    Add(WriteFile(dir, "worse.png", "not a picture either"));
    ASSERT_TRUE(RunIt());
    // Pages and thumbnails are numbered by pictures that succeeded, so c.jpg becomes p2 and tpic2
    // although it is third in the list.
    EXPECT_EQ(Files("html"), (QStringList{"p1.htm", "p2.htm"}));
    EXPECT_EQ(Files("images"), (QStringList{"a.jpg", "c.jpg", "tpic1.jpg", "tpic2.jpg"}));
    // The link forward jumps over the damaged picture between the two good ones.
    EXPECT_TRUE(Navigation("p1.htm").startsWith("[<A HREF=\"p2.htm\">N&auml;chstes"));
    // The last picture failed: p2 has no next link that leads nowhere.
    EXPECT_TRUE(Navigation("p2.htm").startsWith("[<A HREF=\"p1.htm\">Voriges Bild</A>][<A HREF=\"../index"));
    // Both failures are gathered into one message after the work, with the pages still written,
    // instead of a box for each.
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].text, "Folgende Bilder fehlen in der Webseite:\r\r" + dir.filePath("bad.jpg") + "\r" +
                                          dir.filePath("worse.png"));
    EXPECT_EQ(view.ExitDialogs.size(), 1);  // after the report
    EXPECT_EQ(HtmlProblems(3), QString());
}

TEST_F(Generation, ConvertingOnWorkersWritesWhatTheRunsThreadAloneWrites) {
    // More JPEGs than workers, of several sizes, among pictures of other
    // classes, a damaged one, a missing one and an unchecked one.
    for (int i = 0; i < 9; ++i) Add(Jpeg(QStringLiteral("j%1.jpg").arg(i), 40 + 37 * i, 300 - 23 * i));
    Add(Bmp("b.bmp", 64, 48));
    Add(WriteFile(dir, "bad.jpg", "not a picture"));
    Add(Png("p.png", 30, 90));
    Add(dir.filePath("gone.jpg"));
    Add(Jpeg("off.jpg", 20, 20), false);
    preset.GenerateShadow = true;
    preset.ThumbShadow = true;
    // Keyed by the number of workers, then by the path within the album, so the two albums can be
    // compared name by name.
    std::map<int, std::map<QString, QByteArray>> written;
    for (const int workers : {1, 4}) {
        // A folder for each pass; in a shared one the second pass would get names with underscores
        // and nothing would match.
        preset.MainDir = dir.filePath(QStringLiteral("album%1").arg(workers));
        auto run = Generator();
        run->Workers = workers;
        ASSERT_TRUE(run->Run());
        // The report follows the order of the list, whichever worker finishes first.
        EXPECT_EQ(run->Missing, (QStringList{dir.filePath("bad.jpg"), dir.filePath("gone.jpg")}));
        for (const QString& folder : {QString(), QStringLiteral("images/"), QStringLiteral("html/")})
            for (const QString& name : QDir(preset.MainDir + "/" + folder).entryList(QDir::Files))
                written[workers][folder + name] = ReadFileBytes(preset.MainDir + "/" + folder + name);
    }
    // Nine JPEGs, the bitmap and the PNG make 11 good pictures; the damaged, missing and unchecked
    // ones leave no file.
    EXPECT_EQ(written[4].size(), 1u + 11 + 11 + 11);  // the index, thumbnails, pictures, pages
    // Walks the names of the single-worker album. A name absent from the other one yields empty
    // bytes and fails; an extra name there is caught by the count above.
    for (const auto& [name, bytes] : written[1]) EXPECT_EQ(written[4][name], bytes) << name.toStdString();
}

TEST_F(Generation, AQuitSignalStopsTheRunAtTheNextPicture) {
    for (const int workers : {1, 4}) {
        preset.MainDir = dir.filePath(QStringLiteral("album%1").arg(workers));
        lines.clear();
        for (int i = 0; i < 6; ++i) Add(Jpeg(QStringLiteral("q%1.jpg").arg(i), 40, 30));
        view.FileNames.clear();
        view.ExitDialogs.clear();
        // The signal arrives while the first picture is under way.
        const auto named = [this] { return view.FileNames.size() - view.FileNames.count(QString()); };
        view.OnPump = [&named] {
            // Raised from inside message handling, once a picture's name is on show, because that
            // is when a real signal would be noticed. Empty names, which clear the display, do not
            // count.
            if (named() > 0) QuitSignals::SetRequestedForTesting(true);
        };
        auto run = Generator();
        run->Workers = workers;
        const bool closed = run->Run();
        // The flag is static, so it is cleared before the checks; otherwise the next run would
        // stop at once.
        QuitSignals::SetRequestedForTesting(false);
        // The callback refers to the local lambda above and must be dropped before that goes out
        // of scope.
        view.OnPump = nullptr;
        EXPECT_FALSE(closed) << workers;
        // One name shown means that the second picture was never begun, with workers or without.
        EXPECT_EQ(named(), 1) << workers;
        EXPECT_TRUE(view.ExitDialogs.isEmpty()) << workers;
        // A stopped run leaves no index, which would otherwise point to pages that were not made.
        EXPECT_FALSE(QFileInfo::exists(preset.MainDir + "/index.htm")) << workers;
        EXPECT_FALSE(view.Busy);
    }
}

TEST_F(Generation, ASecondRunTakesNewNamesAndReplacesTheIndex) {
    Pictures(2);
    ASSERT_TRUE(RunIt());
    const QByteArray firstIndex = Read("index.htm");
    ASSERT_TRUE(RunIt());
    // The pages of the first run stay on disk beside the new ones; nothing is overwritten but the
    // index.
    EXPECT_EQ(Files("html"), (QStringList{"p1.htm", "p1_.htm", "p2.htm", "p2_.htm"}));
    EXPECT_EQ(Files("images"), (QStringList{"a.jpg", "a_.jpg", "b.jpg", "b_.jpg", "tpic1.jpg", "tpic1_.jpg",
                                            "tpic2.jpg", "tpic2_.jpg"}));
    const QByteArray index = Read("index.htm");
    EXPECT_NE(index, firstIndex);
    EXPECT_TRUE(index.contains("<A HREF=\"./html/p1_.htm\">"));
    EXPECT_TRUE(index.contains("SRC=\"./images/tpic2_.jpg\""));
    EXPECT_TRUE(Navigation("p1_.htm").startsWith("[<A HREF=\"p2_.htm\">"));
    // The new pages use the pictures of their own run, so the underscore has to carry through
    // page, thumbnail and picture links alike.
    EXPECT_TRUE(Read("html/p2_.htm").contains("SRC=\"../images/b_.jpg\""));
    EXPECT_EQ(view.ExitDialogs.last(), Album("html/p1_.htm"));
    // Five pages: the index and two from each run. The old pages are still checked, and their
    // links must still lead somewhere.
    EXPECT_EQ(HtmlProblems(5), QString());
}

TEST_F(Generation, WithoutSubFoldersEverythingLiesInTheMainFolder) {
    Pictures(2);
    preset.UseSubDirs = false;
    // The stray slash and blank test the trimming, whose result is written back to the preset.
    preset.MainDir = dir.filePath("album") + "/ ";
    ASSERT_TRUE(RunIt());
    EXPECT_EQ(preset.MainDir, Album("").chopped(1));
    // The sub-folder names are kept for a later run with sub-folders.
    EXPECT_EQ(preset.PicDir, "images");
    EXPECT_EQ(preset.HTMLDir, "html");
    EXPECT_EQ(Files(""), (QStringList{"a.jpg", "b.jpg", "index.htm", "p1.htm", "p2.htm", "tpic1.jpg", "tpic2.jpg"}));
    const QByteArray index = Read("index.htm");
    // Links within one folder are bare names, without the "./" used for sub-folders.
    EXPECT_TRUE(index.contains("<A HREF=\"p1.htm\">\r\n          <IMAGE SRC=\"tpic1.jpg\" BORDER=\"0\"><BR>"));
    EXPECT_TRUE(Read("p1.htm").contains("<IMAGE SRC=\"a.jpg\">"));
    EXPECT_TRUE(Read("p1.htm").contains("[<A HREF=\"index.htm\">Zur"));
    EXPECT_EQ(HtmlProblems(3), QString());

    // A main page named like a picture page keeps its name; the page moves.
    QDir(Album("")).removeRecursively();
    // With one folder for everything, the index and the first picture page now want the same name.
    preset.MainFilename = "p1.htm";
    ASSERT_TRUE(RunIt());
    EXPECT_TRUE(Read("p1.htm").contains("<TABLE"));
    // The moved name must be known to the thumbnail link and also to the neighbour's link back,
    // checked below on p2.
    EXPECT_TRUE(Read("p1.htm").contains("<A HREF=\"p1_.htm\">"));
    EXPECT_TRUE(Read("p1_.htm").contains("<IMAGE SRC=\"a.jpg\">"));
    EXPECT_TRUE(Read("p2.htm").contains("[<A HREF=\"p1_.htm\">Voriges Bild</A>]"));
}

TEST_F(Generation, DescriptionsAsTextOrAsMarkupPageTextsAlwaysAsMarkup) {
    Add(Jpeg("a.jpg", 16, 12), true, "<I>kursiv</I> & mehr");
    preset.ShowDescription = true;
    preset.ShowPicNames = true;
    // The preset's page texts are meant to hold markup and go out unchanged, bare ampersand
    // included, while the picture's description is escaped.
    preset.TabHeadLine = "<FONT COLOR=\"red\">Rot</FONT> & mehr";
    preset.PicUserText2 = "<B>fett</B>";
    ASSERT_TRUE(RunIt());
    QByteArray index = Read("index.htm");
    EXPECT_TRUE(index.contains("\r\n  <FONT COLOR=\"red\">Rot</FONT> & mehr\r\n"));
    EXPECT_TRUE(index.contains("\r\n          a.jpg\r\n          <BR>"));
    EXPECT_TRUE(index.contains("\r\n      &lt;I&gt;kursiv&lt;/I&gt; &amp; mehr\r\n      <BR>"));
    EXPECT_TRUE(
        Read("html/p1.htm").contains("\r\n&lt;I&gt;kursiv&lt;/I&gt; &amp; mehr\r\n<BR>\r\n<HR>\r\n<B>fett</B><BR>"));

    TWebAlbumSettings markup;
    // Switches the escaping of descriptions off, so the same text must now appear as markup in
    // both kinds of page.
    markup.ConvertDescriptionsTags = false;
    markup.HTMLAddCopyright = false;
    ASSERT_TRUE(RunIt(markup));
    index = Read("index.htm");
    EXPECT_TRUE(index.contains("\r\n      <I>kursiv</I> & mehr\r\n"));
    EXPECT_FALSE(index.contains("<FONT SIZE=-3>"));
    // The second run into the same album, so its page is p1_.htm; p1.htm still holds the escaped
    // text of the first.
    EXPECT_TRUE(Read("html/p1_.htm").contains("\r\n<I>kursiv</I> & mehr\r\n"));
}

TEST_F(Generation, NamesThatAreNoPlainTextBecomeSafeLinksAndTexts) {
    // A quote in a name could end the HREF value and start a new attribute. In the link it becomes
    // %22 and in the text &quot;.
    Add(Jpeg("x\" onmouseover=\"a\".jpg", 16, 12));
    Add(Png("a&copy #1 %.png", 16, 12));
    Add(Bmp(QStringLiteral("照片.bmp"), 16, 12));
    preset.ShowPicNames = true;
    preset.MakePicturePages = false;
    ASSERT_TRUE(RunIt());
    const QByteArray index = Read("index.htm");
    EXPECT_TRUE(index.contains("<A HREF=\"./images/x%22%20onmouseover=%22a%22.jpg\">")) << index.constData();
    EXPECT_TRUE(index.contains("\r\n          x&quot; onmouseover=&quot;a&quot;.jpg\r\n"));
    EXPECT_TRUE(index.contains("<A HREF=\"./images/a%26copy%20%231%20%25.jpg\">"));
    EXPECT_TRUE(index.contains("\r\n          a&amp;copy #1 %.jpg\r\n"));
    // The link carries the UTF-8 bytes as percent codes, while the shown name uses decimal
    // character references: the first character, U+7167, is 29031.
    EXPECT_TRUE(index.contains("<A HREF=\"./images/%E7%85%A7%E7%89%87.jpg\">"));
    EXPECT_TRUE(index.contains("\r\n          &#29031;&#29255;.jpg\r\n"));
    EXPECT_EQ(HtmlProblems(1), QString());
}

TEST_F(Generation, NothingCheckedOrABadNameStopsBeforeAnything) {
    Add(Jpeg("a.jpg", 16, 12), false);
    EXPECT_FALSE(RunIt());
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].text, QStringLiteral("Es ist kein Bild mit einem grünen Häkchen markiert."));
    EXPECT_TRUE(view.BusyChanges.empty());
    // The check comes before the album folder is made and before the busy state is set, so a
    // refusal leaves no trace.
    EXPECT_FALSE(QFileInfo::exists(Album("")));

    lines[0].Checked = true;
    // A name with a separator in it or the parent folder itself would lead out of the album, so
    // the run refuses it instead of changing it.
    for (const char* bad : {"../../etc", "a/b", ".."}) {
        messages.Boxes.clear();
        preset.HTMLDir = bad;
        EXPECT_FALSE(RunIt());
        ASSERT_EQ(messages.Boxes.size(), 1u);
        EXPECT_EQ(messages.Boxes[0].text,
                  QStringLiteral("\"%1\" ist als Name nicht erlaubt. Die Erstellung der Webseite(n) wird abgebrochen.")
                      .arg(bad));
    }
    // This name is valid once trimmed, so the refusal below must come from the main page's name.
    preset.HTMLDir = "/html/";  // one separator at each end is trimmed
    preset.MainFilename = "../index.htm";
    messages.Boxes.clear();
    EXPECT_FALSE(RunIt());
    // The trimmed name is written back to the preset even though the run fails.
    EXPECT_EQ(preset.HTMLDir, "html");
    EXPECT_TRUE(messages.Boxes[0].text.startsWith("\"../index.htm\" ist als Name nicht erlaubt."));
    EXPECT_FALSE(QFileInfo::exists(Album("")));
    EXPECT_TRUE(view.BusyChanges.empty());
}

TEST_F(Generation, FoldersThatCannotBeWritten) {
    Pictures(1);
    // A page folder nobody may write into, the superuser included.
    QDir().mkpath(Album(""));
    // Files cannot be created under /proc/self, so a link to it fails where a read-only folder
    // would still let the superuser write. The folder exists, so the error comes only when the
    // page is written.
    ASSERT_TRUE(QFile::link("/proc/self", Album("html")));
    EXPECT_FALSE(RunIt());
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].kind, MessageBoxRecord::Error);
    EXPECT_TRUE(messages.Boxes[0].text.contains("p1.htm")) << messages.Boxes[0].text.toStdString();
    EXPECT_FALSE(view.Busy);
    // The busy state has to be released on the way out after an error as well, or the window would
    // stay locked.
    EXPECT_EQ(view.BusyChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(view.ExitDialogs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Album("index.htm")));  // no half index page

    // A main folder that cannot be made.
    messages.Boxes.clear();
    WriteFile(dir, "file", "x");
    // A path that leads through a plain file cannot be made into a folder by any user.
    preset.MainDir = dir.filePath("file/album");
    EXPECT_FALSE(RunIt());
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].text, QStringLiteral("Verzeichnis \"%1\" konnt nicht erstellt werden. Die Erstellung "
                                                     "der Webseite(n) wird abgebrochen.")
                                          .arg(dir.filePath("file/album")));
    EXPECT_FALSE(view.Busy);
}

TEST_F(Generation, TheBackgroundPicture) {
    Pictures(1);
    const QString background = Jpeg("Wand.jpg", 8, 8);
    preset.BackgroundPicture = background;
    ASSERT_TRUE(RunIt());
    // The background keeps the case of its name, unlike the pictures, which are published in lower
    // case.
    EXPECT_TRUE(Read("index.htm").contains("<BODY BACKGROUND=\"./images/Wand.jpg\""));
    EXPECT_TRUE(Read("html/p1.htm").contains("<BODY BACKGROUND=\"../images/Wand.jpg\""));
    EXPECT_EQ(HtmlProblems(2), QString());

    // It cannot be copied: the user decides.
    preset.BackgroundPicture = dir.filePath("gone.gif");
    // The answer must be set before the run, because the question is asked while it is under way.
    messages.Answer(mrNo);
    // Removes the entry of the first, successful run, so that the emptiness check below speaks for
    // this run.
    view.ExitDialogs.clear();
    EXPECT_FALSE(RunIt());
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].type, mtError);
    EXPECT_EQ(messages.Boxes[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(messages.Boxes[0].text,
              QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden!!!\r\rEs handelt sich hierbei nur im "
                             "das Hintergrundbild. Soll mit der Webseitenerstellung fortgefahren werden?")
                  .arg(dir.filePath("gone.gif"), Album("images/gone.gif")));
    EXPECT_TRUE(view.ExitDialogs.isEmpty());
    EXPECT_FALSE(view.Busy);
    // The question comes before the picture pages, so after No there is no second page on disk.
    EXPECT_FALSE(QFileInfo::exists(Album("html/p1_.htm")));

    messages.Answer(mrYes);
    ASSERT_TRUE(RunIt());
    // After Yes the attribute is left empty instead of naming a file that was not copied.
    EXPECT_TRUE(Read("index.htm").contains("<BODY BACKGROUND=\"\""));
    // This page is p1_.htm because the refused run in between wrote none.
    EXPECT_TRUE(Read("html/p1_.htm").contains("<BODY BACKGROUND=\"\""));
}

TEST_F(Generation, PicturesPagesWithoutFrameDevidersOrNavigation) {
    Pictures(2);
    preset.PicShowBorder = false;
    preset.PicDevider = false;
    preset.NavCenter = true;
    preset.PicUserText1 = "oben";
    ASSERT_TRUE(RunIt());
    // One unbroken piece is compared, so a stray table, rule or line break between these lines
    // would fail. Its last entry stops in mid-line, after the first link.
    EXPECT_TRUE(Read("html/p2.htm")
                    .contains(CrLfLines({"</H1>", "oben<BR>", "<CENTER>", "  <IMAGE SRC=\"../images/b.jpg\">",
                                         "</CENTER>", "<BR>", "<CENTER>[<A HREF=\"p1.htm\">Voriges Bild</A>"})));
    EXPECT_TRUE(Read("html/p2.htm").contains("bersicht</A>]\r\n</CENTER>\r\n<BR><BR>\r\n<FONT"));
    preset.CreateNavigation = false;
    ASSERT_TRUE(RunIt());
    // The second run's first page. It would have a link forward if navigation were on, so the
    // check below is the telling one.
    EXPECT_FALSE(Read("html/p1_.htm").contains("Voriges"));
    // Leaves out the start of the word, which is written as an entity in the page.
    EXPECT_FALSE(Read("html/p1_.htm").contains("chstes"));
}

TEST_F(Generation, ProgressOnBothBars) {
    Pictures(2);
    TProgressBar whole, file;
    whole.SetMax(0);
    view.Whole = &whole;
    view.File = &file;
    file.SetMax(200);
    ASSERT_TRUE(RunIt());
    // The run sets the maximum itself, to the number of pictures; the 0 given above must not
    // survive.
    EXPECT_EQ(whole.Max(), 2);
    EXPECT_EQ(whole.Position(), 0);
    EXPECT_EQ(file.Position(), 0);
    EXPECT_EQ(view.Texts, (QStringList{"0%", "50%", "0%"}));
    // The file name is cleared at the start and again at the end, so no name of an earlier run or
    // of the last picture stays on show.
    EXPECT_EQ(view.FileNames.first(), QString());
    EXPECT_EQ(view.FileNames.last(), QString());
    EXPECT_TRUE(view.FileNames.contains(dir.filePath("b.jpg")));
    EXPECT_GT(view.Pumps, 0);
}

TEST(WebAlbumTexts, PercentAndPaths) {
    const struct {
        qint64 position, max;
        const char* text;
    } percents[] = {{0, 3, "0%"},   {1, 3, "33%"},  {2, 3, "67%"}, {1, 8, "13%"},
                    {1, 200, "1%"}, {3, 3, "100%"}, {5, 0, "0%"}};
    // Halves are rounded up: 1 of 8 is 12.5 and gives 13%, 1 of 200 is 0.5 and gives 1%. A maximum
    // of 0 gives 0% instead of a division by zero.
    for (const auto& p : percents) EXPECT_EQ(PercentText(p.position, p.max), p.text) << p.position << "/" << p.max;

    const struct {
        const char* in;
        bool main;
        const char* out;
    } trims[] = {{" /images/ ", false, "images"},
                 {"\\html\\", false, "html"},
                 {"//x//", false, "/x/"},
                 {" /srv/web/ ", true, "/srv/web"},
                 {"/", true, "/"},
                 {"  ", false, ""}};
    // Blanks go first, then one separator at each end, so "//x//" keeps its inner pair. A main
    // folder keeps its leading slash, and the root stays "/".
    for (const auto& t : trims) EXPECT_EQ(TrimPath(t.in, t.main), t.out) << t.in;

    EXPECT_EQ(ResolveMainDir("~"), QDir::homePath());
    EXPECT_EQ(ResolveMainDir("~/web"), QDir::homePath() + "/web");
    // A relative folder counts from the home folder, not from the current one, which depends on
    // how the program was started.
    EXPECT_EQ(ResolveMainDir("web/album"), QDir::homePath() + "/web/album");
    EXPECT_EQ(ResolveMainDir("/srv/./web"), "/srv/web");
    // Empty stays empty and does not turn into the home folder.
    EXPECT_EQ(ResolveMainDir(""), "");

    EXPECT_EQ(EncodeURLSegment("A-z0.9_~!$'()*+,;=@"), "A-z0.9_~!$'()*+,;=@");
    // One segment is encoded at a time, so a slash inside it is data and becomes %2F.
    EXPECT_EQ(EncodeURLSegment("a b&c%d\"e<f>g#h?i/j:k"), "a%20b%26c%25d%22e%3Cf%3Eg%23h%3Fi%2Fj%3Ak");
    EXPECT_EQ(EncodeURLSegment(QStringLiteral("Köln")), "K%C3%B6ln");
    // Here the slashes divide the path and stay; the parts between them are encoded, and the case
    // is kept.
    EXPECT_EQ(FileURL("/home/Ich/Mein Bild.JPG"), "file:///home/Ich/Mein%20Bild.JPG");
    // The apostrophe stays as it is, which is enough for text and for attributes in double quotes,
    // the form the pages use.
    EXPECT_EQ(ShownName("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'");
}
