// The assistant's working routines, without the window: copying, deleting
// and the CD folder, in temporary folders, answered by the message sink.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "CDAssistentTestList.h"
#include "common/TestSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/system/Application.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/QuitSignals.h"
#include "platform/ui/ProgressBar.h"
#include "publish/CDAssistentUnit.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace {

// Writes data at path, making the folders on the way.
QString Put(const QString& path, const QByteArray& data = "picture") {
    // The default bytes are no real image. That is enough here, since copying and deleting go by
    // names and bytes and nothing is decoded.
    QDir().mkpath(QFileInfo(path).path());
    return WriteFileBytes(path, data);
}

// Answers the boxes in turn (the last answer again when they run out).
struct Answers {
    // Needs at least one answer, because the last one is repeated for every further box. The sink
    // holds a pointer to this object, so it must stay in place while boxes can come.
    explicit Answers(std::vector<int> answers) : FAnswers(std::move(answers)) {
        SetMessageSink([this](const MessageBoxRecord& r) {
            Boxes.push_back(r);
            // With one answer the fifth box gives min(4, 0) = 0, the same answer again; with two
            // answers the second box gives min(1, 1) = 1.
            const std::size_t i = std::min(Boxes.size() - 1, FAnswers.size() - 1);
            return FAnswers[i];
        });
    }
    // Takes the sink out again before the object it points to is gone.
    ~Answers() { SetMessageSink({}); }
    std::vector<MessageBoxRecord> Boxes;

private:
    std::vector<int> FAnswers;
};

// Stands still, or moves on by step at every look.
class SteppingClock : public TProgressClock {
public:
    // Registers itself as the progress clock and withdraws in the destructor, so the simulated
    // time lasts exactly as long as the object's scope.
    explicit SteppingClock(std::chrono::milliseconds step) : FStep(step) { SetProgressClock(this); }
    ~SteppingClock() override { SetProgressClock(nullptr); }
    // Moves first and returns the new time: two looks in a row lie exactly one step apart, and
    // with a step of zero no time ever passes.
    TimePoint Now() override { return FNow += FStep; }

private:
    std::chrono::milliseconds FStep;
    TimePoint FNow{std::chrono::hours(1)};
};

// Counts message pumps: one event is always waiting and each pump takes it.
class PumpCounter : public QObject {
public:
    PumpCounter() { Post(); }
    bool event(QEvent* e) override {
        // Only the counter's own event type is counted; anything else Qt sends to the object goes
        // the usual way.
        if (e->type() != QEvent::User) return QObject::event(e);
        ++Pumps;
        // The next event is posted while this one is being handled. Qt leaves it for the next pass
        // over the queue, so the counter neither loops for ever nor runs dry.
        Post();
        return true;
    }
    int Pumps = 0;

private:
    // The queue takes ownership of the event. The one still waiting at the end is removed by Qt
    // together with the receiver.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

// The values a bar was set to, in order.
void Record(TProgressBar& bar, std::vector<int>& values) {
    // valueChanged comes only when the value really changes, so setting the same position twice
    // leaves one entry. The vector is held by reference and must live as long as the bar is being
    // moved.
    QObject::connect(&bar, &QProgressBar::valueChanged, [&values](int v) { values.push_back(v); });
}

int Mode(const QString& path) {
    struct stat st {};
    // The mask drops the file type and leaves the permission bits, so the result compares directly
    // with 0755. A file that cannot be examined gives -1, which is no possible mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

TEST(MakeUniqueName, UnderscoreBeforeTheExtensionOfTheFileName) {
    // Only a dot in the file name counts, and the last one there: the dot in Bilder.2003 and the
    // leading dot of .x start no extension. A call adds a single underscore in place, so calling
    // again on a_.jpg gives a__.jpg, which is how a free name can be reached step by step.
    const struct {
        const char* path;
        const char* unique;
    } cases[] = {
        {"/cd/Pictures/a.jpg", "/cd/Pictures/a_.jpg"}, {"/cd/Pictures/a", "/cd/Pictures/a_"},
        {"/cd/Pictures/.x", "/cd/Pictures/.x_"},       {"/cd/Pictures/a.b.jpg", "/cd/Pictures/a.b_.jpg"},
        {"/cd/Bilder.2003/a", "/cd/Bilder.2003/a_"},   {"/cd/Bilder.2003/a_.jpg", "/cd/Bilder.2003/a__.jpg"},
    };
    for (const auto& c : cases) {
        QString path = QString::fromUtf8(c.path);
        MakeUniqueName(path);
        EXPECT_EQ(path, QString::fromUtf8(c.unique)) << c.path;
    }
}

TEST(CopyPictures, SameNamesGetUnderscoresAndNothingIsOverwritten) {
    QTemporaryDir dir;
    const QString dest = dir.filePath("dest");
    // The name is already taken before copying starts, so even the first picture has to move
    // aside: one becomes a_.jpg, two a__.jpg, three a___.jpg.
    Put(dest + "/a.jpg", "old");
    TTestPictureList list;
    // Each file contains its folder's name, which shows afterwards which source ended up under
    // which name.
    for (const char* folder : {"one", "two", "three"})
        list.Add(Put(dir.filePath(QString::fromLatin1(folder) + "/a.jpg"), folder));
    // The line's other properties have to follow the picture into the new show, although its file
    // name changes on the way.
    list.Lines[1].Record.Comment = QStringLiteral("zweites");
    list.Lines[1].Record.BgColor = 0x123456;
    TLumivex show;
    MessageRecorder boxes;

    // Both bars may be null. The show passed in receives one record for each copied picture, under
    // the name it has in the destination.
    EXPECT_EQ(CopyPictures(list, dest, nullptr, pmAll, &show, nullptr), 0);

    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(ReadFileBytes(dest + "/a.jpg"), "old");
    EXPECT_EQ(ReadFileBytes(dest + "/a_.jpg"), "one");
    EXPECT_EQ(ReadFileBytes(dest + "/a__.jpg"), "two");
    EXPECT_EQ(ReadFileBytes(dest + "/a___.jpg"), "three");
    ASSERT_EQ(show.Count(), 3);
    EXPECT_EQ(show.GetItem(0)->FileName, "a_.jpg");
    EXPECT_EQ(show.GetItem(1)->FileName, "a__.jpg");
    EXPECT_EQ(show.GetItem(1)->Comment, "zweites");
    EXPECT_EQ(show.GetItem(1)->BgColor, TColor(0x123456));
    EXPECT_EQ(show.GetItem(2)->FileName, "a___.jpg");
}

TEST(CopyPictures, OnlyTheLinesOfTheModeAndAStoredWindowsNameByItsBareName) {
    QTemporaryDir dir;
    TTestPictureList list;
    list.FileName = dir.filePath("show/Urlaub.lvx");
    Put(dir.filePath("show/b.jpg"));
    // There is no such drive path here, so b.jpg has to be found by its bare name beside the
    // document, in the show folder written above.
    list.Add(Put(dir.filePath("a.jpg")), true).Add(QStringLiteral("C:\\Bilder\\b.jpg"), true);
    list.Add(Put(dir.filePath("c.jpg")), false);
    QDir().mkpath(dir.filePath("dest"));
    TLumivex show;
    MessageRecorder boxes;

    EXPECT_EQ(CopyPictures(list, dir.filePath("dest"), nullptr, pmChecked, &show, nullptr), 0);
    // Reports the text of an unexpected question, which says more than a wrong count.
    for (const auto& box : boxes.Boxes) ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(QDir(dir.filePath("dest")).entryList(QDir::Files), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(show.Count(), 2);
}

TEST(CopyPictures, AnswersToAFailure) {
    // Five lines whose files do not exist.
    const struct {
        int answer;
        // The result is five in every case, but for different reasons: No stops at once and counts
        // the rest as failed, All goes on without asking again, Yes goes on and asks at each line.
        int questions;
    } cases[] = {{mrNo, 1}, {mrAll, 1}, {mrYes, 5}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        TTestPictureList list;
        for (int i = 0; i < 5; ++i) list.Add(dir.filePath(QStringLiteral("missing%1.jpg").arg(i)));
        Answers answers({c.answer});
        EXPECT_EQ(CopyPictures(list, dir.path(), nullptr, pmAll, nullptr, nullptr), 5) << c.answer;
        ASSERT_EQ(int(answers.Boxes.size()), c.questions) << c.answer;
        // Not found: the line's stored name.
        EXPECT_EQ(answers.Boxes[0].text, QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden\r\rSoll der "
                                                        "Vorgang mit den anderen Dateien fortgesetzt werden?")
                                             .arg(dir.filePath("missing0.jpg"), dir.path()));
        EXPECT_EQ(answers.Boxes[0].buttons, mbYes | mbNo | mbAll);
        EXPECT_EQ(answers.Boxes[0].type, mtError);
    }
}

TEST(CopyPictures, NoOnALaterLineCountsTheRestOfTheList) {
    QTemporaryDir dir;
    TTestPictureList list;
    list.Add(Put(dir.filePath("a.jpg"))).Add(dir.filePath("missing.jpg"));
    list.Add(Put(dir.filePath("b.jpg")), false).Add(Put(dir.filePath("c.jpg")));
    QDir().mkpath(dir.filePath("dest"));
    Answers answers({mrNo});
    // The unchecked line after it counts as well, as every later line does.
    EXPECT_EQ(CopyPictures(list, dir.filePath("dest"), nullptr, pmChecked, nullptr, nullptr), 3);
    EXPECT_EQ(QDir(dir.filePath("dest")).entryList(QDir::Files), QStringList({"a.jpg"}));
}

TEST(CopyPictures, BarsAndMessagesGoByTimeNotByFileOrBlock) {
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    TTestPictureList list;
    constexpr int Files = 20;
    for (int i = 0; i < Files - 1; ++i) list.Add(Put(dir.filePath(QStringLiteral("src/p%1.jpg").arg(i))));
    // Five bytes more than two blocks, so this file takes three steps. The file bar can then stand
    // at one or two blocks, positions it cannot reach with the small files.
    list.Add(Put(dir.filePath("src/big.jpg"), QByteArray(2 * CopyBlockSize + 5, 'b')));
    std::vector<int> everyFile(Files);
    std::iota(everyFile.begin(), everyFile.end(), 1);
    // The step decides how often progress is due. At zero the interval never passes; at a full
    // interval each look at the clock finds it passed; at half an interval only every second look
    // does.
    const struct {
        std::chrono::milliseconds step;
        std::vector<int> whole;  // what the whole bar showed, empty: not checked
        int wholeAtLeast;        // that many positions at least
        bool blocksShown;        // the file bar stopped within the large file
    } cases[] = {
        // A fast copy: the bar is set once at the end, a pump or two in all.
        {0ms, {Files}, 1, false},
        // Slow: every file and every block is shown, messages handled after each.
        {ProgressInterval, everyFile, Files, true},
        // Every moment to show progress comes while a file is copied: the
        // whole bar moves then as well; messages are handled after each.
        {ProgressInterval / 2, {}, Files / 2, true},
    };
    for (const auto& c : cases) {
        // A folder of its own per step: in a shared one the later rounds would meet taken names
        // and the final count of files would not be 20.
        const QString dest = dir.filePath(QStringLiteral("dest%1").arg(c.step.count()));
        QDir().mkpath(dest);
        TProgressBar whole, file;
        whole.SetMax(Files);
        std::vector<int> wholeValues, fileValues;
        Record(whole, wholeValues);
        Record(file, fileValues);
        // Clock and counter are renewed in each round and go at its end, so no pumps or elapsed
        // time carry over.
        const SteppingClock clock(c.step);
        PumpCounter pumps;
        EXPECT_EQ(CopyPictures(list, dest, &whole, pmAll, nullptr, &file), 0);
        if (!c.whole.empty()) {
            EXPECT_EQ(wholeValues, c.whole) << c.step.count();
        }
        EXPECT_GE(int(wholeValues.size()), c.wholeAtLeast) << c.step.count();
        EXPECT_EQ(wholeValues.back(), Files) << c.step.count();
        // Looks for a position at a block boundary. The full size, 2 * CopyBlockSize + 5, is left
        // out on purpose, as reaching the end does not prove a stop within the file.
        const bool blocksShown =
            std::find(fileValues.begin(), fileValues.end(), int(CopyBlockSize)) != fileValues.end() ||
            std::find(fileValues.begin(), fileValues.end(), int(2 * CopyBlockSize)) != fileValues.end();
        EXPECT_EQ(blocksShown, c.blocksShown) << c.step.count();
        if (c.step == 0ms)
            EXPECT_LE(pumps.Pumps, 2);
        else
            EXPECT_GE(pumps.Pumps, Files);
        // The file bar has to be back at zero when copying is over.
        EXPECT_EQ(file.Position(), 0);
        EXPECT_EQ(QDir(dest).entryList(QDir::Files).size(), Files);
    }
}

// ---------------------------------------------------------------- deleting

TEST(DeletePictures, OnlyTheFileAtItsStoredPlace) {
    QTemporaryDir dir;
    QTemporaryDir program;
    // A picture of the same bare name lies in the program's folder. A search that fell back to
    // that place would delete it, and the check below would notice.
    Application::SetProgramDirForTesting(program.path());
    Put(program.filePath("Lumivex.jpg"));
    TTestPictureList list;
    list.FileName = dir.filePath("show/Urlaub.lvx");
    const QString beside = Put(dir.filePath("show/b.jpg"));
    const QString upper = Put(dir.filePath("show/c.jpg"));
    Put(dir.filePath("show/sub/rel.jpg"));
    QDir().mkpath(dir.filePath("show/folder.jpg"));
    // Deleting must take a stored name literally, unlike copying, which may search for the file.
    // Five of the six lines name nothing that may be deleted; only sub\rel.jpg leads to a file
    // under the document's folder.
    list.Add(dir.filePath("elsewhere/b.jpg"), false)    // found beside the document only
        .Add(QStringLiteral("Lumivex.jpg"), false)      // under the document's folder: no file there
        .Add(dir.filePath("show/C.JPG"), false)         // only without regard to case
        .Add(QStringLiteral("C:\\show\\b.jpg"), false)  // a Windows drive
        .Add(dir.filePath("show/folder.jpg"), false)    // a folder
        .Add(QStringLiteral("sub\\rel.jpg"), false);    // relative, '\' as '/': deleted
    Answers answers({mrYes});

    const TDeleteResult result = DeletePictures(list, nullptr, pmUnchecked);

    EXPECT_EQ(result.Failures, 5);
    EXPECT_EQ(result.Kept, 0);
    EXPECT_EQ(answers.Boxes.size(), 5u);
    EXPECT_TRUE(QFileInfo::exists(beside));
    EXPECT_TRUE(QFileInfo::exists(upper));
    EXPECT_TRUE(QFileInfo::exists(program.filePath("Lumivex.jpg")));
    EXPECT_TRUE(QFileInfo(dir.filePath("show/folder.jpg")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("show/sub/rel.jpg")));
    // A line leaves the list only together with its file, so the five failed ones are still there.
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(answers.Boxes[0].text,
              QStringLiteral("Die Datei %1 konnte nicht gelöscht werden\r\rSoll der Vorgang mit den anderen Dateien "
                             "fortgesetzt werden?")
                  .arg(dir.filePath("elsewhere/b.jpg")));
    // The folder override is global and has to be withdrawn for the tests that follow.
    Application::SetProgramDirForTesting({});
}

TEST(DeletePictures, UntitledDocumentHasNoPlaceForRelativeNames) {
    QTemporaryDir program;
    Application::SetProgramDirForTesting(program.path());
    const QString file = Put(program.filePath("a.jpg"));
    TTestPictureList list;
    // The list has no document name, so a relative name has no folder to belong to. It must fail
    // rather than be taken from the program's folder, where a file of that name does lie.
    list.Add(QStringLiteral("a.jpg"), false);
    Answers answers({mrYes});
    EXPECT_EQ(DeletePictures(list, nullptr, pmUnchecked).Failures, 1);
    EXPECT_TRUE(QFileInfo::exists(file));
    Application::SetProgramDirForTesting({});
}

TEST(DeletePictures, FilesOfCheckedLinesStayWithTheirLines) {
    QTemporaryDir dir;
    const QString shared = Put(dir.filePath("a.jpg"));
    const QString twice = Put(dir.filePath("b.jpg"));
    const QString target = Put(dir.filePath("c.jpg"));
    // A symbolic link. Deleting its line has to remove the link itself and leave c.jpg, which no
    // line mentions.
    QFile::link(target, dir.filePath("link.jpg"));
    TTestPictureList list;
    // The first two lines spell the same file differently, one checked and one not; the checked
    // one protects it. Lines three and four share b.jpg, both unchecked, so the file goes and
    // neither line is left over.
    list.Add(shared, true)
        .Add(dir.filePath("sub/../a.jpg"), false)
        .Add(twice, false)
        .Add(dir.filePath("./b.jpg"), false)
        .Add(dir.filePath("link.jpg"), false);
    // The folder must really exist, as the system resolves sub/.. only through an existing sub;
    // without it the second line would name no file at all.
    QDir().mkpath(dir.filePath("sub"));
    Answers answers({mrYes});

    const TDeleteResult result = DeletePictures(list, nullptr, pmUnchecked);

    // No question for the kept file; the second line on b.jpg goes with it.
    EXPECT_TRUE(answers.Boxes.empty());
    // A kept file counts among the failures too, so Kept is a part of Failures and not to be added
    // to it. The report words it the same way: one not deleted, one of these in use.
    EXPECT_EQ(result.Failures, 1);
    EXPECT_EQ(result.Kept, 1);
    EXPECT_TRUE(QFileInfo::exists(shared));
    EXPECT_FALSE(QFileInfo::exists(twice));
    // exists() follows a link and would speak of its target, so the link itself is asked for.
    EXPECT_FALSE(QFileInfo(dir.filePath("link.jpg")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));  // the link went, not its file
    EXPECT_EQ(list.FileNames(), QStringList({shared, dir.filePath("sub/../a.jpg")}));
    EXPECT_EQ(DeleteReport(result),
              "Das Löschen ist abgeschlossen.\r\rEs konnten 1 Dateien nicht gelöscht werden.\r\r1 davon werden von "
              "Bildern mit grünem Häkchen benutzt und wurden nicht gelöscht.");
}

TEST(DeletePictures, OnlyPicturesAndTheShowsMusicMayGo) {
    QTemporaryDir dir;
    TTestPictureList list;
    list.FileName = dir.filePath("show/Urlaub.lvx");
    // Relative with '\', so the music is show/musik/lied.mid. That very path is allowed, while a
    // lied.mid directly in show is not, though its bare name is the same.
    list.Document.MusicFileName = QStringLiteral("musik\\lied.mid");
    Put(dir.filePath("show/musik/lied.mid"));
    // The rule judges the name, not the disk: apart from the music none of these files is written.
    // The extension is compared without regard to case and only the last one counts, so a.jpg.txt
    // is refused.
    const struct {
        QString path;
        bool allowed;
    } cases[] = {
        {dir.filePath("a.JPG"), true},
        {dir.filePath("b.jpeg"), true},
        {dir.filePath("c.ico"), true},
        {dir.filePath("notes.txt"), false},
        {dir.filePath("id_rsa"), false},
        {dir.filePath("a.jpg.txt"), false},
        {dir.filePath("show/musik/lied.mid"), true},
        {dir.filePath("show/lied.mid"), false},
        {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(MayDelete(c.path, list), c.allowed) << c.path.toStdString();
}

TEST(DeletePictures, AnythingButYesStops) {
    QTemporaryDir dir;
    TTestPictureList list;
    list.Add(dir.filePath("missing.jpg"), false).Add(Put(dir.filePath("a.jpg")), false);
    Answers answers({mrNo});
    const TDeleteResult result = DeletePictures(list, nullptr, pmUnchecked);
    // After No the remaining lines are not counted, unlike in copying: one failure with two lines
    // in the list, and the second file and its line are untouched.
    EXPECT_EQ(result.Failures, 1);
    EXPECT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("a.jpg")));
    EXPECT_EQ(DeleteReport(result), "Das Löschen ist abgeschlossen.\r\rEs konnten 1 Dateien nicht gelöscht werden.");
    EXPECT_EQ(DeleteReport({}), "Das Löschen wurde erfolgreich abgeschlossen.");
}

// ---------------------------------------------------------------- the kit's files

TEST(LumivexCD, AutorunInfBytes) {
    const struct {
        QString showFileName;
        // The text is in a one-byte encoding: ü and ß are FC and DF, and a character without a
        // place there becomes '?'. The literal is split after DF because the following e would be
        // read as another hex digit. Line break and tab turn into '_', since a real one would tear
        // the entry apart.
        QByteArray open;  // after "OPEN=Player\LumivexPlayer.exe Pictures\"
    } cases[] = {
        {QStringLiteral("/home/a/Urlaub.lvx"), "Urlaub.lvx"},
        {QStringLiteral("Unbenannt.lvx"), "Unbenannt.lvx"},
        {QStringLiteral("/home/a/Mein Urlaub 2003.lvx"), "Mein Urlaub 2003.lvx"},
        {QStringLiteral("/home/a/Grüße \u65E5.lvx"),
         "Gr\xFC\xDF"
         "e ?.lvx"},
        {QStringLiteral("/home/a/a\nb\tc.lvx"), "a_b_c.lvx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutorunInfText(KitDocumentName(c.showFileName)),
                  "[autorun]\r\nOPEN=Player\\LumivexPlayer.exe Pictures\\" + c.open +
                      "\r\nICON=Player\\LumivexPlayer.exe,0\r\n")
            << c.showFileName.toStdString();
    }
    // The same name goes into this file as UTF-8, two bytes each for ü and ß, with '/' and a bare
    // line feed. The carriage return has become '_' here as well.
    EXPECT_EQ(AutoOpenText(KitDocumentName(QStringLiteral("/x/Grüße\r.lvx"))),
              "Pictures/Gr\xC3\xBC\xC3\x9F"
              "e_.lvx\n");
}

// Builds a kit from four lines: two pictures of the same name, an unchecked one and a missing one.
// The missing one comes last so that a test without that failure can drop it with pop_back. The
// program's folder is a temporary one, from which the player's files are taken.
class LumivexCDBuild : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetProgramDirForTesting(program.path());
        Put(program.filePath("LumivexPlayer"), "#!/bin/sh\n");
        Put(program.filePath("Lumivex.jpg"), "logo");
        list.FileName = dir.filePath("show/Urlaub.lvx");
        // These settings are there to be found again in the kit's document, which TheWholeKit
        // loads and compares one by one.
        list.Document.Pause = 1234;
        list.Document.ShowCommentsBox = true;
        list.Document.UseBlendings = false;
        list.Document.SetRandomOrder(true);
        list.Document.PlayMusic = true;
        // A drive path that does not exist here, so the music has to be found by its bare name
        // beside the document.
        list.Document.MusicFileName = QStringLiteral("C:\\Musik\\lied.mid");
        Put(dir.filePath("show/lied.mid"), "music");
        list.Add(Put(dir.filePath("one/a.jpg"), "1"), true);
        list.Add(Put(dir.filePath("two/a.jpg"), "2"), true);
        list.Add(Put(dir.filePath("c.jpg"), "3"), false);
        list.Add(dir.filePath("missing.jpg"), true);
        list.Lines[1].Record.ZoomImage = false;
        list.Lines[1].Record.Comment = QStringLiteral("Bild zwei");
    }
    void TearDown() override { Application::SetProgramDirForTesting({}); }
    // The folder is only named here and not created, so the build or the test itself has to make
    // it.
    QString Dest(const QString& sub = {}) const { return dir.filePath("cd") + (sub.isEmpty() ? "" : "/" + sub); }

    QTemporaryDir dir;
    QTemporaryDir program;
    TTestPictureList list;
};

TEST_F(LumivexCDBuild, TheWholeKit) {
    Answers answers({mrYes});
    // The third argument chooses the pictures: false takes the checked lines, true takes the
    // unchecked ones as well. The Yes above answers the question about the missing file and lets
    // the build go on.
    CreateLumivexCD(list, Dest(), false, nullptr, nullptr);

    // QDir sorts by name without regard to case, so lied.mid comes before Urlaub.lvx. The second
    // a.jpg has moved to a_.jpg, and c.jpg is absent as unchecked.
    EXPECT_EQ(QDir(Dest("Pictures")).entryList(QDir::Files),
              QStringList({"a.jpg", "a_.jpg", "lied.mid", "Urlaub.lvx"}));
    TLumivex doc;
    ASSERT_TRUE(doc.LoadFromFile(Dest("Pictures/Urlaub.lvx")));
    ASSERT_EQ(doc.Count(), 2);  // the unchecked and the missing picture are not in it
    EXPECT_EQ(doc.GetItem(0)->FileName, "a.jpg");
    EXPECT_EQ(doc.GetItem(1)->FileName, "a_.jpg");
    EXPECT_EQ(doc.GetItem(1)->Comment, "Bild zwei");
    EXPECT_FALSE(doc.GetItem(1)->ZoomImage);
    EXPECT_EQ(doc.Pause, 1234);
    EXPECT_TRUE(doc.ShowCommentsBox);
    EXPECT_FALSE(doc.UseBlendings);
    EXPECT_TRUE(doc.RandomOrder);
    EXPECT_TRUE(doc.PlayMusic);
    // Reduced to the bare name, as the music lies beside the document in the kit and the old drive
    // path would lead nowhere.
    EXPECT_EQ(doc.MusicFileName, "lied.mid");

    EXPECT_EQ(ReadFileBytes(Dest("Player/LumivexPlayer")), "#!/bin/sh\n");
    // Everyone may read and run the player, not just the user who built the kit.
    EXPECT_EQ(Mode(Dest("Player/LumivexPlayer")), 0755);
    EXPECT_EQ(ReadFileBytes(Dest("Player/Lumivex.jpg")), "logo");
    EXPECT_TRUE(QFileInfo::exists(Dest("Player/LumivexPlayer.ini")));
    EXPECT_EQ(
        ReadFileBytes(Dest("Autorun.inf")),
        "[autorun]\r\nOPEN=Player\\LumivexPlayer.exe Pictures\\Urlaub.lvx\r\nICON=Player\\LumivexPlayer.exe,0\r\n");
    EXPECT_EQ(Mode(Dest("autorun")), 0755);
    EXPECT_EQ(ReadFileBytes(Dest(".autoopen")), "Pictures/Urlaub.lvx\n");

    // One question (the missing picture), then the final message.
    ASSERT_EQ(answers.Boxes.size(), 2u);
    const MessageBoxRecord& done = answers.Boxes.back();
    EXPECT_EQ(done.helpContext, 401);
    EXPECT_EQ(done.type, mtInformation);
    // The total is the whole list, four lines, although the unchecked picture was never to be
    // copied; it does not count as a failure either.
    EXPECT_TRUE(done.text.startsWith(QStringLiteral("Das Erstellen der Lumivex in \"%1\" ist abgeschlossen.\r\rEs "
                                                    "konnten 1 von 4 Bilder nicht kopiert werden.\r\rSie können nun")
                                         .arg(Dest())))
        << done.text.toStdString();
    EXPECT_FALSE(done.text.contains(QStringLiteral("WinOnCD")));
}

TEST_F(LumivexCDBuild, AllPicturesAndAFailedMusicCopy) {
    // Without the missing picture no question arises, so the one box expected below is the closing
    // message.
    list.Lines.pop_back();
    QFile::remove(dir.filePath("show/lied.mid"));
    Answers answers({mrYes});
    CreateLumivexCD(list, Dest(), true, nullptr, nullptr);
    TLumivex doc;
    ASSERT_TRUE(doc.LoadFromFile(Dest("Pictures/Urlaub.lvx")));
    EXPECT_EQ(doc.Count(), 3);
    ASSERT_EQ(answers.Boxes.size(), 1u);
    // The music counts as a failed copy in this figure, while all three pictures are in the
    // document. It is named once more at the end with its stored path.
    EXPECT_TRUE(answers.Boxes[0].text.contains(QStringLiteral("1 von 3 Bilder nicht kopiert")));
    EXPECT_TRUE(answers.Boxes[0].text.endsWith(
        QStringLiteral("\r\rDie Hintergrundmusik (\"C:\\Musik\\lied.mid\") konnte nicht kopiert werden.")));
}

// A quit signal during the copy: no question, no kit files after it, no
// closing message; what was copied before stays.
TEST_F(LumivexCDBuild, AQuitSignalEndsTheKitWithoutQuestionsOrAutostartFiles) {
    Answers answers({mrYes});
    // Set before the build begins, so it must already stop the copying at the first picture. It is
    // withdrawn right after the call, because the flag is global and a failing expectation must
    // not leave it set.
    QuitSignals::SetRequestedForTesting(true);
    CreateLumivexCD(list, Dest(), true, nullptr, nullptr);
    QuitSignals::SetRequestedForTesting(false);
    EXPECT_TRUE(answers.Boxes.empty()) << (answers.Boxes.empty() ? "" : answers.Boxes[0].text.toStdString());
    for (const char* name : {"Pictures/Urlaub.lvx", "Autorun.inf", "autorun", ".autoopen", "Player/LumivexPlayer"})
        EXPECT_FALSE(QFileInfo::exists(Dest(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(QDir(Dest("Pictures")).entryList(QDir::Files).isEmpty());
}

TEST_F(LumivexCDBuild, AFailedPlayerCopyWritesNoDocumentAndNoAutostartFiles) {
    // One of the player's two files is missing, which fails the kit as a whole. The document and
    // the autostart files must then not appear, since they would offer a show that cannot be
    // started.
    QFile::remove(program.filePath("Lumivex.jpg"));
    list.Lines.pop_back();
    Answers answers({mrYes});
    CreateLumivexCD(list, Dest(), false, nullptr, nullptr);

    for (const char* name : {"Pictures/Urlaub.lvx", "Autorun.inf", "autorun", ".autoopen", "Player/Lumivex.jpg"})
        EXPECT_FALSE(QFileInfo::exists(Dest(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(QFileInfo::exists(Dest("Player/LumivexPlayer.ini")));
    ASSERT_EQ(answers.Boxes.size(), 1u);
    // In these tests 410 accompanies the messages of a failed kit and 401 those of a finished one,
    // so the number tells the outcome apart without the text.
    EXPECT_EQ(answers.Boxes[0].helpContext, 410);
    EXPECT_EQ(
        answers.Boxes[0].text,
        QStringLiteral("Das Erstellen der Lumivex in \"%1/\" ist fehlgeschlagen.\r\rDie notwendigen Dateien für "
                       "den Lumivex-Player konnten nicht nach \"%2\" kopiert werden. Stellen Sie sicher, dass sich "
                       "die Dateien \"LumivexPlayer, Lumivex.jpg\" im Verzeichnis \"%3/\" befinden.")
            .arg(Dest(), Dest("Player"), program.path()));
}

TEST_F(LumivexCDBuild, PicturesFolderThatCannotBeMade) {
    // A plain file occupies the folder's name, so the build cannot even begin with the pictures.
    Put(Dest("Pictures"), "a file in the way");
    MessageRecorder boxes;
    CreateLumivexCD(list, Dest(), false, nullptr, nullptr);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].type, mtError);
    EXPECT_EQ(boxes.Boxes[0].text,
              QStringLiteral("Das Verzeichnis \"%1\" konnte nicht erstellt werden.").arg(Dest("Pictures")));
    // Hidden entries are listed too, otherwise an .autoopen written by mistake would escape
    // notice.
    EXPECT_EQ(QDir(Dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"Pictures"}));
}

TEST_F(LumivexCDBuild, ADocumentThatCannotBeWrittenFailsTheKit) {
    list.Lines.pop_back();
    // Makes the last step of writing the document fail. The switch is global and is turned back
    // before anything is checked.
    AtomicFile::SetRenameFailureForTesting(true);
    Answers answers({mrOk});
    CreateLumivexCD(list, Dest(), false, nullptr, nullptr);
    AtomicFile::SetRenameFailureForTesting(false);

    // These files name the document, so they may only follow once it has been written.
    for (const char* name : {"Autorun.inf", "autorun", ".autoopen"})
        EXPECT_FALSE(QFileInfo::exists(Dest(QString::fromLatin1(name)))) << name;
    ASSERT_FALSE(answers.Boxes.empty());
    const MessageBoxRecord& done = answers.Boxes.back();
    EXPECT_EQ(done.helpContext, 410);
    EXPECT_EQ(done.text, QStringLiteral("Das Erstellen der Lumivex in \"%1/\" ist fehlgeschlagen.\r\rDie Datei "
                                        "\"%2\" konnte nicht erstellt werden.")
                             .arg(Dest(), Dest("Pictures/Urlaub.lvx")));
}

TEST(LumivexCD, AKitIsMadeOnlyInAFolderOfItsOwn) {
    QTemporaryDir dir;
    const auto folder = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    QDir().mkpath(folder("empty"));
    Put(folder("kit/Autorun.inf"));
    QDir().mkpath(folder("kit/Pictures"));
    Put(folder("photos/a.jpg"));
    Put(folder("hidden/.profile"));
    QDir().mkpath(folder("home/Pictures"));
    QDir().mkpath(folder("folderinf/Autorun.inf"));
    QDir().mkpath(folder("folderinf/Pictures"));
    Put(folder("picturesfile/Autorun.inf"));
    Put(folder("picturesfile/Pictures"));
    // Allowed are an empty folder and one with both an Autorun.inf file and a Pictures folder.
    // Pictures alone, as in a home folder, is not enough; neither is either name with the wrong
    // kind of entry behind it. A hidden file makes a folder not empty, and a missing folder is
    // refused.
    const struct {
        const char* name;
        bool allowed;
    } cases[] = {
        {"empty", true}, {"kit", true},        {"photos", false},       {"hidden", false},
        {"home", false}, {"folderinf", false}, {"picturesfile", false}, {"missing", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsKitFolder(folder(c.name)), c.allowed) << c.name;
}

TEST_F(LumivexCDBuild, TheOpenShowAndOtherFilesInTheWayAreNeverReplaced) {
    list.Lines.pop_back();
    // The open show in the chosen folder's Pictures, with and without an
    // earlier kit around it; a folder in the document's place.
    const struct {
        const char* name;
        bool openShowThere;
        bool earlierKit;
    } cases[] = {{"open show", true, false}, {"open show of an earlier kit", true, true}, {"a folder", false, false}};
    for (const auto& c : cases) {
        // Each round starts without the previous kit, so Urlaub_.lvx is free and not pushed on to
        // a further underscore.
        QDir(Dest()).removeRecursively();
        const QString there = Dest("Pictures/Urlaub.lvx");
        if (c.openShowThere) {
            Put(there, "the open show");
            // The list's own document now lies exactly where the kit would write its copy;
            // overwriting it would destroy the show being published.
            list.FileName = there;
        } else {
            QDir().mkpath(there);
            list.FileName = dir.filePath("show/Urlaub.lvx");
        }
        // Together with the Pictures folder this makes the place look like an earlier kit, whose
        // document may normally be replaced. The open show has to be spared even then.
        if (c.earlierKit) Put(Dest("Autorun.inf"), "[autorun]\r\n");
        Answers answers({mrOk});
        CreateLumivexCD(list, Dest(), false, nullptr, nullptr);

        if (c.openShowThere)
            EXPECT_EQ(ReadFileBytes(there), "the open show") << c.name;
        else
            EXPECT_TRUE(QFileInfo(there).isDir()) << c.name;
        TLumivex doc;
        EXPECT_TRUE(doc.LoadFromFile(Dest("Pictures/Urlaub_.lvx"))) << c.name;
        EXPECT_EQ(doc.Count(), 2) << c.name;
        // The changed name must reach both autostart files, or they would start the show that was
        // in the way.
        EXPECT_TRUE(ReadFileBytes(Dest("Autorun.inf")).contains("Pictures\\Urlaub_.lvx\r\n")) << c.name;
        EXPECT_EQ(ReadFileBytes(Dest(".autoopen")), "Pictures/Urlaub_.lvx\n") << c.name;
        EXPECT_EQ(answers.Boxes.back().helpContext, 401) << c.name;
    }
}

TEST_F(LumivexCDBuild, AnEarlierKitIsBuiltAgain) {
    list.Lines.pop_back();
    Answers answers({mrOk});
    CreateLumivexCD(list, Dest(), false, nullptr, nullptr);
    // A changed value shows that the second build really wrote the document anew.
    list.Document.Pause = 4321;
    CreateLumivexCD(list, Dest(), false, nullptr, nullptr);

    // Its document is replaced; the pictures, as always, take free names.
    EXPECT_EQ(QDir(Dest("Pictures")).entryList(QDir::Files),
              QStringList({"a.jpg", "a_.jpg", "a__.jpg", "a___.jpg", "lied.mid", "Urlaub.lvx"}));
    TLumivex doc;
    ASSERT_TRUE(doc.LoadFromFile(Dest("Pictures/Urlaub.lvx")));
    EXPECT_EQ(doc.Pause, 4321);
    // The first kit holds a.jpg and a_.jpg, so the second build copies to a__.jpg and a___.jpg,
    // and its document must point to these new copies.
    EXPECT_EQ(doc.GetItem(0)->FileName, "a__.jpg");
    EXPECT_TRUE(ReadFileBytes(Dest("Autorun.inf")).contains("Pictures\\Urlaub.lvx\r\n"));
    EXPECT_EQ(answers.Boxes.back().helpContext, 401);
}

TEST_F(LumivexCDBuild, AnAutostartFileThatCannotBeWritten) {
    list.Lines.pop_back();
    // A folder of that name keeps the script from being written. The other two files must still
    // come, and the closing message has to name the one that failed.
    QDir().mkpath(Dest("autorun"));
    Answers answers({mrOk});
    CreateLumivexCD(list, Dest(), false, nullptr, nullptr);
    EXPECT_TRUE(QFileInfo::exists(Dest("Autorun.inf")));
    EXPECT_TRUE(QFileInfo::exists(Dest(".autoopen")));
    const MessageBoxRecord& done = answers.Boxes.back();
    EXPECT_EQ(done.helpContext, 410);
    EXPECT_TRUE(
        done.text.endsWith(QStringLiteral("\r\rDie Datei \"%1\" konnte nicht erstellt werden.").arg(Dest("autorun"))));
}

// ---------------------------------------------------------------- autorun under sh

namespace {

// A stand-in player that writes its folder and each argument to a log.
void StubPlayer(const QString& path, const QString& log, int exitCode) {
    // Writes the working folder first and then one line for each argument, so a name split at its
    // spaces would show as extra lines. The log's path stands in single quotes and therefore must
    // not contain one.
    Put(path, QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '%1'\nexit %2\n")
                  .arg(log)
                  .arg(exitCode)
                  .toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

TEST(AutorunScript, StartsThePlayerWithTheDocumentAsOneWord) {
    // Holds whatever a shell could misread: a single quote, spaces, double quotes and a command.
    // Should the script let the command run, a file named x would appear, which the last check
    // looks for.
    const QString document = QStringLiteral("a'b $(touch x) \"c\".lvx");
    const struct {
        const char* name;
        bool executable;
        int exitCode;
        // The player found on PATH is the fallback. It has to step in when the kit's own player
        // may not be executed, and also when it ends with 127, the code a shell or loader gives
        // when a program cannot be started.
        bool installedRuns;
    } cases[] = {
        {"the kit's player", true, 0, false},
        {"no exec bit", false, 0, true},
        {"missing libraries", true, 127, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir kit, bin, elsewhere;
        const QString kitLog = bin.filePath("kit.log"), installedLog = bin.filePath("installed.log");
        Put(kit.filePath("autorun"), AutorunScriptText(document));
        StubPlayer(kit.filePath("Player/LumivexPlayer"), kitLog, c.exitCode);
        if (!c.executable) QFile::setPermissions(kit.filePath("Player/LumivexPlayer"), QFile::ReadOwner);
        StubPlayer(bin.filePath("LumivexPlayer"), installedLog, 0);

        QProcess sh;
        // Started from an unrelated folder, so the script has to find the kit by its own path and
        // not by the current one.
        sh.setWorkingDirectory(elsewhere.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Put in front, so the stub wins over a player really installed on the machine, while the
        // system's own commands remain reachable.
        env.insert("PATH", bin.path() + ":" + env.value("PATH"));
        sh.setProcessEnvironment(env);
        sh.start("/bin/sh", {kit.filePath("autorun")});
        ASSERT_TRUE(sh.waitForFinished(10000)) << c.name;
        EXPECT_EQ(sh.exitCode(), 0) << c.name << sh.readAllStandardError().toStdString();

        // The temporary folder may be reached through a link, while the expected first line of the
        // log is the resolved path.
        const QString kitPath = QFileInfo(kit.path()).canonicalFilePath();
        // Two lines only: the kit's top folder as working folder, and the document below Pictures
        // as a single argument.
        const QByteArray expected =
            QFile::encodeName(kitPath) + "\n" + QFile::encodeName("Pictures/" + document) + "\n";
        EXPECT_EQ(ReadFileBytes(c.installedRuns ? installedLog : kitLog), expected) << c.name;
        // An executable kit player was tried first and left its log, even where it ended with 127.
        // Without the exec bit it must not have run at all.
        EXPECT_EQ(QFileInfo::exists(kitLog), c.executable) << c.name;
        EXPECT_FALSE(QFileInfo::exists(kit.filePath("x")) || QFileInfo::exists(elsewhere.filePath("x"))) << c.name;
    }
}
