// The web album beside vipsthumbnail, ImageMagick's convert and vips copy
// on the same photo-like 6000 x 4000 JPEG: thumbnails by the DCT path and
// by full decoding, a full-size conversion with shadow and its peak memory,
// and a run of 100 photos of 24 MP end to end, on the run's thread alone and
// on eight workers, with the share of message pumping and the peak memory,
// beside vipsthumbnail (one call, all files) and cp.
// The peers come from tools/bench; a missing one is reported as skipped.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "publish/HtmlAssistentRun.h"

namespace {

// A photo: smooth shapes, grain and sensor noise, so the file is as large
// as a camera's at Q90.
TBitmap Photo(int w, int h, quint32 seed) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = bmp.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // One draw serves all three channels, so the grain changes brightness and not hue;
            // bounded(48) gives 0 to 47, hence -24 to 23 here.
            const int grain = int(random.bounded(48u)) - 24;
            // Two slow ramps and a checker of 300 by 200 pixel tiles. At x = 3000 of w = 6000 the
            // first channel is 60 + 360000 / 6000 = 120.
            const int base[3] = {60 + 120 * x / w, 200 - 140 * y / h, 90 + 80 * ((x / 300 + y / 200) & 1)};
            // With these constants the sum stays within 36 and 223; the clamp keeps the narrowing
            // to a byte from wrapping if they change.
            for (int c = 0; c < 3; ++c) p[3 * x + c] = std::uint8_t(std::clamp(base[c] + grain, 0, 255));
        }
    }
    return bmp;
}

// The input files that the benchmarks share. The fixed seeds give the same pixels on each program
// start, and the temporary folder goes with the object.
struct Files {
    QTemporaryDir dir;
    QString big, tiny, album;
    std::vector<QString> hundred;
    Files() {
        InitPictureLoading();
        big = Bench::WriteJpeg(dir.filePath("photo.jpg"), Photo(6000, 4000, 1));
        // One pixel leaves a peer little but its process start, so the StartUp figures tell how
        // much of the thumbnail times is picture work.
        tiny = Bench::WriteJpeg(dir.filePath("tiny.jpg"), Photo(1, 1, 2));
        // A hundred photos of 24 MP, as a camera's card holds them.
        QDir().mkpath(dir.filePath("hundred"));
        for (int i = 0; i < 100; ++i) {
            const QString name = dir.filePath(QStringLiteral("hundred/img%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            // Copying the encoded file spares a hundred encodings; the names run from img000.jpg
            // to img099.jpg, all with the same content.
            QFile::copy(big, name);
            hundred.push_back(name);
        }
        // Only the path is set here; the end-to-end benchmark clears that folder before each run.
        album = dir.filePath("album");
    }
    static Files& Get() {
        // Built on the first call. The benchmarks call Get before their loops, so making the files
        // is not timed.
        static Files f;
        return f;
    }
};

// A view without a window: it shows nothing and offers no progress bars, but still pumps messages
// and adds up the time that takes.
class NoView : public TWebAlbumView {
public:
    void SetBusy(bool) override {}
    void SetFileName(const QString&) override {}
    void SetProgressText(const QString&) override {}
    TProgressBar* WholeProgressBar() override { return nullptr; }
    TProgressBar* FileProgressBar() override { return nullptr; }
    void ProcessMessages() override {
        QElapsedTimer t;
        t.start();
        Application::ProcessMessages();
        PumpNs += t.nsecsElapsed();
    }
    bool ShowExitDialog(const QString&) override { return false; }
    qint64 PumpNs = 0;
};

// Members are initialised in the order of declaration, and run's initialiser uses preset and view,
// so both must stay above it.
struct Converter {
    TMyHTMLPreset preset;
    NoView view;
    TWebAlbumGenerator run{{}, QString(), preset, {}, view};
};

// Both thumbnail benchmarks make the same call and differ only in DCTScaling, so the gap between
// them is the gain of the DCT path.
void Thumbnail(benchmark::State& state, bool dct) {
    Files& f = Files::Get();
    Converter c;
    c.run.DCTScaling = dct;
    const QString out = f.dir.filePath("thumb.jpg");
    for (auto _ : state)
        if (!c.run.ConvertToJPEG(f.big, out, -55, -55, 5, {1, 40}, clBlack)) state.SkipWithError("not converted");
    state.counters["file_MB"] = double(QFileInfo(f.big).size()) / 1e6;
}
void BM_ThumbnailDCT(benchmark::State& state) { Thumbnail(state, true); }
void BM_ThumbnailFullDecoding(benchmark::State& state) { Thumbnail(state, false); }

// Each iteration starts a new process and waits for it, so the time includes program start and
// file access.
void Peer(benchmark::State& state, const std::vector<QByteArray>& args) {
    for (auto _ : state)
        if (!Bench::Spawn(args)) {
            state.SkipWithError("peer missing or failed (tools/bench installs it)");
            // SkipWithError only marks the run as failed; the break leaves the loop, so a missing
            // program is not started again.
            break;
        }
}

QByteArray Path(const QString& p) { return QFile::encodeName(p); }

void BM_VipsThumbnail(benchmark::State& state) {
    Files& f = Files::Get();
    // The bracketed save options belong to the output file name, as vips expects. No shell is
    // involved, so they need no quoting.
    Peer(state,
         {"vipsthumbnail", Path(f.big), "--size", "55x55", "-o", Path(f.dir.filePath("v.jpg")) + "[Q=40,interlace]"});
}
void BM_VipsThumbnailStartUp(benchmark::State& state) {
    Files& f = Files::Get();
    Peer(state,
         {"vipsthumbnail", Path(f.tiny), "--size", "55x55", "-o", Path(f.dir.filePath("v1.jpg")) + "[Q=40,interlace]"});
}
void BM_ConvertThumbnail(benchmark::State& state) {
    Files& f = Files::Get();
    Peer(state, {"convert-im6.q16", Path(f.big), "-thumbnail", "55x55", "-quality", "40", "-interlace", "JPEG",
                 Path(f.dir.filePath("c.jpg"))});
}
void BM_ConvertThumbnailStartUp(benchmark::State& state) {
    Files& f = Files::Get();
    Peer(state, {"convert-im6.q16", Path(f.tiny), "-thumbnail", "55x55", "-quality", "40", "-interlace", "JPEG",
                 Path(f.dir.filePath("c1.jpg"))});
}

void BM_FullSizeWithShadow(benchmark::State& state) {
    Files& f = Files::Get();
    Converter c;
    const QString out = f.dir.filePath("full.jpg");
    for (auto _ : state)
        if (!c.run.ConvertToJPEG(f.big, out, 0, 0, 5, {1, 40}, clBlack)) state.SkipWithError("not converted");
    // A further conversion after the loop, so that resetting and reading the memory marks is not
    // timed.
    state.counters["peak_MiB"] = Bench::PeakMiB([&] { c.run.ConvertToJPEG(f.big, out, 0, 0, 5, {1, 40}, clBlack); });
}
void BM_VipsCopy(benchmark::State& state) {
    Files& f = Files::Get();
    const std::vector<QByteArray> args = {"vips", "copy", Path(f.big),
                                          Path(f.dir.filePath("vc.jpg")) + "[Q=40,interlace]"};
    Peer(state, args);
    double rss = 0;
    // This is the whole peak of the child process, its program and libraries included, whereas
    // PeakMiB gives only the growth above what was resident before.
    if (Bench::Spawn(args, &rss)) state.counters["peak_MiB"] = rss;
}

void BM_HundredPicturesEndToEnd(benchmark::State& state) {
    Files& f = Files::Get();
    std::vector<TWebAlbumLine> lines;
    for (const QString& name : f.hundred) {
        TWebAlbumLine line;
        line.Checked = true;
        line.Picture.FileName = name;
        lines.push_back(line);
    }
    qint64 pumpNs = 0, totalNs = 0;
    double peak = 0, rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Done with the clock paused, so each run starts without an album and removing the last
        // one costs nothing.
        QDir(f.album).removeRecursively();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        TMyHTMLPreset preset;
        preset.MainDir = f.album;
        NoView view;
        TWebAlbumGenerator run(lines, QString(), preset, {}, view);
        run.Workers = int(state.range(0));
        double absolute = 0;
        // Called inside the timed part, so trimming the heap and reading /proc count towards the
        // run as well. The larger value of all iterations is kept.
        peak = std::max(peak, Bench::PeakMiB([&] { run.Run(); }, &absolute));
        rss = std::max(rss, absolute);
        totalNs += t.nsecsElapsed();
        // The view is new in each iteration and its sum starts at zero, so nothing is added twice.
        pumpNs += view.PumpNs;
        if (!run.Missing.isEmpty()) state.SkipWithError("pictures missing");
    }
    state.counters["peak_MiB"] = peak;
    state.counters["rss_MiB"] = rss;
    // Share of wall time: 0.5 s of pumping in 20 s of running gives 2.5.
    state.counters["pump_%"] = totalNs > 0 ? 100.0 * double(pumpNs) / double(totalNs) : 0;
}
void BM_VipsThumbnailHundredAndCp(benchmark::State& state) {
    Files& f = Files::Get();
    const QString out = f.dir.filePath("peer");
    // vipsthumbnail puts the input's base name for %s, so img007.jpg becomes peer/img007.jpg; the
    // plain copies go to a subfolder and cannot overwrite it.
    std::vector<QByteArray> thumbs = {"vipsthumbnail", "--size", "55x55", "-o", Path(out) + "/%s.jpg[Q=40,interlace]"};
    std::vector<QByteArray> copy = {"cp"};
    for (const QString& name : f.hundred) {
        thumbs.push_back(Path(name));
        copy.push_back(Path(name));
    }
    copy.push_back(Path(out + "/copies"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        // Creates the output folder along with its subfolder; cp needs an existing directory as
        // its target when given several sources.
        QDir().mkpath(out + "/copies");
        state.ResumeTiming();
        // One after the other, so the time is the sum of both; cp is not started if the thumbnails
        // fail.
        if (!Bench::Spawn(thumbs) || !Bench::Spawn(copy)) {
            state.SkipWithError("peer missing or failed (tools/bench installs it)");
            break;
        }
    }
}

// Warm medians of five repetitions, in wall time (the peers are processes).
void Warm(benchmark::internal::Benchmark* b) {
    // Wall time also covers work done on other threads, which the CPU time of the benchmark's own
    // thread would leave out.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ThumbnailDCT)->Apply(Warm);
BENCHMARK(BM_ThumbnailFullDecoding)->Apply(Warm);
BENCHMARK(BM_VipsThumbnail)->Apply(Warm);
BENCHMARK(BM_VipsThumbnailStartUp)->Apply(Warm);
BENCHMARK(BM_ConvertThumbnail)->Apply(Warm);
BENCHMARK(BM_ConvertThumbnailStartUp)->Apply(Warm);
BENCHMARK(BM_FullSizeWithShadow)->Apply(Warm);
BENCHMARK(BM_VipsCopy)->Apply(Warm);
// Converted on the run's thread alone, and on eight workers.
BENCHMARK(BM_HundredPicturesEndToEnd)->Apply(Warm)->Iterations(1)->ArgName("workers")->Arg(1)->Arg(8);
// One iteration per repetition, so the five repetitions make five passes over the hundred files.
BENCHMARK(BM_VipsThumbnailHundredAndCp)->Apply(Warm)->Iterations(1);

}  // namespace
