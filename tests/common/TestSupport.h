#pragma once
// Shared helpers for the tests: recorded message boxes, temporary folders,
// paths of the sample pictures.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

#include <vector>

#include "platform/ui/Dialogs.h"

// Records every message box while alive and answers with a fixed result.
class MessageRecorder {
public:
    explicit MessageRecorder(int answer = mrOk) : FAnswer(answer) {
        SetMessageSink([this](const MessageBoxRecord& r) {
            Boxes.push_back(r);
            return FAnswer;
        });
    }
    ~MessageRecorder() { SetMessageSink({}); }
    void Answer(int answer) { FAnswer = answer; }
    std::vector<MessageBoxRecord> Boxes;

private:
    int FAnswer;
};

// The public sample pictures carried in tests/data/samples (see its README).
// A test that needs one fails with a clear message when it is not there, so
// that no test passes over samples it never saw.
inline QString TestDataPath(const QString& relative) {
    const QString path = QStringLiteral(LUMIVEX_TESTDATA "/") + relative;
    if (!QFileInfo::exists(path))
        ADD_FAILURE() << "sample missing: " << path.toStdString()
                      << " (the public sample pictures belong in tests/data/samples, see its README)";
    return path;
}
// The sample files below folder ("" for all) that match the name filters, in
// every subfolder, sorted; a test failure when there are none.
inline QStringList TestDataFiles(const QString& folder, const QStringList& nameFilters = {}) {
    QStringList files;
    QDirIterator it(TestDataPath(folder), nameFilters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    if (files.isEmpty())
        ADD_FAILURE() << "no sample files " << nameFilters.join(u' ').toStdString() << " in "
                      << QDir::cleanPath(QStringLiteral(LUMIVEX_TESTDATA "/") + folder).toStdString()
                      << " (the public sample pictures belong in tests/data/samples, see its README)";
    return files;
}
inline QString FixturePath(const QString& relative) { return QStringLiteral(LUMIVEX_FIXTURES "/") + relative; }

// The whole file, or `missing` when it cannot be read.
inline QByteArray ReadFileBytes(const QString& path, const QByteArray& missing = {}) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : missing;
}

// Writes data to path (a test failure when it cannot be created); answers path.
inline QString WriteFileBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
    return path;
}
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    return WriteFileBytes(dir.filePath(name), data);
}

// Every entry of the folder, hidden ones included, by name: what a write
// left behind beside its target.
inline QStringList FolderEntries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Lines joined by CR LF, none after the last: the line ends of the files
// written for Windows readers.
inline QByteArray CrLfLines(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* line : lines) {
        if (!out.isEmpty()) out += "\r\n";
        out += line;
    }
    return out;
}

// Bytes given as numbers, for files put together by hand.
inline QByteArray ByteList(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out.append(char(b));
    return out;
}
