// Loading and saving slide-show documents of 1,000 to 100,000 pictures. The
// per-picture counter shows that the cost grows linearly with the count.
#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include "BenchSupport.h"
#include "core/Setup.h"

namespace {

// A document as users make them: long absolute names, a few comments.
void Fill(TLumivex& doc, int count) {
    doc.BeginUpdate();
    for (int i = 0; i < count; ++i) {
        TPicInfoObject p;
        // Picture 437 becomes "Tag 2/IMG_00437.jpg": 200 pictures share a folder, and the number
        // is padded to five digits.
        p.FileName =
            QStringLiteral("/home/anna/Bilder/Urlaub 2023/Tag %1/IMG_%2.jpg").arg(i / 200).arg(i, 5, 10, QChar(u'0'));
        if (i % 3 == 0) p.Comment = QStringLiteral("Am Strand bei Sonnenuntergang, schöne Grüße %1").arg(i);
        // The mask keeps the value within 24 bits; below 100,000 pictures it changes nothing, so
        // each picture gets a colour of its own.
        p.BgColor = i & 0xFFFFFF;
        doc.Add(p);
    }
    doc.EndUpdate();
}

struct Fixture {
    // Deletes its folder when destroyed, so the fixture has to outlive every use of Path.
    QTemporaryDir Dir;
    QString Path;
};

// One saved document per size, made once.
const Fixture& SavedDocument(int count) {
    static std::map<int, std::unique_ptr<Fixture>> cache;
    // Inserts a null pointer for a new count, which the test below takes as "not made yet". The
    // library may call a benchmark several times while it settles the iteration count, and later
    // calls find the file here.
    auto& slot = cache[count];
    if (!slot) {
        slot = std::make_unique<Fixture>();
        slot->Path = slot->Dir.filePath(QStringLiteral("show.lvx"));
        TLumivex doc;
        Fill(doc, count);
        doc.SaveToFile(slot->Path);
    }
    return *slot;
}

void PerPicture(benchmark::State& state, int count) {
    state.SetItemsProcessed(state.iterations() * count);
    // The inverted rate reads as time per picture: 10,000 pictures in 20 ms show as 2 µs.
    state.counters["per_picture"] = Bench::PerItem(count);
}

void BM_LoadDocument(benchmark::State& state) {
    const int count = int(state.range(0));
    const QString path = SavedDocument(count).Path;
    for (auto _ : state) {
        // Built and destroyed within the iteration, so freeing the pictures is part of the
        // measured time.
        TLumivex doc;
        if (!doc.LoadFromFile(path) || doc.Count() != count) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.Count());
    }
    PerPicture(state, count);
}

void BM_SaveDocument(benchmark::State& state) {
    const int count = int(state.range(0));
    TLumivex doc;
    // Filled once before the loop; the iterations then write the same document over the same file,
    // and only saving is timed.
    Fill(doc, count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.lvx"));
    for (auto _ : state) {
        if (!doc.SaveToFile(path)) state.SkipWithError("save failed");
    }
    PerPicture(state, count);
}

}  // namespace

// Wall time is used, so that waiting for the file system counts too.
BENCHMARK(BM_LoadDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
