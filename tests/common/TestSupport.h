#pragma once
// Shared helpers for the tests: recorded message boxes, temporary folders,
// paths of the sample pictures.
#include <QByteArray>
#include <QFile>
#include <QString>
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

inline QString TestDataPath(const QString& relative) { return QStringLiteral(LUMIVEX_TESTDATA "/") + relative; }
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

// Bytes given as numbers, for files put together by hand.
inline QByteArray ByteList(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out.append(char(b));
    return out;
}
