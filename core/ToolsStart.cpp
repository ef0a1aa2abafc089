// What both programs do first, once the application object exists.
#include "core/Tools.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QLocale GermanLocale(const QLocale& system) {
    if (system.language() == QLocale::German) return QLocale(system.language(), system.territory());
    return QLocale(QLocale::German, QLocale::Germany);
}

void InitApplication() {
    // Numbers, sizes, dates and type names in every window follow one German
    // rule; what the programs write does not depend on the locale.
    QLocale::setDefault(GermanLocale(QLocale::system()));
    // Qt's own dialogs and buttons speak German, whatever the session's
    // language: the programs' own texts are German only.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        auto* qtTexts = new QTranslator(app);
        if (qtTexts->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexts);
        else
            delete qtTexts;
    }
    InitPictureLoading();
}
