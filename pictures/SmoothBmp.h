#pragma once
// The bitmap class of the programs: a bitmap that scales 24-bit pictures
// bilinearly when drawn at another size and can report how long that took.
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

#include "platform/graphics/Graphics.h"

class TSmoothBitmap : public TBitmap {
public:
    // Called after every smooth scaling with the elapsed time as text.
    using TScaledEvent = std::function<void(TSmoothBitmap* sender, const QString& elapsed)>;

    TSmoothBitmap();
    // Copies take Smooth but not OnScaled, as Assign does.
    TSmoothBitmap(const TSmoothBitmap& other);
    TSmoothBitmap& operator=(const TSmoothBitmap& other);
    ~TSmoothBitmap() override;

    const char* ClassName() const override { return "TSmoothBitmap"; }
    void Assign(const TGraphic& source) override;
    // A 24-bit picture drawn at another size (both at least 2 × 2) is scaled
    // by interpolation; everything else is drawn as a plain bitmap.
    void Draw(TCanvas& canvas, const QRect& rect) override;
    std::unique_ptr<TGraphic> Clone() const override;

    bool Smooth = true;
    TScaledEvent OnScaled;
};

// Removes the plain bitmap class from the picture framework and registers
// TSmoothBitmap for ".bmp" ("Bitmaps"). Called from the start-up of picture
// loading, never from a static initialiser.
void RegisterSmoothBitmap();

namespace SmoothScaling {
// The interpolation of TSmoothBitmap::Draw: a 24-bit bitmap of at least 2 × 2
// pixels scaled to width × height (each at least 2) as a 32-bit image (blue,
// green, red, 0). Raises EOutOfMemory beyond the memory cap. Every unit gives
// the same result to the bit; Scale takes the fastest the processor has.
enum class Unit { Scalar, Sse2, Avx2 };
bool Available(Unit unit);
Unit BestUnit();
QImage Scale(const TBitmap& source, int width, int height);
// An unavailable unit falls back to the scalar code.
QImage Scale(const TBitmap& source, int width, int height, Unit unit);
QImage ScaleReference(const TBitmap& source, int width, int height);
}  // namespace SmoothScaling
