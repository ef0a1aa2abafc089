#pragma once
// Exception classes of the layer. Every error that reaches the user carries a
// German text; HandleException shows it.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// A file that is not a picture of the class it was given to.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Lack of memory, also a picture refused by the memory cap before allocation.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception(QStringLiteral("Zu wenig Arbeitsspeicher")) {}
    using Exception::Exception;
};

// An operating-system failure on a file, with the system's error code.
class EInOutError : public Exception {
public:
    EInOutError(int code, QString message) : Exception(std::move(message)), ErrorCode(code) {}
    int ErrorCode;
};

// A read outside its buffer (a size check that is missing).
class ERangeError : public Exception {
public:
    ERangeError() : Exception(QStringLiteral("Fehler bei Bereichsprüfung")) {}
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// Ends an operation quietly: HandleException shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QString()) {}
};
