#include "core/Blendings.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <bit>
#include <cstring>
#include <latch>
#include <thread>

#include "platform/graphics/Graphics.h"

namespace {

class TSystemStepClock : public Blendings::TStepClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }
};

TSystemStepClock SystemClock;
Blendings::TStepClock* CurrentClock = &SystemClock;
Blendings::TStepClock::TimePoint StepStart;
std::function<int(int)> RandomSource;

static_assert(std::endian::native == std::endian::little, "pixel words are read little-endian");

// B, G, R triples to 0xFFRRGGBB words, four pixels from three words at a time.
void ConvertBgr24(const std::uint8_t* in, std::uint32_t* out, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, in += 12) {
        std::uint32_t w[3];
        std::memcpy(w, in, 12);
        out[i] = 0xFF000000u | (w[0] & 0xFFFFFFu);
        out[i + 1] = 0xFF000000u | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
        out[i + 2] = 0xFF000000u | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
        out[i + 3] = 0xFF000000u | (w[2] >> 8);
    }
    for (; i < n; ++i, in += 3) out[i] = 0xFF000000u | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
}

// Runs fn(from, to) over the rows 0 .. count − 1; a whole picture is more
// than one core can move in a step's time, so large ranges are shared with
// the thread pool.
template <typename Fn>
void ForRows(int count, int width, const Fn& fn) {
    constexpr std::int64_t ParallelPixels = 256 * 1024;
    constexpr int MaxParts = 4;
    const std::int64_t pixels = std::int64_t(count) * width;
    const int parts = pixels >= ParallelPixels ? std::min(MaxParts, QThread::idealThreadCount()) : 1;
    if (parts <= 1) {
        fn(0, count);
        return;
    }
    // A pool of its own, so work queued elsewhere never holds up a step.
    static QThreadPool pool;
    pool.setMaxThreadCount(MaxParts - 1);
    const int per = (count + parts - 1) / parts;
    std::latch done(parts - 1);
    for (int part = 1; part < parts; ++part) {
        const int from = std::min(count, part * per);
        const int to = std::min(count, from + per);
        pool.start([&fn, &done, from, to] {
            fn(from, to);
            done.count_down();
        });
    }
    fn(0, std::min(count, per));
    done.wait();
}

// One transition's view of source and target: copies rectangles of the
// source unscaled into the front buffer and collects what a step changed.
class TBlender {
public:
    // With staged, a 24-bit source is converted once to 32 bits, so steps
    // that copy much of the picture again and again (the slides) only move
    // memory.
    TBlender(const TBitmap& source, TBlendTarget& target, bool staged = false)
        : W(source.Width()), H(source.Height()), FTarget(target) {
        const TPixelFormat format = source.PixelFormat();
        if (format == pf24bit && !staged)
            FKind = TSourceKind::Bgr24;
        else if (format == pf32bit)
            FKind = TSourceKind::Bgrx32;
        else if (W > 0 && H > 0) {
            FKind = TSourceKind::Staged;
            if (format == pf24bit) {
                FStaged = QImage(W, H, QImage::Format_RGB32);
                const std::uint8_t* in = source.ScanLine(0);
                const qsizetype inStride = source.BytesPerScanLine();
                std::uint8_t* out = FStaged.bits();
                const qsizetype outStride = FStaged.bytesPerLine();
                ForRows(H, W, [&](int from, int to) {
                    for (int y = from; y < to; ++y)
                        ConvertBgr24(in + y * inStride, reinterpret_cast<std::uint32_t*>(out + y * outStride), W);
                });
            } else {
                FStaged = source.ToQImage().convertToFormat(QImage::Format_RGB32);
            }
        }
        if (FKind != TSourceKind::Staged && H > 0) {
            // Also ends any painting still open on the bitmap's canvas.
            FSourceBits = source.ScanLine(0);
            FSourceStride = source.BytesPerScanLine();
        }
        if (FTarget.Buffer) {
            const QImage::Format f = FTarget.Buffer->format();
            FFastTarget =
                f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
        }
    }

    // A clip of many one-pixel columns is far slower to paint than their
    // bounding rectangle, which holds only pixels already in the buffer.
    bool RepaintBounds = false;

    // Copies the source rectangle to the same size at dest; what lies outside
    // the source or the target contributes nothing.
    void Copy(const QRect& sourceRect, QPoint dest) {
        if (!FTarget.Buffer || FTarget.Buffer->isNull()) return;
        QRect src = sourceRect.intersected(QRect(0, 0, W, H));
        if (src.isEmpty()) return;
        dest += src.topLeft() - sourceRect.topLeft();
        QRect dst(dest, src.size());
        const QRect clipped = dst.intersected(FTarget.Buffer->rect());
        if (clipped.isEmpty()) return;
        src.translate(clipped.topLeft() - dst.topLeft());
        src.setSize(clipped.size());
        dst = clipped;
        if (FFastTarget)
            CopyDirect(src, dst.topLeft());
        else
            CopyPainted(src, dst.topLeft());
        FChanged += dst;
    }

    void CopyRows(int y, int count) { Copy(QRect(0, y, W, count), QPoint(0, y)); }
    // The columns first, first + pitch, ... of one blinds step, row by row:
    // going down each column in turn would miss the cache on every pixel.
    void CopyColumns(int first, int pitch) {
        if (!FTarget.Buffer || FTarget.Buffer->isNull()) return;
        const int width = std::min(W, FTarget.Buffer->width());
        const int height = std::min(H, FTarget.Buffer->height());
        if (first >= width || height <= 0) return;
        if (!FFastTarget) {
            for (int x = first; x < width; x += pitch) Copy(QRect(x, 0, 1, H), QPoint(x, 0));
            return;
        }
        const int bpp = SourceBytesPerPixel();
        std::uint8_t* const targetBits = FTarget.Buffer->bits();
        const qsizetype targetStride = FTarget.Buffer->bytesPerLine();
        // Every cache line of the rows is touched, so this moves as much
        // memory as a whole copy.
        ForRows(height, width, [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                const std::uint8_t* in = SourceRow(y);
                auto* out = reinterpret_cast<std::uint32_t*>(targetBits + y * targetStride);
                for (int x = first; x < width; x += pitch) ConvertRow(in + x * bpp, out + x, 1);
            }
        });
        const int last = first + (width - 1 - first) / pitch * pitch;
        FChanged += QRect(first, 0, last - first + 1, height);
    }

    // Repaints what the copies since the last flush changed.
    void Flush() {
        if (!FChanged.isEmpty() && FTarget.Repaint)
            FTarget.Repaint(RepaintBounds ? QRegion(FChanged.boundingRect()) : FChanged);
        FChanged = QRegion();
    }

    template <typename Fn>
    void Step(Fn&& copies) {
        StartStepTimer();
        copies();
        Flush();
        WaitStep(Blendings::StepTime);
    }

    void Whole() {
        CopyRows(0, H);
        Flush();
    }

    const int W;
    const int H;

private:
    enum class TSourceKind { Bgr24, Bgrx32, Staged };

    const std::uint8_t* SourceRow(int y) const {
        return FKind == TSourceKind::Staged ? FStaged.constScanLine(y) : FSourceBits + y * FSourceStride;
    }
    int SourceBytesPerPixel() const { return FKind == TSourceKind::Bgr24 ? 3 : 4; }

    // Writes 0xFFRRGGBB pixels into a 32-bit row.
    void ConvertRow(const std::uint8_t* in, std::uint32_t* out, int n) const {
        switch (FKind) {
        case TSourceKind::Bgr24: ConvertBgr24(in, out, n); break;
        case TSourceKind::Bgrx32:
            for (int i = 0; i < n; ++i, in += 4) {
                std::uint32_t pixel;
                std::memcpy(&pixel, in, 4);
                out[i] = 0xFF000000u | pixel;
            }
            break;
        case TSourceKind::Staged: std::memcpy(out, in, std::size_t(n) * 4); break;
        }
    }

    void CopyDirect(const QRect& src, QPoint dst) {
        // Row pointers are taken here: scanLine() may detach the image, which
        // must not happen on the helper threads.
        std::uint8_t* const targetBits = FTarget.Buffer->bits();
        const qsizetype targetStride = FTarget.Buffer->bytesPerLine();
        const int bpp = SourceBytesPerPixel();
        const auto rows = [&](int from, int to) {
            for (int row = from; row < to; ++row) {
                const std::uint8_t* in = SourceRow(src.y() + row) + src.x() * bpp;
                auto* out = reinterpret_cast<std::uint32_t*>(targetBits + (dst.y() + row) * targetStride) + dst.x();
                ConvertRow(in, out, src.width());
            }
        };
        ForRows(src.height(), src.width(), rows);
    }

    void CopyPainted(const QRect& src, QPoint dst) {
        QImage part(src.size(), QImage::Format_RGB32);
        const int bpp = SourceBytesPerPixel();
        for (int row = 0; row < src.height(); ++row)
            ConvertRow(SourceRow(src.y() + row) + src.x() * bpp, reinterpret_cast<std::uint32_t*>(part.scanLine(row)),
                       src.width());
        QPainter painter(FTarget.Buffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(dst, part);
    }

    TBlendTarget& FTarget;
    TSourceKind FKind = TSourceKind::Staged;
    const std::uint8_t* FSourceBits = nullptr;
    qsizetype FSourceStride = 0;
    QImage FStaged;  // RGB32 copy of the source
    bool FFastTarget = false;
    QRegion FChanged;
};

void Blinds(const TBitmap& source, TBlendTarget& target, bool rows, bool forward) {
    TBlender b(source, target);
    b.RepaintBounds = !rows;
    const int extent = rows ? b.H : b.W;
    for (int i = 0; i < Blendings::BlindPitch; ++i) {
        const int s = forward ? i : Blendings::BlindPitch - 1 - i;
        b.Step([&] {
            if (!rows) return b.CopyColumns(s, Blendings::BlindPitch);
            for (int k = 0; k <= extent / Blendings::BlindPitch; ++k) {
                const int line = Blendings::BlindPitch * k + s;
                if (line < extent) b.CopyRows(line, 1);
            }
        });
    }
    b.Whole();
}

enum class TSlideEdge { Top, Bottom, Left, Right };

void Slide(const TBitmap& source, TBlendTarget& target, TSlideEdge edge) {
    TBlender b(source, target, true);
    for (int i = 1; i <= Blendings::SlideSteps; ++i) {
        b.Step([&] {
            // Multiplication first, truncated toward zero.
            const int n = ((b.H - 1) * i) / Blendings::SlideSteps;
            const int m = ((b.W - 1) * i) / Blendings::SlideSteps;
            switch (edge) {
            case TSlideEdge::Top: b.Copy(QRect(0, b.H - n, b.W, n), QPoint(0, 0)); break;
            case TSlideEdge::Bottom: b.Copy(QRect(0, 0, b.W, n), QPoint(0, b.H - n)); break;
            case TSlideEdge::Left: b.Copy(QRect(b.W - m, 0, m, b.H), QPoint(0, 0)); break;
            case TSlideEdge::Right: b.Copy(QRect(0, 0, m, b.H), QPoint(b.W - m, 0)); break;
            }
        });
    }
    b.Whole();
}

}  // namespace

namespace Blendings {

int BandHeight(int height) {
    const int h = (height / 80) / 2;
    return h > 0 ? h : 1;
}

void SetStepClock(TStepClock* clock) { CurrentClock = clock ? clock : &SystemClock; }
TStepClock& StepClock() { return *CurrentClock; }

void SetRandom(std::function<int(int)> random) { RandomSource = std::move(random); }

int Random(int n) {
    if (n <= 0) return 0;
    if (RandomSource) return RandomSource(n);
    return static_cast<int>(QRandomGenerator::global()->bounded(n));
}

}  // namespace Blendings

void StartStepTimer() { StepStart = Blendings::StepClock().Now(); }

void WaitStep(int Milliseconds) {
    if (Milliseconds <= 0) return;
    auto& clock = Blendings::StepClock();
    const auto deadline = StepStart + std::chrono::milliseconds(Milliseconds);
    // Sleeping may end early on a signal; sleep again until the deadline.
    while (clock.Now() < deadline) clock.SleepUntil(deadline);
}

void ShowBlending(const TBitmap& Source, TBlendTarget& Target, std::uint8_t Effect) {
    switch (Effect) {
    case beCopy: BlendCopy(Source, Target); break;
    case beRandomWipe: ShowRandomWipe(Source, Target); break;
    case beBlindsDown: BlendBlindsDown(Source, Target); break;
    case beBlindsUp: BlendBlindsUp(Source, Target); break;
    case beBandsDown: BlendBandsDown(Source, Target); break;
    case beBandsUp: BlendBandsUp(Source, Target); break;
    case beBlindsRight: BlendBlindsRight(Source, Target); break;
    case beBlindsLeft: BlendBlindsLeft(Source, Target); break;
    case beSlideFromTop: BlendSlideFromTop(Source, Target); break;
    case beSlideFromBottom: BlendSlideFromBottom(Source, Target); break;
    case beSlideFromLeft: BlendSlideFromLeft(Source, Target); break;
    case beSlideFromRight: BlendSlideFromRight(Source, Target); break;
    case beBandsConverge: BlendBandsConverge(Source, Target); break;
    default: break;
    }
}

int ShowRandomBlending(const TBitmap& Source, TBlendTarget& Target) {
    const int effect = Blendings::Random(12) + 1;
    if (effect == beRandomWipe) return ShowRandomWipe(Source, Target);
    ShowBlending(Source, Target, static_cast<std::uint8_t>(effect));
    return effect;
}

int ShowRandomWipe(const TBitmap& Source, TBlendTarget& Target) {
    const int effect = Blendings::Random(10) + 2;
    ShowBlending(Source, Target, static_cast<std::uint8_t>(effect));
    return effect;
}

void BlendCopy(const TBitmap& Source, TBlendTarget& Target) { TBlender(Source, Target).Whole(); }

void BlendBlindsDown(const TBitmap& Source, TBlendTarget& Target) { Blinds(Source, Target, true, true); }
void BlendBlindsUp(const TBitmap& Source, TBlendTarget& Target) { Blinds(Source, Target, true, false); }
void BlendBlindsRight(const TBitmap& Source, TBlendTarget& Target) { Blinds(Source, Target, false, true); }
void BlendBlindsLeft(const TBitmap& Source, TBlendTarget& Target) { Blinds(Source, Target, false, false); }

void BlendBandsDown(const TBitmap& Source, TBlendTarget& Target) {
    TBlender b(Source, Target);
    const int h = Blendings::BandHeight(b.H);
    // Even bands from the top down, then the gaps from the bottom up.
    int y = 0;
    for (; y < b.H; y += 2 * h) b.Step([&] { b.CopyRows(y, h); });
    for (y -= h; y > 0; y -= 2 * h) b.Step([&] { b.CopyRows(y, h); });
    b.Whole();
}

void BlendBandsUp(const TBitmap& Source, TBlendTarget& Target) {
    TBlender b(Source, Target);
    const int h = Blendings::BandHeight(b.H);
    // The first band lies below the bitmap, and the band at 0 is left to the
    // final copy.
    int y = b.H;
    for (; y > 0; y -= 2 * h) b.Step([&] { b.CopyRows(y, h); });
    for (y += h; y < b.H; y += 2 * h) b.Step([&] { b.CopyRows(y, h); });
    b.Whole();
}

void BlendBandsConverge(const TBitmap& Source, TBlendTarget& Target) {
    TBlender b(Source, Target);
    const int h = Blendings::BandHeight(b.H);
    int top = 0;
    int bottom = b.H - b.H % h;
    if ((bottom / h) % 2 == 0) bottom += h;  // an odd multiple of h
    // Even bands from the top, odd ones from the bottom: every row is drawn,
    // so no final copy.
    while (top < b.H || bottom >= 0) {
        b.Step([&] {
            b.CopyRows(top, h);
            b.CopyRows(bottom, h);
        });
        top += 2 * h;
        bottom -= 2 * h;
    }
}

void BlendSlideFromTop(const TBitmap& Source, TBlendTarget& Target) { Slide(Source, Target, TSlideEdge::Top); }
void BlendSlideFromBottom(const TBitmap& Source, TBlendTarget& Target) { Slide(Source, Target, TSlideEdge::Bottom); }
void BlendSlideFromLeft(const TBitmap& Source, TBlendTarget& Target) { Slide(Source, Target, TSlideEdge::Left); }
void BlendSlideFromRight(const TBitmap& Source, TBlendTarget& Target) { Slide(Source, Target, TSlideEdge::Right); }
