// The main window with long picture lists: opening a document of 10,000
// pictures until the list is full (beside loading the same file alone), and
// marking all lines, with and without deleting them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "core/Setup.h"
#include "core/Tools.h"
#include "editor/Config.h"

namespace {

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
    static SavedShow show;
    return show;
}

// A shown window, as the user sees it; the preview needs no picture file.
std::unique_ptr<TQxForm> MakeWindow() {
    InitPictureLoading();
    ResetSettings();
    auto form = MakeForm<TQxForm>();
    form->show();
    QApplication::processEvents();
    return form;
}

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
    ShowPreview = false;
    for (auto _ : state) {
        state.PauseTiming();
        form->NewLumivexClick();
        QApplication::processEvents();
        state.ResumeTiming();
        form->OpenShowFile(path);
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
        form->OpenShowFile(Show().Path);
        QApplication::processEvents();
        state.ResumeTiming();
        form->MarkAllPicsClick();
        form->DeletePictureClick();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MarkAllAndDelete)->Unit(benchmark::kMillisecond);

}  // namespace
