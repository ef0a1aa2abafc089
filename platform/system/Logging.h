#pragma once
// One logging category per subsystem. Warnings are on by default and debug is
// off; QT_LOGGING_RULES turns a category up or down ("lumivex.print.debug=true").
// The user's messages stay German message boxes; the log carries the cause.
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
Q_DECLARE_LOGGING_CATEGORY(lcPublish)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

// The exception being handled, as "what: cause", a warning of category. A
// quiet abort is no error and is not logged; outside a catch block nothing
// is. Never throws.
void LogCurrentException(const QLoggingCategory& (*category)(), const QString& what) noexcept;
