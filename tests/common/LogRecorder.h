#pragma once
// Records the warnings of one logging category while alive; every other
// message goes on to the handler installed before.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>
#include <mutex>

class LogRecorder {
public:
    explicit LogRecorder(const char* category) : FCategory(category) {
        FOuter = Current;
        Current = this;
        FPrevious = qInstallMessageHandler(&Handle);
    }
    ~LogRecorder() {
        qInstallMessageHandler(FPrevious);
        Current = FOuter;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    QStringList Warnings;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        LogRecorder* self = Current;
        if (self && type == QtWarningMsg && context.category && std::strcmp(context.category, self->FCategory) == 0) {
            // Qt's own threads may log at the same time.
            const std::lock_guard<std::mutex> lock(self->FMutex);
            self->Warnings << message;
        } else if (self && self->FPrevious)
            self->FPrevious(type, context, message);
    }

    inline static LogRecorder* Current = nullptr;
    const char* FCategory;
    LogRecorder* FOuter = nullptr;
    QtMessageHandler FPrevious = nullptr;
    std::mutex FMutex;
};
