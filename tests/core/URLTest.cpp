/*
 * Tests a clickable label that opens an address, in two steps: how the address text becomes a URL,
 * and which mouse actions open it. A catcher object registers itself with QDesktopServices for the
 * schemes used, so a click adds to a list and no browser or mail program starts.
 */
#include "core/URL.h"

#include "platform/system/Application.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QTest>

namespace {

// Takes the place of the desktop for the schemes the tests open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        // The handler is called by slot name through the meta-object system, which is why the
        // class needs Q_OBJECT and the moc file is included at the end.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // The registration is global and holds a pointer to this object, so it is removed before the
    // object goes.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

}  // namespace

TEST(URL, TargetOfEachKindOfAddress) {
    // Relative addresses are resolved against this folder: ../Bilder climbs from /opt/lumivex to
    // /opt/Bilder, and backslashes count as separators. It is process-wide and therefore cleared
    // at the end.
    Application::SetProgramDirForTesting(QStringLiteral("/opt/lumivex"));
    struct {
        const char* address;
        const char* url;
    } cases[] = {
        {"https://example.org/lumivex/", "https://example.org/lumivex/"},
        {"mailto:info@example.org", "mailto:info@example.org"},
        {"www.example.org", "http://www.example.org"},
        {"  www.example.org  ", "http://www.example.org"},
        {"/usr/share/doc/lumivex/index.html", "file:///usr/share/doc/lumivex/index.html"},
        {"help\\index.htm", "file:///opt/lumivex/help/index.htm"},
        {"../Bilder/Mein Bild.jpg", "file:///opt/Bilder/Mein%20Bild.jpg"},
        {"a;rm -rf ~", "file:///opt/lumivex/a;rm%20-rf%20~"},  // a name, never a command
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Compared in fully encoded form, so that a space must appear as %20.
        EXPECT_EQ(TURL::TargetUrl(QString::fromUtf8(c.address)).toString(QUrl::FullyEncoded), QString::fromUtf8(c.url));
    }
    Application::SetProgramDirForTesting({});
}

TEST(URL, ClickOpensTheAddressUnlessTheFormHandlesIt) {
    UrlCatcher desktop;
    TURL label;
    label.setText(QStringLiteral("<b>Startseite</b>"));
    label.resize(100, 20);
    // As plain text, the tags in the caption are shown literally and not interpreted.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label.URL(), QString());

    QTest::mouseClick(&label, Qt::LeftButton);  // no address: nothing is opened
    EXPECT_TRUE(desktop.Opened.isEmpty());

    label.SetURL(QStringLiteral("https://example.org/"));
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    // Pressed on the label but let go outside it: no click.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(500, 5));
    label.SetURL(QStringLiteral("/tmp/Hilfe.html"));
    QTest::mouseClick(&label, Qt::LeftButton);
    // Exactly two entries, in order: neither the right click nor the release at x = 500, outside
    // the 100 pixel wide label, added one.
    EXPECT_EQ(desktop.Opened, (QList<QUrl>{QUrl("https://example.org/"), QUrl("file:///tmp/Hilfe.html")}));

    int own = 0;
    // A handler set by the form replaces the opening, so the count of opened addresses stays at
    // two although the label still has one.
    label.OnClick = [&] { ++own; };
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(desktop.Opened.size(), 2);
}

#include "URLTest.moc"
