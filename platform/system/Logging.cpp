#include "platform/system/Logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "lumivex.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCore, "lumivex.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEditor, "lumivex.editor", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPublish, "lumivex.publish", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPrint, "lumivex.print", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlayer, "lumivex.player", QtWarningMsg)
