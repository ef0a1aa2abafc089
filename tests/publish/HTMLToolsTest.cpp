// The page writer against the bytes the calls must give, the entity tables,
// the colour texts and the one-string formatter.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "platform/system/Exceptions.h"
#include "publish/HTMLTools.h"
#include "publish/ListUnit.h"

namespace {

// Gives the finished file exactly as stored, so line ends and code page bytes count. Close has to
// come before the read, because a page that was never closed does not replace anything on disk.
// The temporary folder is declared first and so outlives the writer; the bytes are already in
// memory when it is removed.
QByteArray Page(const std::function<void(THTML&)>& calls) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.htm");
    THTML html(path);
    calls(html);
    html.Close();
    return ReadFileBytes(path);
}

}  // namespace

TEST(HTMLWriter, WorkedExample) {
    const QByteArray page = Page([](THTML& h) {
        h.OpenBlock("HEAD");
        h.WriteMeta("author", "A");
        h.CloseBlock();
        // OpenBody has no matching CloseBlock here: the Close in Page ends every block still open,
        // which yields both </BODY> and </HTML>. The empty background is written as an empty
        // attribute, not left out.
        h.OpenBody(QString(), HTMLToColor("#C0C0C0"), HTMLToColor("#000000"), HTMLToColor("#0000EE"),
                   HTMLToColor("#FFFFFF"), HTMLToColor("#851A8B"));
        h.OpenBlock("CENTER");
        h.WriteTextLine(QStringLiteral("Größe & Maß"));
        // With an empty link text the URL itself serves as the text.
        h.WriteLink("p1.htm", QString());
        h.CloseBlock();
    });
    // HTML and BODY add no indentation, so <CENTER> starts at column 0 and only the contents of
    // HEAD and CENTER move in by two spaces.
    EXPECT_EQ(page, CrLfLines({"<HTML>", "<HEAD>", "  <META NAME=\"author\" CONTENT=\"A\">", "</HEAD>",
                               "<BODY BACKGROUND=\"\" BGCOLOR=\"#C0C0C0\" TEXT=\"#000000\" LINK=\"#0000EE\" "
                               "ALINK=\"#FFFFFF\" VLINK=\"#851A8B\">",
                               "<CENTER>", "  Gr&ouml;&szlig;e &amp; Ma&szlig;<BR>", "  <A HREF=\"p1.htm\">p1.htm</A>",
                               "</CENTER>", "</BODY>", "</HTML>"}));
}

TEST(HTMLWriter, LineBreaksIndentationAndInline) {
    struct Case {
        const char* name;
        std::function<void(THTML&)> calls;
        QByteArray body;  // between "<HTML>" and "\r\n</HTML>"
    };
    const std::vector<Case> cases = {
        {"nothing: the 15-byte page", [](THTML&) {}, ""},
        {"NoBreak suppresses one break only",
         [](THTML& h) {
             h.WriteTag("B");
             // The mark is used up by the next tag: <I> joins <B> on its line, and <U> starts a
             // new one again.
             h.NoBreak();
             h.WriteTag("I");
             h.WriteTag("U");
         },
         "\r\n<B><I>\r\n<U>"},
        {"an empty text still starts a line",
         [](THTML& h) {
             h.OpenBlock("P");
             h.WriteText(QString());
             h.CloseBlock();
         },
         "\r\n<P>\r\n  \r\n</P>"},
        {"breaks inside a text stay as they are",
         [](THTML& h) {
             h.OpenBlock("P");
             // Only a line the writer starts itself is indented, so "a" gets two spaces and "b"
             // none.
             h.WriteText("a\r\nb");
             h.CloseBlock();
         },
         "\r\n<P>\r\n  a\r\nb\r\n</P>"},
        {"link text converted, URL never", [](THTML& h) { h.WriteLink("a&b.htm?x=<1>", QStringLiteral("Bär & Co")); },
         "\r\n<A HREF=\"a&b.htm?x=<1>\">B&auml;r &amp; Co</A>"},
        {"EndInline without BeginInline stays at 0",
         [](THTML& h) {
             // If the count went below 0 here, a later BeginInline would only bring it back to 0
             // and its stretch would still break.
             h.EndInline();
             h.WriteTag("BR");
         },
         "\r\n<BR>"},
        {"inside an inline stretch nothing breaks; NewLine still clears NoBreak",
         [](THTML& h) {
             h.OpenBlock("TR");
             h.BeginInline();
             // The pending NoBreak is consumed by the <TD> that follows, although no break was due
             // there. Were it kept until after EndInline, <BR> would stick to </TD> instead of
             // starting its own line.
             h.NoBreak();
             h.OpenBlock("TD");
             h.WriteText("x");
             h.CloseBlock();
             h.EndInline();
             h.WriteTag("BR");
             h.CloseBlock();
         },
         "\r\n<TR><TD>x</TD>\r\n  <BR>\r\n</TR>"},
        {"without indentation",
         [](THTML& h) {
             h.UseIndent = false;
             h.OpenBlock("P", "ALIGN=\"x\"", 4);
             h.WriteBR();
             h.CloseBlock();
         },
         "\r\n<P ALIGN=\"x\">\r\n<BR>\r\n</P>"},
        {"characters beyond the code page become references",
         [](THTML& h) { h.WriteText(QStringLiteral("€ 照片 \U0001F600")); }, "\r\n\x80 &#29031;&#29255; &#128512;"},
    };
    // The expected bytes are framed here, so a body begins with its own line break, and an empty
    // one leaves just the closing tag on the second line. In the last case the euro sign is the
    // single byte 80 hex, while the emoji, two UTF-16 units in a QString, must give one reference,
    // 128512, and not two.
    for (const Case& c : cases) EXPECT_EQ(Page(c.calls), "<HTML>" + c.body + "\r\n</HTML>") << c.name;
    // 6 bytes for <HTML>, 2 for the line break and 7 for </HTML>.
    EXPECT_EQ(Page([](THTML&) {}).size(), 15);
}

TEST(HTMLWriter, CloseBlockWithoutBlockRaisesAndWritesNothing) {
    const QByteArray page = Page([](THTML& h) {
        // The constructor has already opened this block, so depth 0 is reached after one call. The
        // Close in Page then finds nothing open and must not write a second </HTML>.
        h.CloseBlock();  // the HTML block
        EXPECT_EQ(h.Depth(), 0);
        try {
            h.CloseBlock();
            ADD_FAILURE() << "no exception";
        } catch (const EHTMLException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("CloseBlock: Noch gar kein Block geöffnet"));
        }
    });
    EXPECT_EQ(page, "<HTML>\r\n</HTML>");
}

TEST(HTMLWriter, APageIsWholeOrNotThere) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.htm");
    WriteFileBytes(path, "old page");
    {
        THTML html(path);
        html.WriteText("half");
    }  // destroyed without Close: an error ended the run
    EXPECT_EQ(ReadFileBytes(path), "old page");
    // The abandoned half page must leave no other file beside the old one either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.htm"});

    // A folder nobody may write into, the superuser included.
    ASSERT_TRUE(QFile::link("/proc/self", dir.filePath("ro")));
    try {
        // The failure has to come from the constructor, before any page content is produced, and
        // its message must carry the path.
        THTML html(dir.filePath("ro/p.htm"));
        ADD_FAILURE() << "created in a read-only folder";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.ErrorCode, 0);
        EXPECT_TRUE(e.Message().contains("ro/p.htm")) << e.Message().toStdString();
    }
}

TEST(HTMLEntities, TablesAndOrder) {
    const struct {
        QString text;
        bool special, letters;
        QString expected;
    } cases[] = {
        {"Fish & Chips <b>", true, true, "Fish &amp; Chips &lt;b&gt;"},
        {"Fish & Chips <b>", false, true, "Fish & Chips <b>"},
        {QStringLiteral("é&"), true, true, "&eacute;&amp;"},
        {QStringLiteral("é&"), true, false, QStringLiteral("é&amp;")},
        {QStringLiteral("\"\u00AD¡¿¾ª«»"), true, true, "&quot;&shy;&#161;&#191;&#190;&#170;&#171;&#187;"},
        {QStringLiteral("àÀáÁâÂãÃäÄåÅæßÆÇÐØÞçðøþ©®"), false, true,
         "&agrave;&Agrave;&aacute;&Aacute;&acirc;&Acirc;&atilde;&Atilde;&auml;&Auml;&aring;&Aring;&aelig;&szlig;"
         "&AElig;&Ccedil;&ETH;&Oslash;&THORN;&ccedil;&eth;&oslash;&thorn;&copy;&reg;"},
        {QStringLiteral("ìÌíÍîÎñÑõÕëËïÏöÖüÜ"), false, true,
         "&igrave;&Igrave;&iacute;&Iacute;&icirc;&Icirc;&ntilde;&Ntilde;&otilde;&Otilde;&euml;&Euml;&iuml;&Iuml;"
         "&ouml;&Ouml;&uuml;&Uuml;"},
        // Not in either table.
        {QStringLiteral("\u00A0×÷Ýýÿ'\u0080\u009F€"), true, true, QStringLiteral("\u00A0×÷Ýýÿ'\u0080\u009F€")},
    };
    // The two switches work independently: one covers the markup characters, the other the letters
    // and signs. With both on, the ampersand of a new entity must not be encoded again: "é&" gives
    // &eacute;&amp; and not &amp;eacute;&amp;.
    for (const auto& c : cases)
        EXPECT_EQ(EncodeEntities(c.text, c.special, c.letters), c.expected) << c.text.toStdString();
    EXPECT_EQ(EncodeLetters("<ä>"), "<&auml;>");
    EXPECT_EQ(EncodeSpecial(QStringLiteral("<ä>")), QStringLiteral("&lt;ä&gt;"));
}

TEST(HTMLColors, BothWays) {
    EXPECT_EQ(ColorToHTML(RGBColor(255, 0, 0)), "#FF0000");
    EXPECT_EQ(ColorToHTML(RGBColor(133, 26, 139)), "#851A8B");
    EXPECT_EQ(ColorToHTML(RGBColor(1, 2, 3)), "#010203");
    EXPECT_EQ(HTMLToColor("#0000EE"), RGBColor(0, 0, 238));
    // The first character is skipped without being checked; the six hex digits after it count, in
    // either case.
    EXPECT_EQ(HTMLToColor("X00FF00"), RGBColor(0, 255, 0));
    EXPECT_EQ(HTMLToColor("#ff8000"), RGBColor(255, 128, 0));
    // Any length other than seven characters is refused, and the message quotes the refused text.
    for (const char* bad : {"#FFF", "", "#FF00000"}) {
        try {
            HTMLToColor(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Konnte HTML-Code (%1) nicht als Farbe interpretieren!!!").arg(bad));
        }
    }
    // The right length is not enough: digits that are not hex raise the same exception type.
    EXPECT_THROW(HTMLToColor("#GG0000"), EConvertError);
}

TEST(Formatter, OneStringArgument) {
    // Precision cuts before width pads: "%0:-7.4S|" shortens Hallo to Hall and then fills up to 7
    // on the right. Anything that needs a second argument, another type or a width or precision
    // above 1000 is refused.
    const struct {
        const char* format;
        const char* result;  // nullptr: refused
        // A link format must contain a literal "%s" that really takes the target and must also
        // format without error, so "%8s|" works as a format but not as a link.
        bool link;           // a valid navigation-link format
    } cases[] = {
        {"[<A HREF=\"%s\">Zurück</A>]", "[<A HREF=\"Hallo\">Zurück</A>]", true},
        {"100%% <A HREF=\"%s\">", "100% <A HREF=\"Hallo\">", true},
        {"[<A HREF=\"%s\">%s</A>]", nullptr, false},
        {"Seite %d", nullptr, false},
        {"Weiter", "Weiter", false},
        {"50%", nullptr, false},
        {"% s", nullptr, false},
        {"%*s", nullptr, false},
        {"%1:s", nullptr, false},
        {"%0:s %0:s", "Hallo Hallo", false},  // no "%s" in it
        {"%0:s %s", nullptr, false},          // the second takes a second argument
        {"%s %0:s", "Hallo Hallo", true},
        {"%8s|%-8s|%.3s|%0:8.2s", nullptr, false},
        {"%8s|", "   Hallo|", false},
        {"%-8s|", "Hallo   |", false},
        {"%.3s", "Hal", false},
        {"%0:-7.4S|", "Hall   |", false},
        {"100%%s", "100%s", false},      // holds "%s" but never takes the target
        {"%s %0:1000s", nullptr, true},  // the widest width and precision
        {"%.1000s", "Hallo", false},
        {"%1001s", nullptr, false},
        {"%.1001s", nullptr, false},
        {"%0:-1001s", nullptr, false},
        {"%%s%999999999s", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // A valid link without a result is one too long to spell out, so only its length is
        // compared: 5 for Hallo, 1 for the space, plus the widest field. A new row of this kind
        // must have the same length.
        if (c.link && !c.result) {
            EXPECT_EQ(FormatOneString(QString::fromUtf8(c.format), "Hallo").size(), 6 + MaxFormatWidth);
        } else if (c.result) {
            EXPECT_EQ(FormatOneString(QString::fromUtf8(c.format), "Hallo"), QString::fromUtf8(c.result));
        } else {
            EXPECT_THROW(FormatOneString(QString::fromUtf8(c.format), "Hallo"), EConvertError);
        }
        EXPECT_EQ(ValidLinkFormat(QString::fromUtf8(c.format)), c.link);
    }
}

TEST(ListUnit, LinksOwnershipAndAssign) {
    ListUnit::TList list;
    for (int i = 0; i < 3; ++i) list.Add(std::make_unique<ListUnit::TListItem>());
    ListUnit::TListItem* middle = list.First->Next;
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(middle->Prev, list.First);
    EXPECT_EQ(middle->Next, list.Last);
    // Remove hands the item to the caller; it lives on only as long as the returned pointer is
    // kept. Delete further down destroys its item.
    std::unique_ptr<ListUnit::TListItem> taken = list.Remove(middle);
    EXPECT_EQ(list.Count, 2);
    EXPECT_EQ(list.First->Next, list.Last);
    EXPECT_EQ(list.Last->Prev, list.First);
    EXPECT_EQ(taken->Prev, nullptr);
    list.Delete(list.First);
    EXPECT_EQ(list.First, list.Last);
    EXPECT_EQ(list.First->Prev, nullptr);

    ListUnit::TList copy;
    copy.Add(std::make_unique<ListUnit::TListItem>());
    list.Add(std::move(taken));
    // Assign replaces the one item already in the copy, hence 2 and not 3, and builds items of its
    // own, since one item cannot be owned by two lists.
    copy.Assign(list);
    EXPECT_EQ(copy.Count, 2);
    EXPECT_NE(copy.First, list.First);
    EXPECT_EQ(copy.First->Next, copy.Last);
    copy.Clear();
    EXPECT_EQ(copy.Count, 0);
    EXPECT_EQ(copy.First, nullptr);
    // A null item is ignored by both calls and the count stays.
    list.Remove(nullptr);
    list.Delete(nullptr);
    EXPECT_EQ(list.Count, 2);
}
