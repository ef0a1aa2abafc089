// The main window with long picture lists: opening a document of 10,000
// pictures until the list is full (beside loading the same file alone), and
// marking all lines, with and without deleting them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "BenchSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "editor/Config.h"
#include "editor/FileTypes.h"

namespace {

// The benchmarks drive a real main window through its own click handlers and then let the event
// loop run, so work that the handlers post is measured as well. Two fixtures, a saved list of
// 10,000 pictures and a set of large picture files, are built on first use and shared. Each window
// comes from MakeWindow, which also resets the global settings; a benchmark therefore sets its own
// switches after that call, never before. Preparation between runs is kept out of the figures by
// pausing the timer.
constexpr int LongList = 10000;

struct SavedShow {
    QTemporaryDir Dir;
    QString Path;
    SavedShow() {
        Path = Dir.filePath(QStringLiteral("show.lvx"));
        // The first picture, which the preview shows, is there.
        QImage first(640, 480, QImage::Format_RGB32);
        first.fill(Qt::darkCyan);
        first.save(Dir.filePath(QStringLiteral("IMG_00000.png")));
        TLumivex doc;
        doc.BeginUpdate();
        for (int i = 0; i < LongList; ++i) {
            TPicInfoObject p;
            // Only the first entry is a bare name, for the file saved beside the document; the
            // others are absolute names that serve as list text.
            p.FileName = i == 0 ? QStringLiteral("IMG_00000.png")
                                : QStringLiteral("/home/anna/Bilder/Urlaub 2023/Tag %1/IMG_%2.jpg")
                                      .arg(i / 200)
                                      .arg(i, 5, 10, QChar(u'0'));
            if (i % 3 == 0) p.Comment = QStringLiteral("Am Strand bei Sonnenuntergang %1").arg(i);
            doc.Add(p);
        }
        doc.EndUpdate();
        doc.SaveToFile(Path);
    }
};

const SavedShow& Show() {
    // Lives until the program exits, and the temporary folder with it, so the path stays usable in
    // every benchmark.
    static SavedShow show;
    return show;
}

// A shown window, as the user sees it; the preview needs no picture file.
std::unique_ptr<TQxForm> MakeWindow() {
    InitPictureLoading();
    // The settings are globals that an earlier benchmark may have changed; resetting them gives
    // each window the same start.
    ResetSettings();
    auto form = MakeForm<TQxForm>();
    // The first activation's logo and tip would wait for the user.
    LogoPause = 1;
    // Has to be set before show(), since showing the window is what leads to its first activation.
    form->DidYouKnow.ShowTip = false;
    form->show();
    // Handles the events of showing the window now, so that they don't fall into the first timed
    // iteration.
    QApplication::processEvents();
    return form;
}

// The baseline for the next benchmark: the difference between the two is what the window and its
// list add to the bare loading.
void BM_LoadDocumentAlone(benchmark::State& state) {
    const QString path = Show().Path;
    for (auto _ : state) {
        TLumivex doc;
        doc.LoadFromFile(path);
        benchmark::DoNotOptimize(doc.Count());
    }
}
BENCHMARK(BM_LoadDocumentAlone)->Unit(benchmark::kMillisecond);

// The preview of the first line has a benchmark of its own: here it is off.
void BM_OpenDocumentIntoTheList(benchmark::State& state) {
    const QString path = Show().Path;
    auto form = MakeWindow();
    // Set after MakeWindow, so that the ResetSettings in there cannot override it.
    ShowPreview = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Leaves the previous document outside the timing, so each run opens the file from the
        // same state.
        form->NewLumivexClick();
        QApplication::processEvents();
        state.ResumeTiming();
        form->OpenShowFile(path);
        // Inside the timed part on purpose: an open counts as finished only when its pending
        // events are handled.
        QApplication::processEvents();
        benchmark::DoNotOptimize(form->PicListBox->Count());
    }
}
BENCHMARK(BM_OpenDocumentIntoTheList)->Unit(benchmark::kMillisecond);

void BM_MarkAllLines(benchmark::State& state) {
    auto form = MakeWindow();
    form->OpenShowFile(Show().Path);
    for (auto _ : state) {
        form->MarkAllPicsClick();
        QApplication::processEvents();
        state.PauseTiming();
        // Undoes the marking while the timer is paused; otherwise the second run would mark lines
        // that are already marked.
        form->PicListBox->ClearSelection();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkAllLines)->Unit(benchmark::kMillisecond);

void BM_MarkAllAndDelete(benchmark::State& state) {
    auto form = MakeWindow();
    for (auto _ : state) {
        state.PauseTiming();
        // Deleting uses up the list, so each run loads it afresh, untimed.
        form->OpenShowFile(Show().Path);
        QApplication::processEvents();
        state.ResumeTiming();
        form->MarkAllPicsClick();
        form->DeletePictureClick();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MarkAllAndDelete)->Unit(benchmark::kMillisecond);

// --- The preview of one large picture, beside djpeg's scaled decoding ---------

struct LargePictures {
    QTemporaryDir Dir;
    LargePictures() {
        // A 24-megapixel photo-like picture: smooth gradients with detail.
        QImage image(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // RGB32 stores one 32-bit value per pixel, which is what makes the cast to QRgb fit.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x / 24) & 0xFF, (y / 16) & 0xFF, ((x ^ y) >> 3) & 0xFF);
        }
        image.save(Dir.filePath(QStringLiteral("gross.jpg")), "JPG", 90);
        image.save(Dir.filePath(QStringLiteral("gross.png")), "PNG");
        image.convertToFormat(QImage::Format_RGB888).save(Dir.filePath(QStringLiteral("gross.bmp")), "BMP");
    }
};

const LargePictures& Large() {
    // Drawing and encoding 24 megapixels three times is slow; the static does it once, and callers
    // reach it before their timed loops.
    static LargePictures pictures;
    return pictures;
}

void BM_PreviewOfALargePicture(benchmark::State& state, const char* name) {
    const QString path = Large().Dir.filePath(QString::fromLatin1(name));
    auto form = MakeWindow();
    ShowPreview = true;
    SpeedUpJPEGPreview = true;
    // The dialog's answer is supplied here, so no user is needed. The lambda copies path because
    // it is stored and called later, from AddPictureClick.
    TOpenDialog::SetAnswerForTesting([path](TOpenDialog& d) {
        d.Files = QStringList{path};
        return true;
    });
    form->AddPictureClick();
    // Takes the answer out again, so that it cannot reach the dialogs of later benchmarks.
    TOpenDialog::SetAnswerForTesting({});
    form->PicListBox->SetSelected(0, true);
    for (auto _ : state) {
        // Calls the handler directly with the same line still selected, so every run asks for the
        // same picture.
        form->PicListBoxClick();
        QApplication::processEvents();
    }
}
// The second argument only names the variant in the report; the third is passed on as the file
// name.
BENCHMARK_CAPTURE(BM_PreviewOfALargePicture, jpeg, "gross.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreviewOfALargePicture, png, "gross.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreviewOfALargePicture, bmp, "gross.bmp")->Unit(benchmark::kMillisecond);

// The reference: libjpeg-turbo's own tool decoding at one eighth.
void BM_DjpegEighthOfTheSameJPEG(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(Large().Dir.filePath(QStringLiteral("gross.jpg")));
    for (auto _ : state) {
        // Spawn discards the output, but the time includes starting the process. At one eighth,
        // 6000 × 4000 becomes 750 × 500.
        if (!Bench::Spawn({"djpeg", "-scale", "1/8", path})) {
            state.SkipWithError("djpeg missing or failed");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
    }
}
BENCHMARK(BM_DjpegEighthOfTheSameJPEG)->Unit(benchmark::kMillisecond);

// --- Adding, sorting, closing with long lists -----------------------------------------

void BM_AddNewFilesToALongListWithTheDuplicateCheck(benchmark::State& state) {
    auto form = MakeWindow();
    ShowPreview = false;
    DoublePicsCheck = true;
    // These names differ in folder and prefix from those in the saved list, so the check finds no
    // duplicate and all 10,000 are new.
    QStringList added;
    for (int i = 0; i < LongList; ++i)
        added << QStringLiteral("/home/anna/Bilder/Neu/DSC_%1.jpg").arg(i, 5, 10, QChar(u'0'));
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the saved 10,000 lines before each run; otherwise the list would grow from run
        // to run.
        form->OpenShowFile(Show().Path);
        QApplication::processEvents();
        state.ResumeTiming();
        form->AddPictureFiles(added);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AddNewFilesToALongListWithTheDuplicateCheck)->Unit(benchmark::kMillisecond);

void BM_SortALongList(benchmark::State& state) {
    auto form = MakeWindow();
    ShowPreview = false;
    form->OpenShowFile(Show().Path);
    // Kept across the iterations and flipped before its test, so the first run takes
    // SortNameDownClick and the second SortNameUpClick.
    bool up = false;
    for (auto _ : state) {
        // Each run sorts the other way, so every run moves every line.
        if ((up = !up))
            form->SortNameDownClick();
        else
            form->SortNameUpClick();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SortALongList)->Unit(benchmark::kMillisecond);

// What the close writes while the association is unchanged: no process runs.
void BM_CloseWithTheAssociationUnchanged(benchmark::State& state) {
    QTemporaryDir home;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables point into the temporary folder before the window exists, so that the user's
    // own data and settings folders are not the target.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    int runs = 0;
    // Counts the requested processes instead of starting them. It refers to the local counter, so
    // it is removed before the function ends.
    FileTypes::SetRunnerForTesting([&](const QString&, const QStringList&) { ++runs; });
    auto form = MakeWindow();
    // The first save may still have the association to set up; it stays untimed and its processes
    // are struck from the count, which leaves only what repeated saves cause.
    form->SaveProgramSettings();
    runs = 0;
    for (auto _ : state) form->SaveProgramSettings();
    state.counters["processes"] = runs;
    FileTypes::SetRunnerForTesting({});
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
BENCHMARK(BM_CloseWithTheAssociationUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
