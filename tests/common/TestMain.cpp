// Test entry: one application object on the offscreen platform for every
// test; for the layers below the widgets a QGuiApplication, so that their
// test programs link no widgets.
#include <gtest/gtest.h>
#ifdef LUMIVEX_TESTS_WITHOUT_WIDGETS
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/system/Application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and desktop files of the tests never touch the user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Application::SetArguments(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
