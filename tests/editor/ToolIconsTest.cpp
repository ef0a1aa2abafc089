// The tool bar and the navigation bar keep the program's own icons although
// the desktop's theme has icons of the same names (pale grey on some).
#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

#include "WindowFixture.h"
#include "core/Show.h"

namespace {

// A theme whose every icon is plain magenta.
class MagentaTheme {
public:
    // The index and the pictures are written before the theme is selected, since Qt reads them
    // from the search path once the theme is in force. With the temporary folder as the only
    // search path, no icon theme of the desktop can answer instead.
    explicit MagentaTheme(const QStringList& names) {
        QDir().mkpath(Dir.filePath("Magenta/16x16/actions"));
        WriteFileBytes(Dir.filePath("Magenta/index.theme"),
                       "[Icon Theme]\nName=Magenta\nDirectories=16x16/actions\n\n"
                       "[16x16/actions]\nSize=16\nType=Fixed\n");
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(Qt::magenta);
        for (const QString& n : names) EXPECT_TRUE(icon.save(Dir.filePath("Magenta/16x16/actions/" + n + ".png")));
        // The search paths and the theme name belong to the whole process, so the old values are
        // kept here for the destructor; otherwise later tests would see magenta icons.
        FPaths = QIcon::themeSearchPaths();
        FName = QIcon::themeName();
        QIcon::setThemeSearchPaths({Dir.path()});
        QIcon::setThemeName("Magenta");
    }
    ~MagentaTheme() {
        QIcon::setThemeName(FName);
        QIcon::setThemeSearchPaths(FPaths);
    }

private:
    QTemporaryDir Dir;
    QStringList FPaths;
    QString FName;
};

// Same size and same pixel format on both sides, so that comparing two of these images compares
// their pixels.
QImage Look(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

}  // namespace

TEST(ToolIcons, TheBundledIconsWinOverTheDesktopTheme) {
    const MagentaTheme theme({"document-new", "document-open", "document-save", "media-skip-backward",
                              "media-playback-start", "media-skip-forward", "application-exit"});
    // Without a theme icon to compete with, the comparisons below would prove nothing.
    ASSERT_TRUE(QIcon::hasThemeIcon("document-new"));  // the theme is in force
    InitPictureLoading();
    ResetSettings();
    auto editor = MakeForm<TQxForm>();
    auto show = MakeForm<TShowForm>();
    struct Case {
        QToolButton* button;
        const char* bundled;
    };
    const Case cases[] = {
        {editor->NewLumivexBtn, ":/editor/new.svg"},
        {editor->OpenLumivexBtn, ":/editor/open.svg"},
        {editor->SaveLumivexBtn, ":/editor/save.svg"},
        {show->LastZelBtn, ":/show/previous.svg"},
        {show->ShowStartBtn, ":/show/start.svg"},
        {show->NextZelBtn, ":/show/next.svg"},
        {show->ExitBtn, ":/show/exit.svg"},
    };
    for (const Case& c : cases) {
        // A missing resource would give an empty picture, and two empty pictures compare equal.
        ASSERT_TRUE(QFile::exists(c.bundled)) << c.bundled;
        EXPECT_EQ(Look(c.button->icon()), Look(QIcon(c.bundled))) << c.bundled;
    }
    // The windows go while the theme still stands; its destructor runs at the end of the scope.
    show.reset();
    editor.reset();
    ResetSettings();
}
