#include "core/Blendings.h"

#include <QPainter>
#include <QRandomGenerator>

#include <cstring>
#include <thread>

#include "platform/Graphics.h"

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

// One transition's view of source and target: copies rectangles of the
// source unscaled into the front buffer and collects what a step changed.
class TBlender {
public:
    TBlender(const TBitmap& source, TBlendTarget& target)
        : W(source.Width()), H(source.Height()), FSource(source), FTarget(target) {
        const TPixelFormat format = source.PixelFormat();
        FDirect = format == pf24bit || format == pf32bit;
        FBytesPerPixel = format == pf24bit ? 3 : 4;
        if (!FDirect && W > 0 && H > 0) FConverted = source.ToQImage().convertToFormat(QImage::Format_RGB32);
        if (FTarget.Buffer) {
            const QImage::Format f = FTarget.Buffer->format();
            FFastTarget = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                          f == QImage::Format_ARGB32_Premultiplied;
        }
    }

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
    void CopyColumn(int x) { Copy(QRect(x, 0, 1, H), QPoint(x, 0)); }

    // Repaints what the copies since the last flush changed.
    void Flush() {
        if (!FChanged.isEmpty() && FTarget.Repaint) FTarget.Repaint(FChanged);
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
    const std::uint8_t* SourceRow(int y) const {
        return FDirect ? FSource.ScanLine(y) : FConverted.constScanLine(y);
    }

    void CopyDirect(const QRect& src, QPoint dst) {
        const int bpp = FDirect ? FBytesPerPixel : 4;
        for (int row = 0; row < src.height(); ++row) {
            const std::uint8_t* in = SourceRow(src.y() + row) + src.x() * bpp;
            auto* out = reinterpret_cast<std::uint32_t*>(FTarget.Buffer->scanLine(dst.y() + row)) + dst.x();
            const int n = src.width();
            if (bpp == 3) {
                for (int i = 0; i < n; ++i, in += 3)
                    out[i] = 0xFF000000u | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
            } else {
                for (int i = 0; i < n; ++i, in += 4) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, in, 4);
                    out[i] = 0xFF000000u | pixel;
                }
            }
        }
    }

    void CopyPainted(const QRect& src, QPoint dst) {
        QImage part(src.size(), QImage::Format_RGB32);
        for (int row = 0; row < src.height(); ++row) {
            const std::uint8_t* in = SourceRow(src.y() + row);
            auto* out = reinterpret_cast<std::uint32_t*>(part.scanLine(row));
            for (int i = 0; i < src.width(); ++i) {
                const std::uint8_t* p = in + (src.x() + i) * (FDirect ? FBytesPerPixel : 4);
                out[i] = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            }
        }
        QPainter painter(FTarget.Buffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(dst, part);
    }

    const TBitmap& FSource;
    TBlendTarget& FTarget;
    QImage FConverted;  // sources that are not 24 or 32 bit
    bool FDirect = false;
    bool FFastTarget = false;
    int FBytesPerPixel = 4;
    QRegion FChanged;
};

void Blinds(const TBitmap& source, TBlendTarget& target, bool rows, bool forward) {
    TBlender b(source, target);
    const int extent = rows ? b.H : b.W;
    for (int i = 0; i < Blendings::BlindPitch; ++i) {
        const int s = forward ? i : Blendings::BlindPitch - 1 - i;
        b.Step([&] {
            for (int k = 0; k <= extent / Blendings::BlindPitch; ++k) {
                const int line = Blendings::BlindPitch * k + s;
                if (line >= extent) continue;
                if (rows)
                    b.CopyRows(line, 1);
                else
                    b.CopyColumn(line);
            }
        });
    }
    b.Whole();
}

enum class TSlideEdge { Top, Bottom, Left, Right };

void Slide(const TBitmap& source, TBlendTarget& target, TSlideEdge edge) {
    TBlender b(source, target);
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
void BlendSlideFromBottom(const TBitmap& Source, TBlendTarget& Target) {
    Slide(Source, Target, TSlideEdge::Bottom);
}
void BlendSlideFromLeft(const TBitmap& Source, TBlendTarget& Target) { Slide(Source, Target, TSlideEdge::Left); }
void BlendSlideFromRight(const TBitmap& Source, TBlendTarget& Target) {
    Slide(Source, Target, TSlideEdge::Right);
}
