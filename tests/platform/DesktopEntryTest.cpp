/*
 * Checks how command lines and values are written to .desktop files. An argument passes two
 * layers: QuoteArgument protects it for the Exec rules, then the value as a whole is escaped when
 * the entry is formatted. The reader helpers undo these in reverse order, UnescapeValue before
 * SplitExec. Input that cannot be written gives an empty optional or false. The last test changes
 * environment variables of the whole process and puts them back at its end.
 */
#include "platform/system/DesktopEntry.h"

#include "common/DesktopEntryReader.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

using DesktopEntryReader::SplitExec;
using DesktopEntryReader::UnescapeValue;

TEST(DesktopEntry, ArgumentsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        QString argument;
        QString quoted;
    };
    // An empty argument needs its quotes or it would vanish when the line is split. Inside quotes
    // a backslash goes before the double quote, backtick, dollar and backslash. A percent sign
    // starts a field code in Exec, so it is doubled with or without quotes: 100% becomes 100%%.
    const Case cases[] = {
        {"/usr/bin/lumivex", "/usr/bin/lumivex"},
        {"-b/home/anna/Urlaub.lvx", "-b/home/anna/Urlaub.lvx"},
        {"", "\"\""},
        {"Eigene Bilder", "\"Eigene Bilder\""},
        {"it's", "\"it's\""},
        {"a\"b", "\"a\\\"b\""},
        {"a`b", "\"a\\`b\""},
        {"a$b", "\"a\\$b\""},
        {"a\\b", "\"a\\\\b\""},
        {"100%", "100%%"},
        {"100% sicher", "\"100%% sicher\""},
        {QStringLiteral("Ümlaut"), QStringLiteral("Ümlaut")},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntry::QuoteArgument(c.argument), c.quoted) << c.argument.toStdString();
    for (QChar reserved : QStringLiteral(" \t\n\"'\\><~|&;$*?#()`"))
        EXPECT_TRUE(DesktopEntry::QuoteArgument(QStringLiteral("x") + reserved)->startsWith(QLatin1Char('"')))
            << int(reserved.unicode());
}

TEST(DesktopEntry, WhatCannotBeWrittenIsRefused) {
    // Tab and line break can be quoted; other control characters such as this one and \x7f are
    // refused.
    EXPECT_FALSE(DesktopEntry::QuoteArgument(QStringLiteral("a\x01")));
    EXPECT_FALSE(DesktopEntry::QuoteArgument(QString(QChar(0xD800))));  // a lone surrogate
    // U+FFFD stands for bytes that could not be decoded, so such a name no longer leads to the
    // real file.
    EXPECT_FALSE(DesktopEntry::QuoteArgument(QStringLiteral("Bild\uFFFD.lvx")));
    // An equals sign is refused in the program path only; as an argument, a=b is written as it is.
    EXPECT_FALSE(DesktopEntry::ExecLine({"/opt/a=b/lumivex", "x"}));
    EXPECT_FALSE(DesktopEntry::ExecLine({}));
    EXPECT_FALSE(DesktopEntry::ExecLine({"/usr/bin/lumivex", "a\x7f"}));
}

TEST(DesktopEntry, ExecLineComesBackThroughTheReadingRules) {
    const QStringList argv = {"/opt/Meine Programme/lumivex",
                              QStringLiteral("-b/home/anna/\"Zitat\" `x` $HOME \\ 100% #1 (a|b) <c> ~;&*?'Ü'.lvx"),
                              "",
                              "plain",
                              "tab\there",
                              "zeile\nzwei"};
    const std::optional<QString> exec = DesktopEntry::ExecLine(argv);
    ASSERT_TRUE(exec);
    const QByteArray text = DesktopEntry::Format({{"Exec", *exec}});
    ASSERT_TRUE(text.startsWith("[Desktop Entry]\nExec="));
    // Cuts off the header and the key, and chopped(1) the final line break, which leaves the value
    // as it stands in the file.
    const QString line = QString::fromUtf8(text.mid(int(qstrlen("[Desktop Entry]\nExec=")))).chopped(1);
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    // Both layers double a backslash, so a single one in an argument stands as four in the file.
    // Undoing them in the wrong order would not give argv back.
    EXPECT_EQ(SplitExec(UnescapeValue(line)), argv) << line.toStdString();
}

TEST(DesktopEntry, ValuesKeepTheirBlanksAndBackslashes) {
    struct Case {
        QString value;
        QString escaped;
    };
    // Blanks become \s only at the start and the end, where a reader may trim them; those between
    // words stay.
    const Case cases[] = {
        {"Lumivex - Hintergrundbild wechseln", "Lumivex - Hintergrundbild wechseln"},
        {"  zwei vorne", "\\s\\szwei vorne"},
        {"hinten ", "hinten\\s"},
        {"C:\\Bilder", "C:\\\\Bilder"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntry::EscapeValue(c.value), c.escaped);
        EXPECT_EQ(UnescapeValue(DesktopEntry::EscapeValue(c.value)), c.value);
    }
}

TEST(DesktopEntry, WritesTheWholeFileAndItsFolder) {
    QTemporaryDir dir;
    // Neither neu nor unter exists yet, so Write has to create both.
    const QString file = dir.filePath("neu/unter/Lumivex.desktop");
    QString error;
    ASSERT_TRUE(DesktopEntry::Write(file, {{"Type", "Application"}, {"Name", QStringLiteral("Lumivex – Ü")}}, &error))
        << error.toStdString();
    EXPECT_EQ(ReadFileBytes(file), QStringLiteral("[Desktop Entry]\nType=Application\nName=Lumivex – Ü\n").toUtf8());
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Lumivex.desktop"});

    // A refused entry leaves the earlier file as it was.
    EXPECT_FALSE(DesktopEntry::Write(file, {{"Name", "a\x02"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A key with a blank or an equals sign is refused as well. The error argument may be left out.
    EXPECT_FALSE(DesktopEntry::Write(file, {{"Na me", "x"}}));
    EXPECT_FALSE(DesktopEntry::Write(file, {{"Name=x", "x"}}));
    EXPECT_TRUE(ReadFileBytes(file).contains("Type=Application"));
}

TEST(DesktopEntry, BaseFoldersFollowTheirVariablesWhenAbsolute) {
    // Later tests may read these variables, so their values are kept for the end.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME"), data = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
    struct Case {
        const char* config;
        const char* home;
        QString expected;
    };
    // The result ends in exactly one slash, whether or not the variable does. A relative path
    // counts as not set, and without an absolute HOME the result is empty rather than relative.
    const Case cases[] = {
        {"/tmp/cfg", "/home/anna", "/tmp/cfg/"},
        {"/tmp/cfg/", "/home/anna", "/tmp/cfg/"},
        {"relativ/cfg", "/home/anna", "/home/anna/.config/"},
        {"", "/home/anna", "/home/anna/.config/"},
        {"", "relativ", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        qputenv("XDG_CONFIG_HOME", c.config);
        qputenv("HOME", c.home);
        EXPECT_EQ(DesktopEntry::ConfigHome(), c.expected) << c.config << " " << c.home;
    }
    qputenv("XDG_DATA_HOME", "");
    qputenv("HOME", "/home/anna");
    EXPECT_EQ(DesktopEntry::DataHome(), "/home/anna/.local/share/");
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", data);
    qputenv("HOME", home);
}
