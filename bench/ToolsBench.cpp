// Block copy beside cp on the same 256 MB file (warm page cache).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "core/Tools.h"

namespace {

struct CopyFixture {
    QTemporaryDir dir;
    QString source;
    CopyFixture() {
        source = dir.filePath("big.bin");
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        // One block of 1 MiB written 256 times gives the 256 MiB file. As 31 is odd, i * 31 cut to
        // a byte runs through all 256 values before it repeats; i = 9 gives 279 - 256 = 23.
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i) block[i] = char(i * 31);
        for (int i = 0; i < 256; ++i) f.write(block);
    }
    // The file is written on the first call, before either timing loop, and shared by both
    // benchmarks.
    static CopyFixture& Get() {
        static CopyFixture fixture;
        return fixture;
    }
};

void BM_CopyFileWithProgress(benchmark::State& state) {
    auto& fx = CopyFixture::Get();
    const QString dest = fx.dir.filePath("copy1.bin");
    for (auto _ : state) benchmark::DoNotOptimize(CopyFileWithProgress(fx.source, dest));
    // 256LL << 20 is 268435456, the bytes copied in one pass.
    state.SetBytesProcessed(state.iterations() * (256LL << 20));
}
BENCHMARK(BM_CopyFileWithProgress)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CpReflinkNever(benchmark::State& state) {
    auto& fx = CopyFixture::Get();
    const QByteArray src = QFile::encodeName(fx.source);
    const QByteArray dst = QFile::encodeName(fx.dir.filePath("copy2.bin"));
    for (auto _ : state) {
        // Without this option cp may share the blocks on a copy-on-write file system instead of
        // copying the data.
        if (!Bench::Spawn({"cp", "--reflink=never", src, dst})) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (256LL << 20));
}
BENCHMARK(BM_CpReflinkNever)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
