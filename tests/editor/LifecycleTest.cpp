// The main window's life: the first activation, the question before closing
// and what the close keeps.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <ostream>

#include "WindowFixture.h"
#include "core/Logo.h"
#include "editor/FileTypes.h"
#include "platform/system/Application.h"
#include "platform/system/Registry.h"

// Readable failures.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Gives each test its own temporary folder for the user data and the program folder, while the
// settings store is shared and has to be reset around each test.
class LifecycleFixture : public ::testing::Test {
protected:
    // The redirections come before a test makes its form, so that the form finds the temporary
    // folders. The program folder is created, the data folder is just named: a test that finds it
    // afterwards knows that the close made it.
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        Application::SetProgramDirForTesting(dir.filePath("prog/"));
        QDir().mkpath(dir.filePath("prog"));
    }
    void TearDown() override {
        FileTypes::SetRunnerForTesting({});
        Application::SetProgramDirForTesting({});
        qputenv("XDG_DATA_HOME", oldData);
        // The settings store is shared by the tests: leave it empty.
        QFile::remove(SettingsStore::FileForKey(SettingsKey));
        ResetSettings();
    }
    // The key is closed again before the form under test reads it. A failed ASSERT leaves this
    // helper but not the calling test, which goes on with its next line.
    void Store(const QString& name, int value) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        reg.WriteInteger(name, value);
        ASSERT_TRUE(reg.CloseKey());
    }
    // Opens the key without creating it, so that asking leaves no trace in the store. A missing
    // key gives nullopt, and the tests read a missing value the same way.
    std::optional<int> Stored(const QString& name) {
        TRegistry reg;
        if (!reg.OpenKey(SettingsKey, false)) return std::nullopt;
        return reg.ReadInteger(name);
    }
    QString PlayerFile() const { return dir.filePath("prog/LumivexPlayer.ini"); }
    // Shows the window and waits for the end of its first activation.
    void ShowWindow(TQxForm& form) {
        form.DidYouKnow.ShowTip = false;  // the tip dialog would wait for the user
        form.show();
        // The macro keeps the event loop running while it waits, so timers a test has started fire
        // in here as well.
        QTRY_VERIFY_WITH_TIMEOUT(form.FirstActivationDone(), 5000);
    }

    QTemporaryDir dir;
    QByteArray oldData;
    // Questions are answered with No unless a test calls Answer() first.
    MessageRecorder boxes{mrNo};
};

}  // namespace

TEST_F(LifecycleFixture, TheTipStateIsReadAndWrittenAsNumbers) {
    Store("ShowTips", 0);
    Store("TipNr", 7);
    Store("LogoPause", 1);
    {
        // The inner block destroys this form before the store is read and before the second form
        // is made.
        auto form = MakeForm<TQxForm>();
        EXPECT_FALSE(form->DidYouKnow.ShowTip);
        EXPECT_EQ(form->DidYouKnow.StartTipNr, 7);
        EXPECT_EQ(LogoPause, 1);
        // Set once the form exists, because making it loads settings, as LogoPause shows above,
        // and could replace an earlier value.
        ConfirmExit = false;
        // 7 was loaded and 8 must be stored: this tells the close writing the current number from
        // the old value merely staying in the store.
        form->DidYouKnow.StartTipNr = 8;
        form->show();
        form->Close();
    }
    EXPECT_EQ(Stored("ShowTips"), 0);
    EXPECT_EQ(Stored("TipNr"), 8);
    // Without values: tips on, from the first.
    QFile::remove(SettingsStore::FileForKey(SettingsKey));
    auto fresh = MakeForm<TQxForm>();
    EXPECT_TRUE(fresh->DidYouKnow.ShowTip);
    EXPECT_EQ(fresh->DidYouKnow.StartTipNr, 0);
}

// The key already exists through LogoPause, so a missing TipNr shows that the close wrote nothing,
// not that the store could not be opened. The player file, the data folder and the tool counter
// cover the other things a close would leave behind.
TEST_F(LifecycleFixture, NoToTheQuestionKeepsTheWindowAndWritesNothing) {
    Store("LogoPause", 1);
    auto form = MakeForm<TQxForm>();
    ConfirmExit = true;
    int runs = 0;
    FileTypes::SetRunnerForTesting([&](const QString&, const QStringList&) { ++runs; });
    ShowWindow(*form);
    form->Close();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Wollen Sie wirklich beenden?"));
    EXPECT_EQ(boxes.Boxes[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Stored("TipNr").has_value());
    EXPECT_FALSE(QFile::exists(PlayerFile()));
    EXPECT_FALSE(QDir(dir.filePath("data")).exists());
    EXPECT_EQ(runs, 0);
}

TEST_F(LifecycleFixture, YesRunsTheStepsInOrder) {
    Store("LogoPause", 1);
    auto form = MakeForm<TQxForm>();
    ConfirmExit = true;
    boxes.Answer(mrYes);
    // When the association refreshes the desktop, the settings are written
    // and the player file is not yet.
    bool settingsFirst = false, playerLater = false;
    // This runs in the middle of Close() and takes a snapshot of what is on disk at that moment.
    // The test itself stores neither TipNr nor ConfirmExit, so finding them means the close has
    // already written the settings.
    FileTypes::SetRunnerForTesting([&](const QString& tool, const QStringList&) {
        if (tool != "update-mime-database") return;
        settingsFirst = Stored("TipNr").has_value() && Stored("ConfirmExit").has_value();
        playerLater = !QFile::exists(PlayerFile());
    });
    ShowWindow(*form);
    form->Close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settingsFirst);
    EXPECT_TRUE(playerLater);
    // The snapshot showed the player file absent; only together with its presence here does that
    // prove the order.
    EXPECT_TRUE(QFile::exists(PlayerFile()));
    EXPECT_TRUE(QFile::exists(dir.filePath("data/applications/lumivex.desktop")));
}

// Counts how often each file of the watched folders was replaced or written.
class WriteCounter {
public:
    // Non-blocking, because Writes() reads until the queue is empty and would otherwise hang on
    // the last read. A file renamed into place arrives as IN_MOVED_TO and one written directly as
    // IN_CLOSE_WRITE; a temporary file is counted under its own name, so a replacement adds one to
    // the final name.
    explicit WriteCounter(const QStringList& folders) : FFd(inotify_init1(IN_NONBLOCK)) {
        for (const QString& f : folders)
            EXPECT_GE(inotify_add_watch(FFd, QFile::encodeName(f).constData(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    }
    ~WriteCounter() { ::close(FFd); }
    // The events so far, by file name.
    QMap<QString, int> Writes() {
        // The events are read in place through a pointer, so the buffer needs their alignment.
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(FFd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len) ++FWrites[QFile::decodeName(e->name)];
                // Records vary in length: `len` counts the name with its terminator and padding,
                // and is 0 when there is no name. Stepping by the header alone would land inside
                // the name.
                p += sizeof(inotify_event) + e->len;
            }
        return FWrites;
    }

private:
    int FFd;
    // Reading takes the events out of the queue, so the totals are kept here and a later call adds
    // to them.
    QMap<QString, int> FWrites;
};

TEST_F(LifecycleFixture, TheCloseReplacesEachSettingsFileOnce) {
    Store("LogoPause", 1);
    // The old file holds a pause of 7 while the store says 1, so the final content shows which of
    // them the close wrote.
    WriteFile(dir, "prog/LumivexPlayer.ini", "[Player]\r\nLogoPause=7\r\n");
    auto form = MakeForm<TQxForm>();
    ConfirmExit = false;
    ShowWindow(*form);
    const QString store = QFileInfo(SettingsStore::FileForKey(SettingsKey)).fileName();
    // Starts counting after the window is up, which leaves out writes made during the start. Both
    // folders must exist by now, or adding the watch fails.
    WriteCounter counter({SettingsStore::Folder(), dir.filePath("prog")});
    form->Close();
    ASSERT_FALSE(form->isVisible());
    const QMap<QString, int> writes = counter.Writes();
    EXPECT_EQ(writes.value(store), 1) << "settings store";
    EXPECT_EQ(writes.value("LumivexPlayer.ini"), 1);
    EXPECT_EQ(Stored("TipNr"), 0);
    EXPECT_TRUE(Stored("StdShowCommentsBox").has_value());
    EXPECT_TRUE(ReadFileBytes(PlayerFile()).contains("\r\nLogoPause=1\r\nSmoothScale=1\r\n"));
}

TEST_F(LifecycleFixture, AFailingAssociationStillWritesThePlayerFileAndCloses) {
    Store("LogoPause", 1);
    // A plain file now sits where the data folder should be, so no folder can be created below it
    // and the association cannot write its files.
    WriteFile(dir, "data", "kein Ordner");
    auto form = MakeForm<TQxForm>();
    ConfirmExit = false;
    ShowWindow(*form);
    form->Close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(PlayerFile()));
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(LifecycleFixture, TheStartDocumentOpensBeforeTheLogoShows) {
    // Without a pause the logo waits for a click: the test closes it.
    Store("LogoPause", 0);
    TLumivex show;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        TPicInfoObject pic;
        pic.FileName = QString::fromLatin1(name);
        show.Add(pic);
    }
    ASSERT_TRUE(show.SaveToFile(dir.filePath("Start.lvx")));
    auto form = MakeForm<TQxForm>();
    form->FStartFileName = dir.filePath("Start.lvx");
    // Stays -1 if the logo is never seen, which differs from a logo shown over an empty list.
    int linesAtLogo = -1;
    QTimer poll;
    // The logo appears while ShowWindow() is waiting, so a timer has to look for it from inside
    // that event loop. LogoForm is null while no logo exists, hence the test before isVisible().
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!LogoForm || !LogoForm->isVisible()) return;
        linesAtLogo = form->PicListBox->Count();
        LogoForm->Close();
    });
    poll.start(10);
    ShowWindow(*form);
    EXPECT_EQ(linesAtLogo, 2);
    EXPECT_EQ(form->FShowFileName, dir.filePath("Start.lvx"));
    // The name is used up by the opening.
    EXPECT_TRUE(form->FStartFileName.isEmpty());
    // Hints reach the status bar from now on.
    QStatusTipEvent tip(QStringLiteral("Ein Hinweis"));
    QApplication::sendEvent(form->PicListBox, &tip);
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Ein Hinweis"));
}

TEST_F(LifecycleFixture, EveryHintOfTheWindowShowsInTheStatusBar) {
    Store("LogoPause", 1);
    auto form = MakeForm<TQxForm>();
    ShowWindow(*form);
    QStringList hovered;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->toolTip().isEmpty() || !w->isVisible() || w == form->PicListBox) continue;
        SCOPED_TRACE(w->objectName().toStdString());
        form->StatusBar1->clearMessage();
        // Over the widget's own part, from outside it, as the mouse comes.
        const QPoint inside = w->mapTo(form.get(), QPoint(w->width() / 2, w->height() / 2));
        // The bottom left corner serves as the outside point, so that the next move enters the
        // widget anew even if the pointer was already over it.
        QTest::mouseMove(form->windowHandle(), QPoint(0, form->height() - 1));
        QTest::mouseMove(form->windowHandle(), inside);
        if (QApplication::widgetAt(form->mapToGlobal(inside)) != w) continue;  // covered
        EXPECT_EQ(form->StatusBar1->currentMessage(), w->toolTip());
        hovered << w->objectName();
    }
    // The loop skips hidden, covered and hintless widgets and could pass without checking one;
    // these names make sure that it reached real ones.
    for (const char* name : {"PreviewImage", "LogoAnimate", "NewLumivexBtn", "WinBackGroundBtn"})
        EXPECT_TRUE(hovered.contains(name)) << name << " not reached";
}
