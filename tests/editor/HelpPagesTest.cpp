// The help pages as the program finds them beside itself (the build copies
// them there): every help context the forms and the program ask for leads
// to a page that holds its topic, and every link inside the help leads
// somewhere.
#include "platform/system/Application.h"
#include "platform/ui/HelpWindow.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>

namespace {

// Ends in a slash so that callers can append a file name directly.
QString HelpFolder() { return Application::ProgramDir() + QStringLiteral("help/"); }

// The contexts the program asks for: its dialogs' controls, the dialogs'
// Help buttons and message boxes, the show window.
QSet<int> AskedFor() {
    // The eight single numbers and the ranges below do not overlap: 8 + 12 + 9 + 4 + 6 + 37 + 5
    // gives the 81 contexts the first test counts. A context added to the program belongs here and
    // in contexts.txt alike, since that test compares both sets.
    QSet<int> contexts{300, 600, 1000, 1001, 400, 401, 410, 411};
    for (int c = 100; c <= 111; ++c) contexts.insert(c);
    for (int c = 200; c <= 208; ++c) contexts.insert(c);
    for (int c = 900; c <= 903; ++c) contexts.insert(c);
    for (int c = 800; c <= 805; ++c) contexts.insert(c);
    for (int c = 701; c <= 737; ++c) contexts.insert(c);
    for (int c = 1100; c <= 1104; ++c) contexts.insert(c);
    return contexts;
}

struct Page {
    QSet<QString> anchors;
    QStringList links;
    QString html;
};

// Each page as Qt's rich text reads it: its anchor names and its links.
const std::map<QString, Page>& Pages() {
    // The lambda runs once, on the first call, and all tests share its result. Iterators from
    // find() therefore stay valid and can be compared with end() of a later call.
    static const std::map<QString, Page> pages = [] {
        std::map<QString, Page> all;
        for (const QString& name : QDir(HelpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files)) {
            Page page;
            page.html = QString::fromUtf8(ReadFileBytes(HelpFolder() + name));
            QTextDocument doc;
            doc.setHtml(page.html);
            // Qt stores anchors in the character formats of the fragments, so every fragment of
            // every block is visited. A link whose text changes format spans several fragments and
            // is then listed more than once.
            for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    for (const QString& anchor : format.anchorNames()) page.anchors.insert(anchor);
                    // A fragment that is only a named anchor has no target and adds no link.
                    if (format.isAnchor() && !format.anchorHref().isEmpty()) page.links += format.anchorHref();
                }
            all.emplace(name, page);
        }
        return all;
    }();
    return pages;
}

}  // namespace

TEST(HelpPages, EveryContextLeadsToAPageWithItsTopic) {
    const QMap<int, QString> contexts = THelpWindow::ReadContexts(HelpFolder() + QStringLiteral("contexts.txt"));
    ASSERT_FALSE(contexts.isEmpty()) << "no help beside the program: " << HelpFolder().toStdString();
    const QList<int> keys = contexts.keys();
    // Equal sets fail in both directions: a context asked for but not mapped, and one mapped but
    // no longer asked for.
    EXPECT_EQ(QSet<int>(keys.begin(), keys.end()), AskedFor());
    EXPECT_EQ(contexts.size(), 81);
    for (auto it = contexts.begin(); it != contexts.end(); ++it) {
        const auto page = Pages().find(it.value());
        // Has to stop the test, because the next check dereferences the iterator.
        ASSERT_NE(page, Pages().end()) << it.key() << ' ' << it.value().toStdString();
        // A topic is an anchor named with the context's decimal number: context 203 needs the
        // anchor "203" on its page.
        EXPECT_TRUE(page->second.anchors.contains(QString::number(it.key())))
            << it.key() << " has no topic on " << it.value().toStdString();
    }
}

TEST(HelpPages, EveryLinkLeadsToAPageAndTopicOfTheHelp) {
    // The walk at the end starts from this page with at(), which throws for a missing key.
    ASSERT_TRUE(Pages().count(QStringLiteral("index.html")));
    int links = 0;
    for (const auto& [name, page] : Pages()) {
        for (const QString& href : page.links) {
            ++links;
            const QUrl url(href);
            // QUrl calls an address without a scheme relative even when it names a host, as
            // "//host/page" does, so the host is checked separately.
            EXPECT_TRUE(url.isRelative() && url.host().isEmpty()) << name.toStdString() << ": " << href.toStdString();
            // A link such as "#203" has an empty path and means a topic on the same page.
            const QString target = url.path().isEmpty() ? name : url.path();
            const auto linked = Pages().find(target);
            ASSERT_NE(linked, Pages().end()) << name.toStdString() << ": " << href.toStdString();
            if (url.hasFragment()) {
                EXPECT_TRUE(linked->second.anchors.contains(url.fragment()))
                    << name.toStdString() << ": " << href.toStdString();
            }
        }
        // German in UTF-8, nothing that runs or loads from elsewhere.
        EXPECT_TRUE(page.html.contains(QStringLiteral("<meta charset=\"utf-8\">"))) << name.toStdString();
        static const QRegularExpression outside(
            QStringLiteral("<script|<iframe|<object|<embed|<link|<img|\\bsrc\\s*=|\\bbackground\\s*="),
            QRegularExpression::CaseInsensitiveOption);
        // Searches the raw text, since Qt's rich text drops elements such as scripts while
        // parsing.
        EXPECT_FALSE(page.html.contains(outside)) << name.toStdString();
    }
    // Without a lower bound the loop above would also pass if the parser had found no links at
    // all.
    EXPECT_GT(links, 20);
    // Every page is reachable from the contents.
    QSet<QString> reached{QStringLiteral("index.html")};
    // Breadth-first walk over the links. A page enters reached as soon as it is queued, so pages
    // that link to each other are handled once and the loop ends.
    QStringList todo{QStringLiteral("index.html")};
    while (!todo.isEmpty()) {
        const QString current = todo.takeFirst();
        for (const QString& href : Pages().at(current).links) {
            const QString path = QUrl(href).path();
            if (!path.isEmpty() && !reached.contains(path) && Pages().count(path)) {
                reached.insert(path);
                todo += path;
            }
        }
    }
    // Only names found in Pages() enter reached, so equal sizes mean that no page was left out.
    EXPECT_EQ(reached.size(), qsizetype(Pages().size()));
}

TEST(HelpPages, EveryHelpContextOfTheFormsIsMapped) {
    const QMap<int, QString> contexts = THelpWindow::ReadContexts(HelpFolder() + QStringLiteral("contexts.txt"));
    const QDir forms(FixturePath(QStringLiteral("../../resources/forms")));
    const QStringList files = forms.entryList({QStringLiteral("*.ui")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    int found = 0;
    for (const QString& file : files) {
        QFile ui(forms.filePath(file));
        ASSERT_TRUE(ui.open(QIODevice::ReadOnly)) << file.toStdString();
        QXmlStreamReader xml(&ui);
        while (!xml.atEnd()) {
            // Looks for <property name="helpContext"><number>203</number></property> and passes
            // over everything else in the form.
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QStringLiteral("property") ||
                xml.attributes().value(QStringLiteral("name")) != QStringLiteral("helpContext"))
                continue;
            xml.readNextStartElement();  // its <number>
            // Text that is not a number becomes 0, which is not among the contexts asked for.
            const int context = xml.readElementText().trimmed().toInt();
            ++found;
            EXPECT_TRUE(contexts.contains(context)) << file.toStdString() << ": " << context;
        }
        // atEnd() is also true after a parse error, so a broken form would otherwise look like one
        // read to its end.
        EXPECT_FALSE(xml.hasError()) << file.toStdString();
    }
    // Guards against a search that matches nothing and so checks nothing.
    EXPECT_GE(found, 29);  // the two options dialogs alone
}
