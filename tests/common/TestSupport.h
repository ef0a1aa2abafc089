#pragma once
// Shared helpers for the tests: recorded message boxes, temporary folders,
// paths of the sample pictures.
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include "platform/Dialogs.h"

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

inline QString TestDataPath(const QString& relative) {
    return QStringLiteral(LUMIVEX_TESTDATA "/") + relative;
}
inline QString FixturePath(const QString& relative) {
    return QStringLiteral(LUMIVEX_FIXTURES "/") + relative;
}
