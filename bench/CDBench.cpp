// The CD assistant: building a CD folder of 300 pictures of 2 MB beside
// `cp -r --reflink=never` of the same folder (warm page cache, medians of
// repeated runs), once through the assistant's window from the click on
// "Starten" to its closing message, with how often the bars were painted
// and the animation showed a new frame a second; what one message pump costs, and
// deleting 1,000 and 10,000 lines (the per-line counter stays flat). The
// document's adds run inside BeginUpdate/EndUpdate; the last benchmark shows
// what the adds cost without it.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/system/Application.h"
#include "platform/ui/Animate.h"
#include "platform/ui/Dialogs.h"
#include "publish/CDAssistentUnit.h"
#include "publish/CDPictureList.h"
#include "publish/CreateDirDlgUnit.h"

namespace {

// Lines held by pointer, so that removing one moves little, as in a list box.
struct TBenchLine {
    TPicInfoObject Record;
    bool Checked;
};

class TBenchList : public TCDPictureList {
public:
    int Count() const override { return int(Lines.size()); }
    const TPicInfoObject& Item(int index) const override { return Lines[std::size_t(index)]->Record; }
    bool Checked(int index) const override { return Lines[std::size_t(index)]->Checked; }
    void Delete(int index) override { Lines.erase(Lines.begin() + index); }
    void RenumberEntries(int, int) override {}
    QString ShowFileName() const override { return FileName; }
    const TLumivex& Show() const override { return Document; }
    void Add(const TPicInfoObject& record, bool checked) {
        Lines.push_back(std::make_unique<TBenchLine>(TBenchLine{record, checked}));
    }
    std::vector<std::unique_ptr<TBenchLine>> Lines;
    QString FileName;
    TLumivex Document;
};

constexpr int Pictures = 300;
constexpr qint64 PictureSize = 2 << 20;

struct Kit {
    QTemporaryDir Dir;
    TBenchList List;
    QString Source, Program;
};

// After the runs: the last kit checked whole and removed, the seams reset.
void FinishKitRuns(benchmark::State& state, const QString& dest) {
    if (QDir(dest + QStringLiteral("/Pictures")).entryList(QDir::Files).size() != Pictures + 1)
        state.SkipWithError("the kit is incomplete");
    QDir(dest).removeRecursively();
    SetMessageSink({});
    Application::SetProgramDirForTesting({});
    state.SetBytesProcessed(state.iterations() * Pictures * PictureSize);
}

// 300 files of 2 MB, the player's files, and a list naming the pictures.
Kit& Sources() {
    static std::unique_ptr<Kit> kit;
    if (kit) return *kit;
    kit = std::make_unique<Kit>();
    kit->Source = kit->Dir.filePath(QStringLiteral("source"));
    kit->Program = kit->Dir.filePath(QStringLiteral("program"));
    QDir().mkpath(kit->Source);
    QDir().mkpath(kit->Program);
    QByteArray data(PictureSize, '\0');
    for (qint64 i = 0; i < PictureSize; ++i) data[i] = char((i * 2654435761u) >> 24);
    for (int i = 0; i < Pictures; ++i) {
        const QString path = kit->Source + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(data);
        TPicInfoObject p;
        p.FileName = path;
        kit->List.Add(p, true);
    }
    for (const char* name : PlayerFiles) {
        QFile f(kit->Program + QLatin1Char('/') + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4 << 20, 'p'));
    }
    kit->List.FileName = kit->Source + QStringLiteral("/Urlaub.lvx");
    kit->List.Document.SetRandomOrder(true);
    return *kit;
}

void BM_CDBuild(benchmark::State& state) {
    Kit& kit = Sources();
    Application::SetProgramDirForTesting(kit.Program);
    SetMessageSink([](const MessageBoxRecord&) { return int(mrOk); });
    const QString dest = kit.Dir.filePath(QStringLiteral("cd"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dest).removeRecursively();
        state.ResumeTiming();
        CreateLumivexCD(kit.List, dest, false, nullptr, nullptr);
    }
    FinishKitRuns(state, dest);
}
BENCHMARK(BM_CDBuild)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_CopyWithCp(benchmark::State& state) {
    Kit& kit = Sources();
    const QString dest = kit.Dir.filePath(QStringLiteral("cp"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dest).removeRecursively();
        state.ResumeTiming();
        if (!Bench::Spawn({"cp", "-r", "--reflink=never", QFile::encodeName(kit.Source), QFile::encodeName(dest)}))
            state.SkipWithError("cp failed");
    }
    QDir(dest).removeRecursively();
    state.SetBytesProcessed(state.iterations() * Pictures * PictureSize);
}
BENCHMARK(BM_CopyWithCp)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Paints of one widget, to tell how often it moved; for the animation only
// those that show another frame.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget, const TAnimate* animate = nullptr) : FAnimate(animate) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (FAnimate && FAnimate->Frame() == FFrame) return false;
        if (FAnimate) FFrame = FAnimate->Frame();
        ++Paints;
        return false;
    }
    int Paints = 0;

private:
    const TAnimate* FAnimate;
    int FFrame = -1;
};

// The assistant's window as a user drives it: the kit's folder chosen, then
// "Starten" on the confirm page; timed until the closing message.
void BM_CDBuildThroughWindow(benchmark::State& state) {
    Kit& kit = Sources();
    Application::SetProgramDirForTesting(kit.Program);
    SetMessageSink([](const MessageBoxRecord&) { return int(mrOk); });
    const QString dest = kit.Dir.filePath(QStringLiteral("window"));
    auto createDir = MakeForm<TCreateDirDlg>();
    double seconds = 0;
    int animation = 0, bars = 0, files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        auto dlg = MakeForm<TCDAssistentDlg>(kit.List, *createDir);
        dlg->Show();
        dlg->DirectoryListBox1->SetDirectory(dest);
        dlg->GotoPage(QStringLiteral("ConfirmCreateLumivexPage"));
        Application::ProcessMessages();
        PaintCounter animate(dlg->CreateLumivexAnimate, dlg->CreateLumivexAnimate);
        PaintCounter whole(dlg->LumivexCreateProgressBar);
        PaintCounter file(dlg->LumivexCreateCopyFileProgressBar);
        QElapsedTimer timer;
        state.ResumeTiming();
        timer.start();
        dlg->StartCreateLumivex->click();
        seconds += double(timer.nsecsElapsed()) / 1e9;
        animation += animate.Paints;
        bars += whole.Paints;
        files += file.Paints;
    }
    FinishKitRuns(state, dest);
    if (seconds > 0) {
        state.counters["animation_frames_per_s"] = animation / seconds;
        state.counters["bar_Hz"] = bars / seconds;
        state.counters["file_bar_Hz"] = files / seconds;
    }
}
BENCHMARK(BM_CDBuildThroughWindow)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// One pump with nothing waiting.
void BM_ProcessMessages(benchmark::State& state) {
    for (auto _ : state) Application::ProcessMessages();
}
BENCHMARK(BM_ProcessMessages);

void BM_DeletePictures(benchmark::State& state) {
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    TBenchList list;
    list.FileName = dir.filePath(QStringLiteral("show.lvx"));
    SetMessageSink([](const MessageBoxRecord&) { return int(mrYes); });
    for (auto _ : state) {
        state.PauseTiming();
        list.Lines.clear();
        for (int i = 0; i < lines; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::WriteOnly)) f.write("x");
            TPicInfoObject p;
            p.FileName = name;
            // Every tenth line stays checked: its file is looked up first.
            list.Add(p, i % 10 == 0);
        }
        state.ResumeTiming();
        const TDeleteResult result = DeletePictures(list, nullptr, pmUnchecked);
        if (result.Failures != 0 || list.Count() != (lines + 9) / 10) state.SkipWithError("delete failed");
    }
    SetMessageSink({});
    state.counters["per_line"] = Bench::PerItem(lines);
}
BENCHMARK(BM_DeletePictures)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Adding the copied pictures to a shuffled document, with the play order
// rebuilt once (1) or after every add (0).
void BM_DocumentAdds(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool inUpdate = state.range(1) != 0;
    TPicInfoObject p;
    p.FileName = QStringLiteral("IMG_0001.jpg");
    for (auto _ : state) {
        TLumivex doc;
        doc.SetRandomOrder(true);
        if (inUpdate) doc.BeginUpdate();
        for (int i = 0; i < count; ++i) doc.Add(p);
        if (inUpdate) doc.EndUpdate();
        benchmark::DoNotOptimize(doc.Order().data());
    }
    state.counters["per_picture"] = Bench::PerItem(count);
}
BENCHMARK(BM_DocumentAdds)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
