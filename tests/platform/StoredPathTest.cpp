/*
 * Checks how stored paths in Windows or Linux form are taken apart. Every case goes through Split
 * and through the functions for single parts, which have to agree. The second test covers the form
 * used for looking up files and the comparison of prefixes.
 */
#include <gtest/gtest.h>

#include "platform/system/StoredPath.h"

TEST(StoredPath, SplitsPrefixRelativeAndBareName) {
    struct Case {
        QString name, prefix, relative, bare, folder, ext;
        bool rooted;
    };
    // The separator after the prefix makes a path rooted but belongs to neither Prefix nor
    // Relative; only the folder keeps it. "c:a.JPG" names a drive without a root, and "\\srv"
    // alone is all prefix. The dot in "Urlaub 2.0" is in a folder and starts no extension.
    const Case cases[] = {
        {"C:\\Bilder\\a.jpg", "C:", "Bilder\\a.jpg", "a.jpg", "C:\\Bilder\\", ".jpg", true},
        {"c:a.JPG", "c:", "a.JPG", "a.JPG", "c:", ".JPG", false},
        {"\\\\srv\\share\\x\\b.png", "\\\\srv\\share", "x\\b.png", "b.png", "\\\\srv\\share\\x\\", ".png", true},
        {"\\\\srv", "\\\\srv", "", "", "\\\\srv", "", false},
        {"Bilder\\a.jpg", "", "Bilder\\a.jpg", "a.jpg", "Bilder\\", ".jpg", false},
        {"/home/u/Urlaub 2.0/Bild", "", "home/u/Urlaub 2.0/Bild", "Bild", "/home/u/Urlaub 2.0/", "", true},
        {"\\Bilder\\a.b.c", "", "Bilder\\a.b.c", "a.b.c", "\\Bilder\\", ".c", true},
        // ':' past the start is part of a Linux name, not a drive.
        {"/tmp/12:30 Uhr.jpg", "", "tmp/12:30 Uhr.jpg", "12:30 Uhr.jpg", "/tmp/", ".jpg", true},
        {"ab:c.jpg", "", "ab:c.jpg", "ab:c.jpg", "", ".jpg", false},
        {"1:x", "", "1:x", "1:x", "", "", false},
        {"a.jpg", "", "a.jpg", "a.jpg", "", ".jpg", false},
        {"", "", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        const auto parts = StoredPath::Split(c.name);
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(parts.Prefix, c.prefix);
        EXPECT_EQ(StoredPath::Prefix(c.name), c.prefix);
        EXPECT_EQ(parts.Relative, c.relative);
        EXPECT_EQ(parts.BareName, c.bare);
        EXPECT_EQ(parts.Rooted, c.rooted);
        EXPECT_EQ(StoredPath::Folder(c.name), c.folder);
        EXPECT_EQ(StoredPath::Extension(c.name), c.ext);
        // A bare drive counts as a folder part: "c:a.JPG" has the folder "c:".
        EXPECT_EQ(StoredPath::HasFolderPart(c.name), !c.folder.isEmpty());
    }
}

TEST(StoredPath, LookupTurnsBackslashesOnlyAndPrefixesCompareWithoutCase) {
    EXPECT_EQ(StoredPath::ToLookup("C:\\Bilder\\ä.jpg"), QString("C:/Bilder/ä.jpg"));
    EXPECT_TRUE(StoredPath::SamePrefix("c:", "C:"));
    EXPECT_TRUE(StoredPath::SamePrefix("\\\\SRV\\Share", "//srv/share"));
    EXPECT_FALSE(StoredPath::SamePrefix("C:", "D:"));
    EXPECT_FALSE(StoredPath::SamePrefix("C:", ""));
}
