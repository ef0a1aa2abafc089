/*
 * Tests the program-wide values held by Application and the way it reports errors. The values are
 * static, so each test first creates an ApplicationState, whose destructor puts them back for the
 * next test. Errors are handed to HandleException directly or thrown from slots wrapped in
 * Handler, and a MessageRecorder collects the resulting message boxes for checking.
 */
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/MainForm.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Restores the process-wide values a test changes.
struct ApplicationState {
    // Title and arguments are saved when the object is created, so it has to be declared before a
    // test changes them. The program directory and main form are not saved; the destructor resets
    // them to their defaults.
    QString title = Application::Title();
    QStringList arguments = Application::Arguments();
    ~ApplicationState() {
        Application::SetTitle(title);
        Application::SetProgramDirForTesting({});
        Application::SetMainForm(nullptr);
        // SetArguments drops the first element as the program name, so a placeholder has to stand
        // in front or the first real argument would be lost.
        std::vector<QByteArray> bytes{"prog"};
        for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        // The pointers refer to the buffers in bytes, so they are taken once that vector is
        // complete, and it must outlive the call below.
        for (QByteArray& b : bytes) argv.push_back(b.data());
        Application::SetArguments(int(argv.size()), argv.data());
    }
};

}  // namespace

TEST(Application, ValuesOfTheProgram) {
    ApplicationState keep;
    Application::SetTitle(QStringLiteral("Lumivex"));
    EXPECT_EQ(Application::Title(), QStringLiteral("Lumivex"));

    EXPECT_EQ(Application::ProgramDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // The closing slash is added when absent and not doubled when present. An empty directory
    // brings back the one of the running program.
    Application::SetProgramDirForTesting(QStringLiteral("/tmp/prog"));
    EXPECT_EQ(Application::ProgramDir(), QStringLiteral("/tmp/prog/"));
    Application::SetProgramDirForTesting(QStringLiteral("/tmp/other/"));
    EXPECT_EQ(Application::ProgramDir(), QStringLiteral("/tmp/other/"));
    Application::SetProgramDirForTesting({});
    EXPECT_EQ(Application::ProgramDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    char a0[] = "Lumivex", a1[] = "-sUrlaub.lvx", a2[] = "Bilder mit Ümlaut.lvx", a3[] = "-platform";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    Application::SetArguments(4, argv);
    EXPECT_EQ(Application::Arguments(),
              (QStringList{"-sUrlaub.lvx", QStringLiteral("Bilder mit Ümlaut.lvx"), "-platform"}));

    auto form = std::make_unique<QWidget>();
    Application::SetMainForm(form.get());
    EXPECT_EQ(Application::MainForm(), form.get());
    form.reset();
    EXPECT_EQ(Application::MainForm(), nullptr);  // never a dangling main form
}

TEST(Application, DefaultErrorMessageForEachKindOfError) {
    ApplicationState keep;
    Application::SetTitle(QStringLiteral("Lumivex"));
    // An exception_ptr lets one table hold unrelated types, even a thrown int. An abort and a null
    // pointer show no box, whereas an exception with an empty message still shows the fallback
    // text.
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString shown;  // empty: no box
    } cases[] = {
        {"Exception", std::make_exception_ptr(EInvalidGraphic(QStringLiteral("Ungültiges Bild"))),
         QStringLiteral("Ungültiges Bild")},
        {"EOutOfMemory", std::make_exception_ptr(EOutOfMemory()), QStringLiteral("Zu wenig Arbeitsspeicher")},
        {"EAbort", std::make_exception_ptr(EAbort()), QString()},
        {"bad_alloc", std::make_exception_ptr(std::bad_alloc()), QStringLiteral("Zu wenig Arbeitsspeicher")},
        {"std::exception", std::make_exception_ptr(std::runtime_error("IDAT: CRC error")),
         QStringLiteral("IDAT: CRC error")},
        {"empty message", std::make_exception_ptr(Exception(QString())), QStringLiteral("Unbekannter Fehler.")},
        {"not an exception", std::make_exception_ptr(42), QStringLiteral("Unbekannter Fehler.")},
        {"nothing", std::exception_ptr(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the count of one box belongs to this error alone.
        MessageRecorder boxes;
        Application::HandleException(c.error);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(boxes.Boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Error);
        EXPECT_EQ(boxes.Boxes[0].caption, QStringLiteral("Lumivex"));
        EXPECT_EQ(boxes.Boxes[0].text, c.shown);
        EXPECT_EQ(boxes.Boxes[0].buttons, TMsgDlgButtons(mbOK));
    }
}

TEST(Application, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    ApplicationState keep;
    Application::SetTitle(QStringLiteral("Lumivex"));
    MessageRecorder boxes;
    QPushButton button;
    int laterSlots = 0;
    // Connected first because Qt calls slots in the order of connection; the counting slot then
    // shows that the signal went on after the error.
    QObject::connect(&button, &QPushButton::clicked,
                     Handler([](bool) { throw EInOutError(5, QStringLiteral("Zugriff verweigert")); }));
    QObject::connect(&button, &QPushButton::clicked, Handler([&] { ++laterSlots; }));
    // A click emits its signal directly, so both slots have run when the call returns and no event
    // loop is needed.
    button.click();
    button.click();
    EXPECT_EQ(laterSlots, 2);  // the throwing slot did not cut the signal short
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Zugriff verweigert"));
    EXPECT_EQ(boxes.Boxes[0].caption, QStringLiteral("Lumivex"));

    // From inside the event loop, too: the loop keeps running after the error.
    boxes.Boxes.clear();
    bool after = false;
    QTimer::singleShot(0, Handler([] { throw std::runtime_error("kaputt"); }));
    QTimer::singleShot(0, [&] { after = true; });
    // The limit of 100 rounds makes the test fail instead of hang if the second timer never fires.
    for (int i = 0; i < 100 && !after; ++i) Application::ProcessMessages();
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("kaputt"));
}
