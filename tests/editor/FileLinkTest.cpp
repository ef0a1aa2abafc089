/*
 * Checks the desktop entry that starts the program at login with a document to show as wallpaper.
 * The path of one deliberately awkward document goes into CreateShellLink and must come out of the
 * editor's own parameter parsing unchanged, once through a test reader of the entry and once
 * through a real launch by gio. Around that, the tests cover where the autostart folder lies and
 * which paths are refused. Environment variables and the argument list are global, so the tests
 * that change them hold an EnvironmentState.
 */
#include "editor/FileLink.h"

#include "common/DesktopEntryReader.h"
#include "common/TestSupport.h"
#include "editor/Parameters.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Saves and restores the variables the folder depends on.
struct EnvironmentState {
    // Read when the object is created, so it has to be declared before the test changes a
    // variable. The destructor also runs when a failed assertion leaves the test early.
    QByteArray config = qgetenv("XDG_CONFIG_HOME"), home = qgetenv("HOME");
    ~EnvironmentState() {
        qputenv("XDG_CONFIG_HOME", config);
        qputenv("HOME", home);
        SetPlatformArgumentsForTesting({});
    }
};

// A document path with every reserved character of an Exec line, a field
// code's '%' and a letter beyond ASCII.
const QString OddDocument =
    QStringLiteral("/home/anna/Eigene Bilder/Annas \"beste\" (1) & <2> ~ | ; * ? # ' 100% Ü.lvx");

}  // namespace

TEST(FileLink, TheStartupFolderIsTheAutostartFolder) {
    EnvironmentState keep;
    qputenv("XDG_CONFIG_HOME", "/tmp/konfig");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_STARTUP), "/tmp/konfig/autostart/");
    EXPECT_EQ(GetSpecialFolderPath(5), "");  // not a folder of ours
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules demand, and the folder
    // falls back to .config below HOME. With HOME empty as well there is no folder, and the answer
    // is an empty string.
    qputenv("XDG_CONFIG_HOME", "konfig");
    qputenv("HOME", "/home/anna");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_STARTUP), "/home/anna/.config/autostart/");
    qputenv("HOME", "");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_STARTUP), "");
}

TEST(FileLink, TheLinkStartsTheProgramWithTheWholeDocumentPath) {
    EnvironmentState keep;
    QTemporaryDir dir;
    // The autostart folder does not exist yet, so CreateShellLink has to create it. The entry's
    // Name comes from this file name without its extension.
    const QString link = dir.filePath("autostart/Lumivex - Hintergrundbild wechseln.desktop");
    const QString program = "/opt/Meine Programme/Lumivex";
    ASSERT_TRUE(CreateShellLink(program, {"-b" + OddDocument}, link, "Lumivex"));
    const QMap<QString, QString> entry = DesktopEntryReader::ReadEntry(link);
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Name"), "Lumivex - Hintergrundbild wechseln");
    EXPECT_EQ(entry.value("Comment"), "Lumivex");
    EXPECT_EQ(entry.value("TryExec"), program);
    EXPECT_EQ(entry.value("Terminal"), "false");
    // Undoes the quoting of the Exec line. An empty optional means that the line could not be
    // split, and the raw text is then printed.
    const std::optional<QStringList> argv = DesktopEntryReader::SplitExec(entry.value("Exec"));
    ASSERT_TRUE(argv) << entry.value("Exec").toStdString();
    ASSERT_EQ(argv->value(0), program);

    // What the editor makes of it at the next login.
    SetPlatformArgumentsForTesting(*argv);
    // The link holds a small -b and the lookup asks for 'B', so case does not matter. A count of 1
    // shows that the path's spaces did not split it.
    SetParamParsing(true);
    EXPECT_EQ(GetSwitchValue('B'), OddDocument);
    EXPECT_EQ(GetParamCount(), 1);
    SetParamParsing(false);

    // Written again, the same entry.
    const QByteArray first = ReadFileBytes(link);
    ASSERT_TRUE(CreateShellLink(program, {"-b" + OddDocument}, link, "Lumivex"));
    EXPECT_EQ(ReadFileBytes(link), first);
}

TEST(FileLink, GioLaunchesTheLinkWithTheSameArguments) {
    EnvironmentState keep;
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) GTEST_SKIP() << "no gio";
    QTemporaryDir dir;
    // The target writes its arguments, each ended by a zero byte.
    const QString target = dir.filePath("argv dump");
    const QString out = dir.filePath("argv");
    // The output is written under another name and then moved, so the file appears only when it is
    // complete. Waiting for its existence is then enough.
    WriteFileBytes(target, ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out + ".part'\nmv '" +
                            out + ".part' '" + out + "'\n")
                               .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString link = dir.filePath("Lumivex - Hintergrundbild wechseln.desktop");
    ASSERT_TRUE(CreateShellLink(target, {"-b" + OddDocument}, link, "Lumivex"));

    QProcess launch;
    launch.start(gio, {"launch", link});
    ASSERT_TRUE(launch.waitForFinished(10000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    // gio may return before the target has run, so its exit code says nothing about the output
    // yet.
    const QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(out) && !deadline.hasExpired()) QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(out)) << "the target did not run";
    QStringList received;
    // Every argument ends in a zero byte, so splitting leaves an empty piece at the end: one
    // argument gives two pieces.
    for (const QByteArray& a : ReadFileBytes(out).split('\0')) received << QString::fromUtf8(a);
    received.removeLast();  // after the last terminator
    // The script's "$@" leaves out the program itself, so its path is put in front again before
    // parsing.
    SetPlatformArgumentsForTesting(QStringList{target} + received);
    SetParamParsing(true);
    EXPECT_EQ(GetSwitchValue('B'), OddDocument);
    SetParamParsing(false);
}

TEST(FileLink, WhatTheLoginSessionWouldMisreadIsRefused) {
    QTemporaryDir dir;
    const QString link = dir.filePath("autostart/x.desktop");
    // Backslash, dollar sign, backtick and control characters are refused outright instead of
    // being escaped.
    for (const QString document : {"/a\\b.lvx", "/a$HOME.lvx", "/a`b`.lvx", "/a\nb.lvx", "/a\tb.lvx", "/a\x01.lvx"})
        EXPECT_FALSE(CreateShellLink("/usr/bin/Lumivex", {"-b" + document}, link, "Lumivex")) << document.toStdString();
    // Here the document is harmless and the program's path is at fault: the desktop entry rules
    // forbid an equals sign in it.
    EXPECT_FALSE(CreateShellLink("/opt/a=b/Lumivex", {"-b/a.lvx"}, link, "Lumivex"));
    // Never a link in the current folder.
    EXPECT_FALSE(CreateShellLink("/usr/bin/Lumivex", {"-b/a.lvx"}, "x.desktop", "Lumivex"));
    // A refusal must also leave no file behind, not even an incomplete one.
    EXPECT_FALSE(QFileInfo::exists(link));
    EXPECT_FALSE(QFileInfo::exists("x.desktop"));
}
