/*
 * Scales 24-bit bitmaps bilinearly into 32-bit images and lets a bitmap class draw itself that
 * way. Draw hands the bitmap to SmoothScaling::Scale, which picks a pair of row routines for the
 * processor and passes them to SmoothStretch. There a ScalePlan, built once per call, tells the
 * column routine which source pixels to mix, and two interpolated source rows are kept and blended
 * into the destination rows. The scalar, SSE2 and AVX2 routines are interchangeable, so a change
 * to rounding or operand order in one must be made in all of them.
 */
#include "pictures/SmoothBmp.h"

#include "pictures/BitmapTools.h"
#include "pictures/ElapsedTime.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Logging.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/mman.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// AVX2 code is compiled in on x86 whatever processor the build targets, and HasAvx2 decides at run
// time whether it may be called. SSE2 below is decided at compile time alone.
#define LUMIVEX_SMOOTH_AVX2 1
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#define LUMIVEX_SMOOTH_SSE2 1
#endif

// The arithmetic must stay plain IEEE double: no fast-math, no contraction
// into fused multiply-adds (the build compiles this file with
// -ffp-contract=off), so the vector code and the scalar code agree to the bit.

namespace {

// A row index no source row reaches: the row cache starts empty.
constexpr std::int32_t NoCachedRow = 268435455;

// Geometry shared by all rows of one scaling. The scales are destination steps per source step, so
// they are above 1 when enlarging and below 1 when shrinking.
struct ScalePlan {
    int SourceWidth = 0;
    int SourceHeight = 0;
    int Width = 0;
    int Height = 0;
    double XScale = 0;
    double YScale = 0;
    std::vector<std::int32_t> ColumnTable;  // source column of each destination column
    std::vector<double> ColumnFraction;     // fx of each destination column but the last
};

// Needs all four sizes to be at least 2: a source size of 1 would divide by zero, and a width of 1
// would leave no column before the last. SmoothStretch checks this.
ScalePlan PrepareScale(int sourceWidth, int sourceHeight, int width, int height) {
    ScalePlan plan;
    plan.SourceWidth = sourceWidth;
    plan.SourceHeight = sourceHeight;
    plan.Width = width;
    plan.Height = height;
    // Counts the gaps between pixels, not the pixels, so the first and last positions of both
    // pictures coincide. Going from 3 to 5 columns gives 4 / 2 = 2, not 5 / 3.
    plan.XScale = double(width - 1) / double(sourceWidth - 1);
    plan.YScale = double(height - 1) / double(sourceHeight - 1);
    plan.ColumnTable.resize(std::size_t(width));
    plan.ColumnFraction.resize(std::size_t(width - 1));
    for (int x = 0; x < width; ++x) {
        // Mathematically below SourceWidth − 1 for every column but the last;
        // the bound keeps c + 1 inside the row whatever the rounding does.
        const auto c = std::int32_t(double(x) / plan.XScale);
        // With 3 columns widened to 5 the quotients 0, 0.5, 1, 1.5, 2 become columns 0, 0, 1, 1
        // and 2, and the clamp turns that last 2 into 1.
        plan.ColumnTable[std::size_t(x)] = std::clamp<std::int32_t>(c, 0, sourceWidth - 2);
    }
    for (int x = 0; x < width - 1; ++x) {
        const double c = double(plan.ColumnTable[std::size_t(x)]);
        // The distance past the left source column as a share of one source step. With 3 columns
        // widened to 5, x = 3 has c = 1 and gives (3 − 2) / 2 = 0.5, halfway between source
        // columns 1 and 2.
        plan.ColumnFraction[std::size_t(x)] = (double(x) - c * plan.XScale) / plan.XScale;
    }
    return plan;
}

// Round(a + (b − a) × f) with halves to even, in double.
inline std::uint8_t Lerp(int a, int b, double f) {
    // The vector routines compute this same expression in this order. The form a × (1 − f) + b × f
    // could round differently and break their agreement.
    const double v = double(a) + double(b - a) * f;
    // nearbyint follows the current rounding mode, by default halves to even: 10 and 13 at 0.5
    // give 11.5 and so 12, while 10 and 11 give 10.5 and so 10. std::round would give 11 for the
    // second.
    return std::uint8_t(std::clamp(int(std::nearbyint(v)), 0, 255));
}

// One source row interpolated at the destination columns into 32-bit
// entries (blue, green, red, 0).
void InterpolateColumns(const std::uint8_t* src, std::uint8_t* out, const ScalePlan& plan) {
    // Stops before the last column, which has no entry in ColumnFraction; LastColumn must fill it
    // afterwards.
    const int last = plan.Width - 1;
    for (int x = 0; x < last; ++x) {
        // Source pixels are 3 bytes wide: p[0] to p[2] belong to the left pixel and p[3] to p[5]
        // to its right neighbour, which exists because the table ends at SourceWidth − 2.
        const std::uint8_t* p = src + 3 * std::size_t(plan.ColumnTable[std::size_t(x)]);
        const double f = plan.ColumnFraction[std::size_t(x)];
        std::uint8_t* q = out + 4 * std::size_t(x);
        q[0] = Lerp(p[0], p[3], f);
        q[1] = Lerp(p[1], p[4], f);
        q[2] = Lerp(p[2], p[5], f);
        q[3] = 0;
    }
}

// The last column takes the right-hand samples of the column before it.
void LastColumn(const std::uint8_t* src, std::uint8_t* out, const ScalePlan& plan) {
    const int last = plan.Width - 1;
    // Adding 1 stays inside the row because table entries are at most SourceWidth − 2. With 3
    // columns widened to 5, column 3 has entry 1, so column 4 copies source column 2 unmixed.
    const std::uint8_t* p = src + 3 * (std::size_t(plan.ColumnTable[std::size_t(last - 1)]) + 1);
    std::uint8_t* q = out + 4 * std::size_t(last);
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    q[3] = 0;
}

// Works on bytes without regard to channels. The fourth byte is 0 in both rows and therefore stays
// 0.
void BlendRows(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst, std::size_t bytes, double fy) {
    for (std::size_t i = 0; i < bytes; ++i) dst[i] = Lerp(upper[i], lower[i], fy);
}

#ifdef LUMIVEX_SMOOTH_SSE2

// Every x86-64 processor has SSE2: two doubles at a time.
inline __m128i WidenFour(std::uint32_t bytes) {
    // Interleaving with zero twice turns the four low bytes into four 32-bit lanes, lowest address
    // in lane 0.
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), zero), zero);
}

// u + (l − u) × f for four 32-bit lanes, rounded to nearest with halves to even.
inline __m128i LerpFour(__m128i u, __m128i l, __m128d f) {
    const __m128i d = _mm_sub_epi32(l, u);
    const __m128d v0 = _mm_add_pd(_mm_cvtepi32_pd(u), _mm_mul_pd(_mm_cvtepi32_pd(d), f));
    // _mm_cvtepi32_pd converts just the two low lanes, so lanes 2 and 3 are shifted down by 8
    // bytes for the second half.
    const __m128d v1 =
        _mm_add_pd(_mm_cvtepi32_pd(_mm_srli_si128(u, 8)), _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(d, 8)), f));
    // Each conversion leaves its two integers in the low half, and joining the low halves restores
    // the lane order. The conversion follows the processor's rounding mode, halves to even by
    // default, like nearbyint in Lerp.
    return _mm_unpacklo_epi64(_mm_cvtpd_epi32(v0), _mm_cvtpd_epi32(v1));
}

void InterpolateColumnsSse2(const std::uint8_t* src, std::uint8_t* out, const ScalePlan& plan) {
    const int last = plan.Width - 1;
    const std::int32_t* columns = plan.ColumnTable.data();
    const double* fractions = plan.ColumnFraction.data();
    for (int x = 0; x < last; ++x) {
        const std::uint8_t* p = src + 3 * std::size_t(columns[x]);
        // Four bytes from p and from p + 2 stay inside the row: c ≤ width − 2.
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 2, 4);
        // The mask keeps p[0] to p[2]; the shift drops p[2] from the second load and keeps p[3] to
        // p[5]. Loading from p + 3 instead would touch p[6], beyond the last pixel when c is width
        // − 2. Both leave lane 3 at 0, so the fourth output byte is 0 as in the scalar code.
        __m128i r = LerpFour(WidenFour(a & 0xFFFFFFu), WidenFour(b >> 8), _mm_set1_pd(fractions[x]));
        // The two saturating packs narrow 32 to 16 to 8 bits and limit to 0..255, which matches
        // the clamp in Lerp.
        r = _mm_packs_epi32(r, r);
        r = _mm_packus_epi16(r, r);
        const int packed = _mm_cvtsi128_si32(r);
        std::memcpy(out + 4 * std::size_t(x), &packed, 4);
    }
}

void BlendRowsSse2(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst, std::size_t bytes,
                   double fy) {
    const __m128d f = _mm_set1_pd(fy);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    // Sixteen bytes are four destination pixels. They are widened into four groups of four lanes,
    // and the packs below must take r0 to r3 in this order to put the bytes back in place.
    for (; i + 16 <= bytes; i += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        const __m128i u0 = _mm_unpacklo_epi8(u, zero), u1 = _mm_unpackhi_epi8(u, zero);
        const __m128i l0 = _mm_unpacklo_epi8(l, zero), l1 = _mm_unpackhi_epi8(l, zero);
        const __m128i r0 = LerpFour(_mm_unpacklo_epi16(u0, zero), _mm_unpacklo_epi16(l0, zero), f);
        const __m128i r1 = LerpFour(_mm_unpackhi_epi16(u0, zero), _mm_unpackhi_epi16(l0, zero), f);
        const __m128i r2 = LerpFour(_mm_unpacklo_epi16(u1, zero), _mm_unpacklo_epi16(l1, zero), f);
        const __m128i r3 = LerpFour(_mm_unpackhi_epi16(u1, zero), _mm_unpackhi_epi16(l1, zero), f);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3)));
    }
    // A width that is no multiple of 4 leaves 4, 8 or 12 bytes: 5 pixels are 20 bytes, 16 above
    // and 4 here. Lerp gives the same values as the vector loop.
    for (; i < bytes; ++i) dst[i] = Lerp(upper[i], lower[i], fy);
}

#endif

#ifdef LUMIVEX_SMOOTH_AVX2

// The target attribute allows AVX2 instructions in this function alone, so the rest of the file
// still runs on older processors. Call it only after HasAvx2 has returned true. Multiply and add
// stay separate steps, as in the scalar code.
__attribute__((target("avx2"))) void InterpolateColumnsAvx2(const std::uint8_t* src, std::uint8_t* out,
                                                            const ScalePlan& plan) {
    const int last = plan.Width - 1;
    const std::int32_t* columns = plan.ColumnTable.data();
    const double* fractions = plan.ColumnFraction.data();
    for (int x = 0; x < last; ++x) {
        const std::uint8_t* p = src + 3 * std::size_t(columns[x]);
        // Four bytes from p and from p + 2 stay inside the row: c ≤ width − 2.
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 2, 4);
        a &= 0xFFFFFFu;
        b >>= 8;
        const __m128i va = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(a)));
        const __m128i vb = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(b)));
        // Four doubles fit one register, so a whole pixel is mixed in a single step where SSE2
        // needs two halves.
        const __m256d d = _mm256_cvtepi32_pd(_mm_sub_epi32(vb, va));
        const __m256d v = _mm256_add_pd(_mm256_cvtepi32_pd(va), _mm256_mul_pd(d, _mm256_set1_pd(fractions[x])));
        __m128i r = _mm256_cvtpd_epi32(v);  // rounds to nearest, halves to even
        r = _mm_packus_epi32(r, r);
        r = _mm_packus_epi16(r, r);
        const int packed = _mm_cvtsi128_si32(r);
        std::memcpy(out + 4 * std::size_t(x), &packed, 4);
    }
}

// Blends eight bytes, returned as eight 16-bit values in order. The results are packed as 128-bit
// halves because a 256-bit pack works within its halves and would mix up the order.
__attribute__((target("avx2"))) inline __m128i BlendEight(const std::uint8_t* upper, const std::uint8_t* lower,
                                                          __m256d f) {
    const __m256i u = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper)));
    const __m256i l = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower)));
    const __m256i d = _mm256_sub_epi32(l, u);
    const __m256d v0 = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(u)),
                                     _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(d)), f));
    const __m256d v1 = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(u, 1)),
                                     _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(d, 1)), f));
    return _mm_packus_epi32(_mm256_cvtpd_epi32(v0), _mm256_cvtpd_epi32(v1));
}

__attribute__((target("avx2"))) void BlendRowsAvx2(const std::uint8_t* upper, const std::uint8_t* lower,
                                                   std::uint8_t* dst, std::size_t bytes, double fy) {
    const __m256d f = _mm256_set1_pd(fy);
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i lo = BlendEight(upper + i, lower + i, f);
        const __m128i hi = BlendEight(upper + i + 8, lower + i + 8, f);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < bytes; ++i) dst[i] = Lerp(upper[i], lower[i], fy);
}

bool HasAvx2() {
    // The processor is asked once, on the first call, and the answer is kept for the life of the
    // process.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#else

bool HasAvx2() { return false; }

#endif

// The scaled picture is tens of megabytes, touched once: in small pages the
// kernel's page faults cost as much as the arithmetic. The buffer is mapped
// on a huge-page boundary and handed to the kernel's huge pages where it
// offers them. The mapping's start and length sit just before the pixels.
struct MappingHeader {
    void* Base;
    std::size_t Length;
};

// QImage calls this with the pixel pointer when the last image sharing the buffer goes. The header
// is copied out first because it lies inside the mapping being removed.
void UnmapBuffer(void* pixels) {
    MappingHeader header;
    std::memcpy(&header, static_cast<std::uint8_t*>(pixels) - sizeof header, sizeof header);
    ::munmap(header.Base, header.Length);
}

QImage NewScaleBuffer(int width, int height) {
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    const std::size_t bytesPerLine = 4 * std::size_t(width);
    const std::size_t bytes = bytesPerLine * std::size_t(height);
    // Rounds the pixels up to whole 2 MiB pages and adds one page for the header and the
    // alignment. A 1000 × 1000 picture needs 4,000,000 bytes, so two pages plus one, 6 MiB in all.
    const std::size_t length = (bytes + HugePage - 1) / HugePage * HugePage + HugePage;
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw EOutOfMemory();
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    // At least room for the header, and the pixels on a huge-page boundary.
    const std::uintptr_t aligned = (start + sizeof(MappingHeader) + HugePage - 1) / HugePage * HugePage;
    // The advice covers the range from the boundary to the end of the mapping. Its result is
    // ignored because the buffer works with small pages too.
    auto* pixels = reinterpret_cast<std::uint8_t*>(aligned);
    ::madvise(pixels, length - (aligned - start), MADV_HUGEPAGE);
    const MappingHeader header{base, length};
    std::memcpy(pixels - sizeof header, &header, sizeof header);
    QImage image(pixels, width, height, qsizetype(bytesPerLine), QImage::Format_RGB32, UnmapBuffer, pixels);
    // A null image owns no buffer and will not call UnmapBuffer, so the mapping is released here.
    if (image.isNull()) {
        UnmapBuffer(pixels);
        throw EOutOfMemory();
    }
    return image;
}

using ColumnsFn = void (*)(const std::uint8_t*, std::uint8_t*, const ScalePlan&);
using BlendFn = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t, double);

// Interpolates across first, then down. The column pass already rounds to bytes and the row pass
// rounds again, so merging the passes or swapping them would change the result.
QImage SmoothStretch(const TBitmap& source, int width, int height, ColumnsFn columns, BlendFn blend) {
    const int sw = source.Width(), sh = source.Height();
    if (source.BitsPerPixel() != 24 || sw < 2 || sh < 2 || width < 2 || height < 2)
        throw Exception(QStringLiteral("Ungültige Größe für die Skalierung"));
    GraphicsLimits::CheckPictureSize(width, height);
    // The image owns the mapping from here on, so an exception from the allocations below still
    // releases it.
    QImage buffer = NewScaleBuffer(width, height);
    // Taken while the image has a single owner: bits() on a shared image would first make a deep
    // copy in ordinary memory.
    std::uint8_t* pixels = buffer.bits();
    const std::size_t bytesPerLine = std::size_t(buffer.bytesPerLine());

    const ScalePlan plan = PrepareScale(sw, sh, width, height);
    const std::size_t rowBytes = 4 * std::size_t(width);
    std::vector<std::uint8_t> upperRow(rowBytes), lowerRow(rowBytes);
    // The start value must not be −1: for y = 0, sy = 0 would then equal cachedRow + 1, and the
    // swap below would use a row that was never computed.
    std::int32_t cachedRow = NoCachedRow;
    auto computeRow = [&](int sourceRow, std::vector<std::uint8_t>& row) {
        const std::uint8_t* src = source.ScanLine(sourceRow);
        columns(src, row.data(), plan);
        LastColumn(src, row.data(), plan);
    };

    for (int y = 0; y < height; ++y) {
        // Rows may reach sh − 1, unlike columns, because the row below is chosen separately. With
        // 3 rows stretched to 5, y = 3 gives sy = 1 and fy = 0.5.
        const auto sy = std::clamp<std::int32_t>(std::int32_t(double(y) / plan.YScale), 0, sh - 1);
        const double fy = (double(y) - double(sy) * plan.YScale) / plan.YScale;
        if (sy != cachedRow) {
            // The last source row has no successor and is blended with itself, so no read goes
            // past the picture.
            const int lower = sy == sh - 1 ? sy : sy + 1;
            if (sy == cachedRow + 1) {
                // Moving down by one makes the old lower row the new upper one. The other buffer
                // is then overwritten, so when enlarging, at most one source row is computed per
                // destination row after the first.
                std::swap(upperRow, lowerRow);
            } else {
                computeRow(sy, upperRow);
            }
            computeRow(lower, lowerRow);
            cachedRow = sy;
        }
        blend(upperRow.data(), lowerRow.data(), pixels + bytesPerLine * std::size_t(y), rowBytes, fy);
    }
    return buffer;
}

}  // namespace

bool SmoothScaling::Available(Unit unit) {
    switch (unit) {
    case Unit::Scalar: return true;
#ifdef LUMIVEX_SMOOTH_SSE2
    case Unit::Sse2: return true;
#endif
    // Without the AVX2 code HasAvx2 returns false, and without the SSE2 code that unit falls to
    // the default.
    case Unit::Avx2: return HasAvx2();
    default: return false;
    }
}

SmoothScaling::Unit SmoothScaling::BestUnit() {
    // Fastest first: the first available unit wins.
    for (const Unit unit : {Unit::Avx2, Unit::Sse2})
        if (Available(unit)) return unit;
    return Unit::Scalar;
}

QImage SmoothScaling::Scale(const TBitmap& source, int width, int height, Unit unit) {
    // Replaces the unit before the switch, so instructions the processor lacks are never reached.
    if (!Available(unit)) unit = Unit::Scalar;
    switch (unit) {
#ifdef LUMIVEX_SMOOTH_AVX2
    case Unit::Avx2: return SmoothStretch(source, width, height, InterpolateColumnsAvx2, BlendRowsAvx2);
#endif
#ifdef LUMIVEX_SMOOTH_SSE2
    case Unit::Sse2: return SmoothStretch(source, width, height, InterpolateColumnsSse2, BlendRowsSse2);
#endif
    default: return SmoothStretch(source, width, height, InterpolateColumns, BlendRows);
    }
}

QImage SmoothScaling::Scale(const TBitmap& source, int width, int height) {
    return Scale(source, width, height, BestUnit());
}

// Forces the scalar routines, which gives a result to compare the vector units with.
QImage SmoothScaling::ScaleReference(const TBitmap& source, int width, int height) {
    return Scale(source, width, height, Unit::Scalar);
}

// ---------------------------------------------------------------- TSmoothBitmap

TSmoothBitmap::TSmoothBitmap() = default;

TSmoothBitmap::TSmoothBitmap(const TSmoothBitmap& other) : TBitmap(other), Smooth(other.Smooth) {}

// The target keeps its own OnScaled handler.
TSmoothBitmap& TSmoothBitmap::operator=(const TSmoothBitmap& other) {
    TBitmap::operator=(other);
    Smooth = other.Smooth;
    return *this;
}

TSmoothBitmap::~TSmoothBitmap() = default;

void TSmoothBitmap::Assign(const TGraphic& source) {
    TBitmap::Assign(source);
    // A source of another class has no Smooth flag, so the present setting stays.
    if (const auto* smooth = dynamic_cast<const TSmoothBitmap*>(&source)) Smooth = smooth->Smooth;
}

void TSmoothBitmap::Draw(TCanvas& canvas, const QRect& rect) {
    const int bits = PixelFormatToBits(*this);
    const int width = rect.width();
    const int height = rect.height();
    // Sizes below 2, which include empty rectangles, and unchanged sizes go to the plain drawing.
    // The remaining cases meet the size and depth conditions that SmoothStretch would otherwise
    // refuse with an exception.
    if (!Smooth || bits != 24 || BitsPerPixel() != 24 || (width == Width() && height == Height()) || Width() < 2 ||
        Height() < 2 || width < 2 || height < 2) {
        TBitmap::Draw(canvas, rect);
        return;
    }
    QImage scaleBuffer;
    // A failed scaling (lack of memory, a failing handler) falls back to the
    // plain stretching.
    try {
        const auto start = std::chrono::steady_clock::now();
        scaleBuffer = SmoothScaling::Scale(*this, width, height);
        // Runs before anything is drawn, so the reported time covers the scaling but not the
        // output to the canvas.
        if (OnScaled) OnScaled(this, TimeDiffToStr(start, std::chrono::steady_clock::now()));
    } catch (...) {
        LogCurrentException(lcPlatform, QStringLiteral("Kein glattes Skalieren auf %1 x %2").arg(width).arg(height));
        // The handler may throw after the scaling has succeeded. Clearing the image makes that
        // case take the plain path below as well.
        scaleBuffer = QImage();
    }
    if (scaleBuffer.isNull())
        TBitmap::Draw(canvas, rect);
    else
        canvas.DrawImage(rect.x(), rect.y(), scaleBuffer);
}

std::unique_ptr<TGraphic> TSmoothBitmap::Clone() const { return std::make_unique<TSmoothBitmap>(*this); }

void RegisterSmoothBitmap() {
    TPicture::UnregisterGraphicClass(QStringLiteral("TBitmap"));
    // The factory returns new objects with Smooth on and no handler; code that wants timings must
    // set OnScaled itself.
    TPicture::RegisterFileFormat(QStringLiteral("bmp"), QStringLiteral("Bitmaps"), QStringLiteral("TSmoothBitmap"),
                                 [] { return std::make_unique<TSmoothBitmap>(); });
}
