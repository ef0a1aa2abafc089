// Decoding of PCX and TGA pictures: a 4000 × 3000 24-bit picture as run-
// length encoded PCX (our writer, mode 4) and TGA (type 10), and as
// uncompressed TGA (our writer, mode 2) beside Qt's TGA reader on the same
// file. The files are written once into a temporary folder; reading them
// hits the page cache, so the figures are the decoders' own.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/PCX.h"
#include "pictures/Targa.h"
#include "platform/graphics/Graphics.h"

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;

// Something run-length encoding is made for: flat blocks of 24 pixels in
// steps of colour, with every eighth row photo-like noise.
TBitmap Picture() {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(Width, Height);
    std::uint32_t seed = 4711;
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* p = bmp.ScanLine(y);
        for (int x = 0; x < Width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = y % 8 == 7 ? int(seed >> 27) : 0;
            const int bx = x / 24, by = y / 16;
            p[3 * x] = std::uint8_t((bx * 7 + by * 3) * 5 + noise);
            p[3 * x + 1] = std::uint8_t((bx + by * 11) * 3 + noise);
            p[3 * x + 2] = std::uint8_t((bx * 13 + by) * 2 + noise);
        }
    }
    return bmp;
}

// Type 10 TGA, bottom row first, packets within a row.
void WriteTgaRle(const QString& path, const TBitmap& bmp) {
    QByteArray out(18, '\0');
    out[2] = 10;
    out[12] = char(Width & 0xFF);
    out[13] = char(Width >> 8);
    out[14] = char(Height & 0xFF);
    out[15] = char(Height >> 8);
    out[16] = 24;
    for (int y = Height - 1; y >= 0; --y) {
        const std::uint8_t* row = bmp.ScanLine(y);
        auto same = [&](int a, int b) { return std::memcmp(row + 3 * a, row + 3 * b, 3) == 0; };
        int x = 0;
        while (x < Width) {
            int n = 1;
            while (x + n < Width && n < 128 && same(x, x + n)) ++n;
            if (n > 1) {
                out.append(char(0x80 | (n - 1)));
                out.append(reinterpret_cast<const char*>(row + 3 * x), 3);
            } else {
                while (x + n < Width && n < 128 && !same(x + n - 1, x + n)) ++n;
                out.append(char(n - 1));
                out.append(reinterpret_cast<const char*>(row + 3 * x), 3 * n);
            }
            x += n;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) std::abort();
}

struct Files {
    QTemporaryDir Dir;
    QString Pcx, TgaRle, TgaRaw;
    Files() {
        const TBitmap bmp = Picture();
        Pcx = Dir.filePath("picture.pcx");
        TgaRle = Dir.filePath("picture-rle.tga");
        TgaRaw = Dir.filePath("picture.tga");
        SavePCX(Pcx, bmp, pcxTrueColor);
        WriteTgaRle(TgaRle, bmp);
        SaveTGA(TgaRaw, bmp, tgaTrueColor);
        // Figures of a decoder that gets the picture wrong mean nothing.
        for (const QString* path : {&Pcx, &TgaRle, &TgaRaw}) {
            TBitmap back;
            if (path == &Pcx ? !LoadPCX(*path, back) : !LoadTGA(*path, back)) std::abort();
            for (int y = 0; y < Height; ++y)
                if (std::memcmp(back.ScanLine(y), bmp.ScanLine(y), 3 * std::size_t(Width)) != 0) std::abort();
        }
    }
    static Files& Get() {
        static Files files;
        return files;
    }
};

void Counters(benchmark::State& state, const QString& path) {
    state.counters["MPix/s"] =
        benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file MB"] = double(QFile(path).size()) / 1e6;
}

void BM_PCXDecodeRle24(benchmark::State& state) {
    const QString& path = Files::Get().Pcx;
    for (auto _ : state) {
        TBitmap bmp;
        LoadPCX(path, bmp);
        benchmark::DoNotOptimize(bmp.ScanLine(0));
    }
    Counters(state, path);
}

void BM_TGADecodeRle24(benchmark::State& state) {
    const QString& path = Files::Get().TgaRle;
    for (auto _ : state) {
        TBitmap bmp;
        LoadTGA(path, bmp);
        benchmark::DoNotOptimize(bmp.ScanLine(0));
    }
    Counters(state, path);
}

void BM_TGADecodeRaw24(benchmark::State& state) {
    const QString& path = Files::Get().TgaRaw;
    for (auto _ : state) {
        TBitmap bmp;
        LoadTGA(path, bmp);
        benchmark::DoNotOptimize(bmp.ScanLine(0));
    }
    Counters(state, path);
}

void BM_QtTGADecodeRaw24(benchmark::State& state) {
    const QString& path = Files::Get().TgaRaw;
    for (auto _ : state) {
        QImageReader reader(path, "tga");
        const QImage img = reader.read();
        if (img.isNull()) {
            state.SkipWithError("Qt's TGA reader is not installed or refused the file");
            return;
        }
        benchmark::DoNotOptimize(img.constBits());
    }
    Counters(state, path);
}

}  // namespace

BENCHMARK(BM_PCXDecodeRle24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TGADecodeRle24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TGADecodeRaw24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtTGADecodeRaw24)->Unit(benchmark::kMillisecond)->UseRealTime();
