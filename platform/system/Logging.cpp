/*
 * Defines the logging categories, each letting warnings and above through by default, and turns
 * the exception being handled into one warning line.
 */
#include "platform/system/Logging.h"

#include "platform/system/Exceptions.h"

#include <exception>

Q_LOGGING_CATEGORY(lcPlatform, "lumivex.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCore, "lumivex.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEditor, "lumivex.editor", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPublish, "lumivex.publish", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPrint, "lumivex.print", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlayer, "lumivex.player", QtWarningMsg)

void LogCurrentException(const QLoggingCategory& (*category)(), const QString& what) noexcept {
    try {
        const std::exception_ptr error = std::current_exception();
        if (!error || !category().isWarningEnabled()) return;
        QString cause;
        try {
            // Rethrowing lets the handlers sort the exception by type; the first match wins, so
            // the quiet abort stands before the broader ones.
            std::rethrow_exception(error);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& e) {
            cause = e.Message();
        } catch (const std::exception& e) {
            cause = QString::fromUtf8(e.what());
        } catch (...) {
            cause = QStringLiteral("unbekannte Ausnahme");
        }
        // simplified() folds line breaks and runs of blanks, so a cause of several lines becomes
        // one.
        qCWarning(category).noquote() << what + QStringLiteral(": ") + cause.simplified();
    } catch (...) {
        // Logging failed too (no memory left): nothing more to be done.
    }
}
