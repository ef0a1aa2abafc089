/*
 * Keeps pictures as rows of raw pixel bytes and converts them to and from Qt images for painting,
 * loading and saving. A bitmap owns its pixels, format and palette. Its canvas begins a painter on
 * demand, directly over those bytes or, for indexed formats, over a true-colour copy that is
 * mapped back when the painter ends. Code that reads or replaces a bitmap's pixels must therefore
 * end that painter first. Size checks against one shared memory cap come before allocation. A
 * registry, filled at start-up, maps file extensions to the factories that create picture classes.
 */
#include "platform/graphics/Graphics.h"

#include "platform/system/AtomicFile.h"

#include "platform/graphics/PictureClasses.h"
#include "platform/system/Exceptions.h"
#include "platform/system/LittleEndian.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// In bytes, and measured on the 24-bit form. Allocate and LoadFromStream compare real byte counts
// with twice this value, which leaves room for the fourth byte of 32-bit pixels and for row
// padding.
std::int64_t gMemoryCap = GraphicsLimits::DefaultMemoryCap;

// 96 / 0.0254 gives 3779.5, rounded up. The same value goes into the header of saved BMP files.
constexpr int DotsPerMeter96 = 3780;  // 96 dpi, as the designed forms assume

// 15-bit pixels fill a whole 16-bit word, so pf15bit and pf16bit share stride and bit count and
// differ just in how the word is divided.
int BitsOf(TPixelFormat f) {
    switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;  // device and custom bitmaps are kept at screen depth
    }
}

// Empty for the true-colour formats. The factor 17 spreads 16 steps over the full range: entry 0
// is 0 and entry 15 is 15 * 17 = 255, so the ramp ends in pure white.
QList<QRgb> DefaultPalette(TPixelFormat f) {
    QList<QRgb> pal;
    if (f == pf1bit) {
        pal << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    } else if (f == pf4bit) {
        for (int i = 0; i < 16; ++i) pal << qRgb(i * 17, i * 17, i * 17);
    } else if (f == pf8bit) {
        for (int i = 0; i < 256; ++i) pal << qRgb(i, i, i);
    }
    return pal;
}

bool IsIndexed(TPixelFormat f) { return f == pf1bit || f == pf4bit || f == pf8bit; }

// Format_Invalid is the signal that Qt cannot paint on the stored bytes. View then returns a null
// image, and the callers fall back to a converted copy.
QImage::Format ViewFormat(TPixelFormat f) {
    switch (f) {
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf24bit: return QImage::Format_BGR888;
    case pf1bit:
    case pf4bit:
    case pf8bit: return QImage::Format_Invalid;
    default: return QImage::Format_RGB32;
    }
}

// Smallest squared RGB distance wins, and the strict comparison keeps the lowest index on a tie.
// On the 16-step grey ramp, grey 100 gives 675 against entry 5 (85) and 12 against entry 6 (102),
// so 6 is returned. An empty palette yields 0.
int NearestIndex(const QList<QRgb>& pal, QRgb c) {
    int best = 0;
    long bestDist = std::numeric_limits<long>::max();
    for (int i = 0; i < pal.size(); ++i) {
        const long dr = qRed(pal[i]) - qRed(c), dg = qGreen(pal[i]) - qGreen(c), db = qBlue(pal[i]) - qBlue(c);
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// Pixel bytes may hold any index up to 255 even when the palette is shorter. Padding with black
// gives each possible index a colour table entry.
QList<QRgb> Padded256(QList<QRgb> pal) {
    while (pal.size() < 256) pal << qRgb(0, 0, 0);
    if (pal.size() > 256) pal.resize(256);
    return pal;
}

// Fonts are sized in points, so the resolution of the image decides their pixel size: 8 points at
// 96 dpi are 8 * 96 / 72, about 10.7 pixels. Without this, text would change size with the image's
// default resolution.
void SetDpi(QImage& img) {
    img.setDotsPerMeterX(DotsPerMeter96);
    img.setDotsPerMeterY(DotsPerMeter96);
}

// A function-local static is built on first use, so registration does not depend on the order in
// which translation units are initialised.
std::vector<TPicture::FileFormat>& Registry() {
    static std::vector<TPicture::FileFormat> formats;
    return formats;
}

QString InvalidBitmapText() { return QStringLiteral("Bitmap ist ungültig"); }

}  // namespace

// ---------------------------------------------------------------- limits

std::int64_t GraphicsLimits::MemoryCap() { return gMemoryCap; }
void GraphicsLimits::SetMemoryCap(std::int64_t bytes) { gMemoryCap = bytes; }

bool GraphicsLimits::PictureFits(std::int64_t width, std::int64_t height, int bytesPerPixel) {
    // With both sides at most 2^30 the product is at most 2^60, which fits in 64 bits. At the
    // default cap and 3 bytes a pixel the limit is 178,956,970 pixels: 10000 x 10000 passes, 15000
    // x 15000 does not.
    constexpr std::int64_t Absurd = std::int64_t(1) << 30;
    if (width < 0 || height < 0 || width > Absurd || height > Absurd) return false;
    // Divided rather than multiplied: no bytes per pixel can overflow it.
    return bytesPerPixel > 0 && width * height <= gMemoryCap / bytesPerPixel;
}

void GraphicsLimits::CheckPictureSize(std::int64_t width, std::int64_t height, int bytesPerPixel) {
    if (!PictureFits(width, height, bytesPerPixel)) throw EOutOfMemory();
}

void GraphicsLimits::KeepFreedPictureMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // glibc's upper limit
    mallopt(M_MMAP_MAX, 0);                       // big pixel buffers from the heap too
    // Free memory at the top of the heap goes back to the system once it exceeds this 1 GiB, so
    // the buffer of a released picture normally stays available for the next one.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

QString UnknownExtensionMessage(const QString& extension) {
    return QStringLiteral("Unbekannte Bilddateierweiterung (.%1)").arg(extension);
}

// ---------------------------------------------------------------- TCanvas

QFont DefaultFormFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

TCanvas::TCanvas(TBitmap* owner) : Font(DefaultFormFont()), FOwner(owner) {}
TCanvas::TCanvas(QImage* image) : Font(DefaultFormFont()), FImage(image) {}
// The painter stays the caller's: it must outlive this canvas, and Release leaves it alone because
// FPainter remains null here. The size is passed in because Size() has nothing else to take it
// from.
TCanvas::TCanvas(QPainter* painter, QSize size, DeviceReader reader)
    : Font(DefaultFormFont()), FExternal(painter), FExternalSize(size), FExternalReader(std::move(reader)) {}
TCanvas::~TCanvas() { Release(); }

QSize TCanvas::Size() const {
    if (FOwner) return {FOwner->Width(), FOwner->Height()};
    if (FImage) return FImage->size();
    return FExternalSize;
}

// The painter stays open between drawing calls, and for a bitmap its results count as stored only
// after Release. Settings made on it, such as the composition mode, carry over to the next
// operation.
QPainter& TCanvas::Painter() {
    if (FExternal) return *FExternal;
    if (!FPainter) {
        if (FOwner) {
            // For 15, 16, 24 and 32 bits this image lies over the bitmap's own bytes, so painting
            // changes them directly and Release has nothing to copy.
            FTarget = FOwner->View();
            // ToQImage calls back into Release on this canvas. That returns at once because
            // FPainter is not set yet.
            if (FTarget.isNull()) FTarget = FOwner->ToQImage().convertToFormat(QImage::Format_RGB32);
            SetDpi(FTarget);
            FPainter = std::make_unique<QPainter>(&FTarget);
        } else {
            FPainter = std::make_unique<QPainter>(FImage);
        }
    }
    return *FPainter;
}

// Can be called at any time and does nothing without an open painter. The painter has to end
// before FTarget is read or dropped, since a QPainter must not outlive its device.
void TCanvas::Release() {
    if (!FPainter) return;
    FPainter->end();
    FPainter.reset();
    if (FOwner && IsIndexed(FOwner->PixelFormat()) && !FTarget.isNull()) {
        // Indexed bitmaps were painted on a true-colour copy; map back.
        const QImage painted = FTarget;
        FTarget = QImage();
        const QList<QRgb> pal = FOwner->Palette();
        const TPixelFormat fmt = FOwner->PixelFormat();
        for (int y = 0; y < painted.height(); ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            std::uint8_t* dst = FOwner->Row(y);
            for (int x = 0; x < painted.width(); ++x) {
                // Each pixel is matched afresh, including those that were not painted. Where a
                // palette holds the same colour twice, the lower index is the one stored.
                const int idx = NearestIndex(pal, src[x]);
                if (fmt == pf8bit) {
                    dst[x] = std::uint8_t(idx);
                } else if (fmt == pf4bit) {
                    std::uint8_t& b = dst[x / 2];
                    // Two pixels share a byte and the even one has the high nibble. For x = 5 and
                    // idx = 9 the byte is dst[2], whose high nibble (pixel 4) is kept while the
                    // low one becomes 9.
                    b = (x % 2 == 0) ? std::uint8_t((b & 0x0F) | (idx << 4)) : std::uint8_t((b & 0xF0) | (idx & 0x0F));
                } else {
                    std::uint8_t& b = dst[x / 8];
                    // The leftmost pixel is the highest bit. For x = 10 the byte is dst[1] and the
                    // mask is 0x80 >> 2 = 0x20.
                    const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
                    b = idx ? (b | bit) : (b & ~bit);
                }
            }
        }
    }
    FTarget = QImage();
}

QColor TCanvas::Shade(TColor color) const {
    const QColor qt = ToQColor(color);
    if (!Greyscale) return qt;
    // qGray weights the channels by perceived brightness, (11 r + 16 g + 5 b) / 32, so pure red
    // becomes 87 and not a plain third of 255.
    const int grey = qGray(qt.rgb());
    return QColor(grey, grey, grey);
}

void TCanvas::ApplyPen(QPainter& p) const {
    QPen pen(Shade(PenColor));
    // Width 0 would give Qt's cosmetic pen, so the width is kept at 1 or more. The miter join
    // keeps the corners of Rectangle square, where Qt's default bevels them.
    pen.setWidth(std::max(1, PenWidth));
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
}

void TCanvas::FillRect(const QRect& rect) {
    // Returns before Painter() so that a call with nothing to fill does not begin a painter, which
    // for an indexed bitmap would mean converting the whole picture.
    if (BrushStyle == bsClear || rect.isEmpty()) return;
    Painter().fillRect(rect, Shade(BrushColor));
}

void TCanvas::Rectangle(const QRect& rect) {
    QPainter& p = Painter();
    if (BrushStyle != bsClear) p.fillRect(rect, Shade(BrushColor));
    ApplyPen(p);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen Qt's drawRect covers one pixel more than the rectangle's width and
    // height. Taking one off keeps a 10 x 10 rectangle at the origin on pixels 0 to 9, the same
    // area that the fill covers.
    if (rect.width() > 0 && rect.height() > 0) p.drawRect(rect.adjusted(0, 0, -1, -1));
}

void TCanvas::MoveTo(int x, int y) { FPenPos = QPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
    QPainter& p = Painter();
    ApplyPen(p);
    p.drawLine(FPenPos, QPoint(x, y));
    FPenPos = QPoint(x, y);
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    QPainter& p = Painter();
    p.setFont(Font);
    // Measured on the painter's device so that the background box has the resolution the text is
    // drawn with. The box is the advance width by one line height, with x, y as its top left
    // corner.
    const QFontMetrics fm(Font, p.device());
    const QRect r(x, y, fm.horizontalAdvance(text), fm.height());
    if (BrushStyle != bsClear) p.fillRect(r, Shade(BrushColor));
    p.setPen(Shade(FontColor));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

int TCanvas::TextWidth(const QString& text) const {
    // A bitmap canvas has neither of these devices and is measured without one, so asking for a
    // width does not begin a painter. TextHeight and the measuring branch of DrawText choose in
    // the same way.
    QPaintDevice* dev = FExternal ? FExternal->device() : (FImage ? static_cast<QPaintDevice*>(FImage) : nullptr);
    return dev ? QFontMetrics(Font, dev).horizontalAdvance(text) : QFontMetrics(Font).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString& text) const {
    // One line height of the font whatever the text is, so an empty string and a text with line
    // breaks give the same result.
    Q_UNUSED(text);
    QPaintDevice* dev = FExternal ? FExternal->device() : (FImage ? static_cast<QPaintDevice*>(FImage) : nullptr);
    return dev ? QFontMetrics(Font, dev).height() : QFontMetrics(Font).height();
}

// The width of rect governs word wrapping, and the returned height may exceed that of rect.
// Callers can measure first with calcOnly and then pass a rectangle that is tall enough.
int TCanvas::DrawText(const QRect& rect, const QString& text, int qtFlags, bool calcOnly) {
    if (calcOnly) {
        QPaintDevice* dev = FExternal ? FExternal->device() : (FImage ? static_cast<QPaintDevice*>(FImage) : nullptr);
        const QFontMetrics fm = dev ? QFontMetrics(Font, dev) : QFontMetrics(Font);
        return fm.boundingRect(rect, qtFlags, text).height();
    }
    QPainter& p = Painter();
    p.setFont(Font);
    p.setPen(Shade(FontColor));
    QRect used;
    p.drawText(rect, qtFlags, text, &used);
    return used.height();
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
    graphic.Draw(*this, QRect(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const QRect& rect, TGraphic& graphic) { graphic.Draw(*this, rect); }

void TCanvas::DrawImage(const QRect& target, const QImage& image, const QRect& source) {
    if (target.isEmpty() || source.isEmpty() || image.isNull()) return;
    if (Greyscale && image.format() != QImage::Format_Grayscale8) {
        // Only the part drawn is converted: a band, not the whole picture.
        const QImage grey = image.copy(source).convertToFormat(QImage::Format_Grayscale8);
        // Recurses once: the copy is already Grayscale8, so the test above fails the second time.
        // The copied part starts at 0, 0, hence its own rectangle as the source.
        DrawImage(target, grey, grey.rect());
        return;
    }
    QPainter& p = Painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode replaces the target pixels instead of blending with them, so transparent image
    // pixels overwrite too. The mode is set back afterwards because the painter is shared with
    // later text and fills, which expect blending.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (target.size() == source.size())
        p.drawImage(target.topLeft(), image, source);
    else
        p.drawImage(QRectF(target), image, QRectF(source));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::DrawImage(int x, int y, const QImage& image) {
    DrawImage(QRect(QPoint(x, y), image.size()), image, image.rect());
}

// The result is a copy with its own pixels that later painting does not change. It is a null image
// when an external device is neither an image nor supplied with a reader, so callers must allow
// for that.
QImage TCanvas::Snapshot(const QRect& rect) {
    if (FOwner) {
        // Ends the painter first, so that what was drawn on the true-colour copy of an indexed
        // bitmap has reached the bitmap before it is read.
        Release();
        QImage v = FOwner->View();
        if (v.isNull()) v = FOwner->ToQImage();
        return v.copy(rect);
    }
    if (FImage) {
        Release();
        return FImage->copy(rect);
    }
    if (FExternal) {
        QPaintDevice* dev = FExternal->device();
        if (dev && dev->devType() == QInternal::Image) return static_cast<QImage*>(dev)->copy(rect);
        if (FExternalReader) return FExternalReader(rect);
    }
    return QImage();
}

// Goes through a separate snapshot, so source and target may be the same canvas with overlapping
// rectangles. If the source cannot be read, the snapshot is null and DrawImage draws nothing.
void TCanvas::CopyRect(const QRect& target, TCanvas& source, const QRect& sourceRect) {
    const QImage snap = source.Snapshot(sourceRect);
    DrawImage(target, snap, snap.rect());
}

TColor TCanvas::Pixel(int x, int y) {
    const QSize s = Size();
    if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return clNone;
    // Reading ends the canvas's own painter. On an indexed bitmap, alternating Pixel and SetPixel
    // therefore converts the whole picture in both directions each time.
    const QImage img = Snapshot(QRect(x, y, 1, 1));
    if (img.isNull()) return clNone;
    return FromQColor(QColor(img.pixel(0, 0)));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    const QSize s = Size();
    if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return;
    Painter().fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

// ---------------------------------------------------------------- TGraphic

TGraphic::~TGraphic() = default;

void TGraphic::LoadFromFile(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    // Non-blocking open so a FIFO never hangs us; only regular files are read.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, because building the message can make calls that change errno.
        const int err = errno;
        throw EInOutError(err, QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
                                   .arg(fileName, QString::fromLocal8Bit(std::strerror(err))));
    }
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer is about the very file that is then
    // read. Directories and devices are refused here along with FIFOs.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError(EINVAL, QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(fileName));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    // From here the QFile owns the descriptor and closes it on leaving the function, also when
    // LoadFromStream throws. If open fails, ownership has not passed and the descriptor is closed
    // by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EInOutError(EIO, QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(fileName));
    }
    LoadFromStream(file);
}

void TGraphic::SaveToFile(const QString& fileName) {
    // Written as every file of ours: a stopped program leaves no temporary.
    // Pictures are written in bulk and made again at will: no disk flush
    // for each.
    AtomicFile file(fileName);
    file.SetDurable(false);
    if (!file.Open()) throw EInOutError(EACCES, QStringLiteral("Datei %1 kann nicht erstellt werden.").arg(fileName));
    SaveToStream(file.Device());
    // The new contents take effect with Commit. An exception from SaveToStream leaves the function
    // before it is reached.
    if (!file.Commit()) throw EInOutError(EIO, QStringLiteral("Fehler beim Schreiben der Datei %1.").arg(fileName));
}

void TGraphic::Assign(const TGraphic& source) {
    // Thrown for any source, even one of the same class. A class that can take over other pictures
    // overrides this, as TBitmap does.
    throw EConvertError(QStringLiteral("%1 kann nicht zu %2 zugewiesen werden")
                            .arg(QString::fromLatin1(source.ClassName()), QString::fromLatin1(ClassName())));
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(const TBitmap& other) : TGraphic(other) { *this = other; }

// Both canvases end their painters first: this one because its painter may point into the FBits
// about to be replaced, the other so that pending painting is in its bytes before they are copied.
// FCanvas is not copied, since a canvas refers to the bitmap that owns it.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        ReleaseCanvas();
        other.ReleaseCanvasConst();
        Transparent = other.Transparent;
        FWidth = other.FWidth;
        FHeight = other.FHeight;
        FFormat = other.FFormat;
        FStride = other.FStride;
        FBits = other.FBits;
        FPalette = other.FPalette;
    }
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::ReleaseCanvas() {
    if (FCanvas) FCanvas->Release();
}

// Lets const readers such as ToQImage bring pending painting into the pixels first. The canvas
// changes them through its own non-const pointer to the bitmap.
void TBitmap::ReleaseCanvasConst() const {
    if (FCanvas) FCanvas->Release();
}

int TBitmap::BitsPerPixel() const { return BitsOf(FFormat); }

// Replaces the pixels without keeping any. The new buffer is built in a local and moved in at the
// end, so a refused or failed allocation leaves the bitmap as it was. Callers must already have
// ended the painter, because the old buffer is freed here.
void TBitmap::Allocate(int width, int height, TPixelFormat format, bool white) {
    width = std::max(0, width);
    height = std::max(0, height);
    GraphicsLimits::CheckPictureSize(width, height);
    const int bpp = BitsOf(format);
    // Rows are rounded up to whole 32-bit words, as BMP files need. Five pixels of 24 bits are 120
    // bits, (120 + 31) / 32 = 4 words, so 16 bytes of which 15 hold pixels.
    const std::int64_t stride = ((std::int64_t(width) * bpp + 31) / 32) * 4;
    if (stride * height > gMemoryCap * 2) throw EOutOfMemory();
    std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> bits;
    try {
        bits.resize(std::size_t(stride * height));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    // The resize left the bytes uninitialised, so each branch from here on has to fill the whole
    // buffer.
    if (!white) {
        std::fill(bits.begin(), bits.end(), std::uint8_t(0));
    } else if (!bits.empty()) {
        if (IsIndexed(format)) {
            // White is looked up in the bitmap's own palette when it has one, since index and
            // colour are tied together there. In the default 4-bit ramp it is index 15, and both
            // nibbles together make 0xFF.
            const QList<QRgb> pal = FPalette.isEmpty() ? DefaultPalette(format) : FPalette;
            const int idx = NearestIndex(pal, qRgb(255, 255, 255));
            std::uint8_t fill = 0;
            if (format == pf8bit)
                fill = std::uint8_t(idx);
            else if (format == pf4bit)
                fill = std::uint8_t((idx << 4) | idx);
            else
                fill = idx ? 0xFF : 0x00;
            std::fill(bits.begin(), bits.end(), fill);
        } else if (format == pf15bit) {
            for (std::size_t i = 0; i + 1 < bits.size(); i += 2) {
                // White in 15 bits is 0x7FFF, low byte first, with the unused top bit left clear.
                bits[i] = 0xFF;
                bits[i + 1] = 0x7F;
            }
        } else if (format == pf32bit || format == pfDevice || format == pfCustom) {
            for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
                bits[i] = bits[i + 1] = bits[i + 2] = 0xFF;
                bits[i + 3] = 0;
            }
        } else {
            // For 16 and 24 bits white has every bit set, so a plain byte fill is enough.
            std::fill(bits.begin(), bits.end(), 0xFF);
        }
    }
    FBits = std::move(bits);
    FWidth = width;
    FHeight = height;
    FFormat = format;
    FStride = int(stride);
    // An existing palette is kept, even if its length does not suit the new format. The readers
    // pad or cut it where they need to.
    if (IsIndexed(format) && FPalette.isEmpty()) FPalette = DefaultPalette(format);
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == FWidth && height == FHeight && !FBits.empty()) return;
    ReleaseCanvas();
    // A full copy, because Allocate discards the old pixels. Both buffers exist for the duration
    // of the call.
    TBitmap old(*this);
    Allocate(width, height, FFormat, true);
    // FHeight is already the new height here. Rows are stored top-down, so shrinking drops the
    // bottom ones and growing adds white ones below.
    const int rows = std::min(FHeight, old.FHeight);
    const int bytes =
        std::min(old.FStride, int((std::int64_t(std::min(FWidth, old.FWidth)) * BitsOf(FFormat) + 7) / 8));
    if (bytes <= 0) return;
    for (int y = 0; y < rows; ++y) std::memcpy(Row(y), old.Row(y), std::size_t(bytes));
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == FFormat) return;
    ReleaseCanvas();
    // Without pixels there is nothing to convert, and ToQImage would return a null image, so
    // format and palette are set directly.
    if (FWidth == 0 || FHeight == 0) {
        FFormat = format;
        if (IsIndexed(format) && FPalette.isEmpty()) FPalette = DefaultPalette(format);
        Allocate(FWidth, FHeight, format, true);
        return;
    }
    // ToQImage returns a copy with its own pixels, which it must, because FromQImage frees FBits
    // before it reads the source rows.
    const QImage src = ToQImage();
    FromQImage(src, format);
}

std::uint8_t* TBitmap::ScanLine(int y) {
    // Ending the painter makes earlier drawing visible in the row. The returned pointer becomes
    // invalid when the pixels are reallocated, and on an indexed bitmap, bytes written through it
    // while a painter is open are overwritten when that painter ends.
    ReleaseCanvas();
    if (y < 0 || y >= FHeight) throw Exception(QStringLiteral("Bereichsüberschreitung bei Zeilenindex"));
    return Row(y);
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
    ReleaseCanvasConst();
    if (y < 0 || y >= FHeight) throw Exception(QStringLiteral("Bereichsüberschreitung bei Zeilenindex"));
    return Row(y);
}

void TBitmap::SetPalette(const QList<QRgb>& palette) {
    // Painting still pending is matched against the old palette before it goes. The stored indices
    // are not remapped, so the picture changes colour with the new table.
    ReleaseCanvas();
    FPalette = palette;
}

TCanvas& TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
    if (FBits.empty() && (FWidth > 0 && FHeight > 0)) Allocate(FWidth, FHeight, FFormat, true);
    return *FCanvas;
}

QImage TBitmap::View() {
    const QImage::Format f = ViewFormat(FFormat);
    if (f == QImage::Format_Invalid || FWidth == 0 || FHeight == 0) return QImage();
    // Wraps the bytes without copying or owning them. Painting on the image writes into the
    // bitmap, and the image must not be used after FBits is reallocated.
    QImage img(FBits.data(), FWidth, FHeight, FStride, f);
    SetDpi(img);
    return img;
}

QImage TBitmap::ToQImage() const {
    ReleaseCanvasConst();
    if (FWidth == 0 || FHeight == 0) return QImage();
    QImage out;
    switch (FFormat) {
    case pf1bit: {
        // The wrapper refers to FBits, so copy() is what makes the result independent of the
        // bitmap. The 8-bit and true-colour cases do the same.
        out = QImage(FBits.data(), FWidth, FHeight, FStride, QImage::Format_Mono).copy();
        QList<QRgb> pal = FPalette;
        while (pal.size() < 2) pal << qRgb(255, 255, 255);
        pal.resize(2);
        out.setColorTable(pal);
        break;
    }
    case pf4bit: {
        out = QImage(FWidth, FHeight, QImage::Format_Indexed8);
        for (int y = 0; y < FHeight; ++y) {
            const std::uint8_t* s = Row(y);
            std::uint8_t* d = out.scanLine(y);
            // Unpacks two pixels from each byte, high nibble first: 0xA3 becomes the indices 10
            // and 3.
            for (int x = 0; x < FWidth; ++x) d[x] = (x % 2 == 0) ? (s[x / 2] >> 4) : (s[x / 2] & 0x0F);
        }
        out.setColorTable(Padded256(FPalette));
        break;
    }
    case pf8bit:
        out = QImage(FBits.data(), FWidth, FHeight, FStride, QImage::Format_Indexed8).copy();
        out.setColorTable(Padded256(FPalette));
        break;
    default: out = QImage(FBits.data(), FWidth, FHeight, FStride, ViewFormat(FFormat)).copy(); break;
    }
    SetDpi(out);
    return out;
}

void TBitmap::FromQImage(const QImage& image, TPixelFormat format) {
    ReleaseCanvas();
    if (format == pfCustom || format == pfDevice) {
        switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: format = pf1bit; break;
        case QImage::Format_Indexed8: format = pf8bit; break;
        case QImage::Format_RGB555: format = pf15bit; break;
        case QImage::Format_RGB16: format = pf16bit; break;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888: format = pf24bit; break;
        default: format = pf32bit; break;
        }
    }
    const int w = image.width(), h = image.height();
    QList<QRgb> pal;
    QImage src;
    if (format == pf1bit) {
        src = image.convertToFormat(QImage::Format_Mono);
        pal = src.colorTable();
    } else if (format == pf4bit || format == pf8bit) {
        const int maxColors = format == pf4bit ? 16 : 256;
        // An indexed image whose colours fit is taken over with its indices and table unchanged,
        // so no colour is matched again. Images with more colours go through the conversion below.
        if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= maxColors) {
            src = image;
            pal = image.colorTable();
        } else {
            // The palette the bitmap already has is preferred if its length fits the format, so a
            // palette set before the conversion decides the colours. Otherwise the default table
            // is used.
            pal = FPalette.size() >= 2 && FPalette.size() <= maxColors ? FPalette : DefaultPalette(format);
            src = image.convertToFormat(QImage::Format_Indexed8, pal, Qt::ThresholdDither | Qt::AvoidDither);
            pal = src.colorTable();
        }
    } else if (format == pf32bit && image.hasAlphaChannel()) {
        // ARGB32 has the byte layout of RGB32 with alpha in the fourth byte, so the rows can be
        // copied as they are and the alpha is kept.
        src = image.convertToFormat(QImage::Format_ARGB32);
    } else {
        src = image.convertToFormat(ViewFormat(format));
    }
    // Has to precede Allocate, which would otherwise put the default table into an empty palette.
    if (!pal.isEmpty()) FPalette = pal;
    Allocate(w, h, format, false);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = Row(y);
        const std::uint8_t* s = src.constScanLine(y);
        if (format == pf4bit) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t v = std::uint8_t(s[x] & 0x0F);
                // The even pixel assigns the whole byte and thereby clears the low nibble, then
                // the odd one adds its value: indices 10 and 3 give 0xA0, then 0xA3.
                d[x / 2] = (x % 2 == 0) ? std::uint8_t(v << 4) : std::uint8_t(d[x / 2] | v);
            }
        } else {
            // A source image may have another row length than ours, so the shorter one bounds the
            // copy and neither row is overrun.
            std::memcpy(d, s, std::size_t(std::min<qsizetype>(FStride, src.bytesPerLine())));
        }
    }
    if (IsIndexed(format) && FPalette.isEmpty()) FPalette = DefaultPalette(format);
}

void TBitmap::Draw(TCanvas& canvas, const QRect& rect) {
    if (FWidth == 0 || FHeight == 0) return;
    ReleaseCanvas();
    // The view avoids a copy for the true-colour formats. It is null for indexed ones, which are
    // drawn from a converted image.
    QImage img = View();
    if (img.isNull()) img = ToQImage();
    canvas.DrawImage(rect, img, img.rect());
}

void TBitmap::Assign(const TGraphic& source) {
    if (&source == this) return;
    if (const auto* bmp = dynamic_cast<const TBitmap*>(&source)) {
        TBitmap::operator=(*bmp);
        return;
    }
    // Any other picture is drawn at its own size onto a white 24-bit bitmap.
    ReleaseCanvas();
    FPalette.clear();
    Allocate(source.Width(), source.Height(), pf24bit, true);
    Transparent = false;
    // Draw is not const in TGraphic, hence the cast. An empty source skips the drawing and leaves
    // a plain 24-bit bitmap without content.
    if (!source.Empty()) const_cast<TGraphic&>(source).Draw(Canvas(), QRect(0, 0, FWidth, FHeight));
    ReleaseCanvas();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const { return std::make_unique<TBitmap>(*this); }

void TBitmap::LoadFromStream(QIODevice& stream) {
    const qint64 size = stream.size() - stream.pos();
    if (size > gMemoryCap * 2) throw EOutOfMemory();
    const QByteArray data = stream.readAll();
    // 26 bytes are the 14-byte file header plus the smallest info header of 12. The fields are
    // read here as well because the image that Qt delivers does not tell the depth the file was
    // stored with.
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic(InvalidBitmapText());
    const quint32 headerSize = LittleEndian::Uint32(data, 14);
    int bitCount = 0;
    quint32 compression = 0;
    quint32 greenMask = 0;
    if (headerSize == 12) {
        // The 12-byte header has 16-bit width and height, so its bit count sits at 24 and not at
        // 28 as in the longer ones.
        bitCount = LittleEndian::Uint16(data, 24);
    } else if (headerSize >= 40 && data.size() >= 34) {
        bitCount = LittleEndian::Uint16(data, 28);
        compression = LittleEndian::Uint32(data, 30);
        // The red, green and blue masks follow the 40-byte header, so green is the second of them,
        // at offset 58.
        if (compression == 3 && data.size() >= 14 + 40 + 8) greenMask = LittleEndian::Uint32(data, 14 + 40 + 4);
        if (compression == 3 && headerSize >= 56 && data.size() >= 14 + 44)
            greenMask = LittleEndian::Uint32(data, 14 + 44);
    } else {
        throw EInvalidGraphic(InvalidBitmapText());
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    const QSize dim = reader.size();
    // The size comes from the header, so an oversized picture is refused before any pixels are
    // decoded.
    if (dim.isValid()) GraphicsLimits::CheckPictureSize(dim.width(), dim.height());
    // Given in MiB and valid for the whole process, not just for this reader. The factor 4/3
    // allows for 32-bit decoding: a cap of 512 MiB gives 682. The minimum of 1 matters because Qt
    // takes 0 as no limit.
    QImageReader::setAllocationLimit(int(std::max<std::int64_t>(1, gMemoryCap * 4 / 3 / (1024 * 1024))));
    QImage image;
    if (!reader.read(&image) || image.isNull()) throw EInvalidGraphic(InvalidBitmapText());
    TPixelFormat fmt = pf24bit;
    switch (bitCount) {
    case 1: fmt = pf1bit; break;
    case 4: fmt = pf4bit; break;
    case 8: fmt = pf8bit; break;
    // A green mask of 0x07E0 has six bits, the mark of 5-6-5 pixels. Files without masks, or with
    // another green mask, become 15-bit.
    case 16: fmt = (compression == 3 && greenMask == 0x07E0) ? pf16bit : pf15bit; break;
    case 32: fmt = pf32bit; break;
    default: fmt = pf24bit; break;
    }
    if ((fmt == pf4bit || fmt == pf8bit || fmt == pf1bit) && image.format() != QImage::Format_Indexed8 &&
        image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB)
        fmt = pf24bit;  // an indexed file Qt delivered as true colour (RLE with deltas)
    // Cleared so that FromQImage takes the colours from the file or the default table and not from
    // the picture held before.
    FPalette.clear();
    FromQImage(image, fmt);
}

void TBitmap::SaveToStream(QIODevice& stream) {
    ReleaseCanvas();
    const int bpp = BitsOf(FFormat);
    // The full table is written for the format, 2, 16 or 256 entries, whatever the length of
    // FPalette. Missing entries are filled with black below.
    const int paletteEntries = IsIndexed(FFormat) ? (1 << bpp) : 0;
    // A 16-bit BMP without masks is read as 5-5-5, which suits pf15bit. The 5-6-5 layout must be
    // spelled out by three masks, 12 more bytes.
    const bool bitfields = FFormat == pf16bit;
    const quint32 infoSize = 40;
    const quint32 extra = bitfields ? 12 : 0;
    // Where the pixels begin: 54 for 24 bits, 54 + 12 = 66 for pf16bit and 54 + 256 * 4 = 1078 for
    // 8 bits.
    const quint32 offBits = 14 + infoSize + extra + quint32(paletteEntries) * 4;
    const quint32 imageSize = quint32(FStride) * quint32(FHeight);
    QByteArray out;
    out.reserve(int(offBits + imageSize));
    auto put16 = [&](quint32 v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](quint32 v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.append("BM", 2);
    put32(offBits + imageSize);
    put32(0);
    put32(offBits);
    put32(infoSize);
    put32(quint32(FWidth));
    put32(quint32(FHeight));
    put16(1);
    put16(quint32(bpp));
    put32(bitfields ? 3 : 0);
    put32(imageSize);
    put32(DotsPerMeter96);
    put32(DotsPerMeter96);
    put32(quint32(paletteEntries));
    put32(0);
    if (bitfields) {
        put32(0xF800);
        put32(0x07E0);
        put32(0x001F);
    }
    for (int i = 0; i < paletteEntries; ++i) {
        const QRgb c = i < FPalette.size() ? FPalette[i] : qRgb(0, 0, 0);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    // A positive height in the header means that the bottom row comes first, so the top-down rows
    // are written in reverse. They already carry the padding BMP requires and go out at full
    // stride.
    for (int y = FHeight - 1; y >= 0; --y) out.append(reinterpret_cast<const char*>(Row(y)), FStride);
    if (stream.write(out) != out.size()) throw EInOutError(EIO, QStringLiteral("Fehler beim Schreiben der Bitmap."));
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

TBitmap& TPicture::Bitmap() {
    auto* bmp = dynamic_cast<TBitmap*>(FGraphic.get());
    if (!bmp) {
        auto fresh = std::make_unique<TBitmap>();
        bmp = fresh.get();
        // Destroys the graphic held before, so pointers obtained from Graphic() become invalid
        // when it was of another class.
        FGraphic = std::move(fresh);
    }
    return *bmp;
}

void TPicture::LoadFromFile(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const FileFormat* format = FindFormat(ext);
    if (!format) throw EInvalidGraphic(UnknownExtensionMessage(ext));
    std::unique_ptr<TGraphic> graphic = format->Create();
    graphic->LoadFromFile(fileName);
    // Reached after a successful load. An exception above destroys the new object and leaves
    // FGraphic alone.
    FGraphic = std::move(graphic);
}

void TPicture::SaveToFile(const QString& fileName) {
    // Writes nothing when the picture is empty. The graphic's own class decides the file format,
    // and the extension of the name is not consulted.
    if (FGraphic) FGraphic->SaveToFile(fileName);
}

// The clone is complete before the old graphic is released, so assigning a picture to itself
// works.
void TPicture::Assign(const TPicture& source) { FGraphic = source.FGraphic ? source.FGraphic->Clone() : nullptr; }

void TPicture::RegisterFileFormat(const QString& extension, const QString& description, const QString& className,
                                  Factory create) {
    auto& reg = Registry();
    const QString ext = extension.toLower();
    // Registering an extension again replaces its entry, so there is one entry for each extension.
    // The new one goes to the end, which also moves it in the dialog filters.
    reg.erase(std::remove_if(reg.begin(), reg.end(), [&](const FileFormat& f) { return f.Extension == ext; }),
              reg.end());
    reg.push_back(FileFormat{ext, description, className, std::move(create)});
}

void TPicture::UnregisterGraphicClass(const QString& className) {
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(), [&](const FileFormat& f) { return f.ClassName == className; }),
              reg.end());
}

// The pointer leads into the registry's vector. Registering or unregistering a format can
// invalidate it, so it should be used at once and not stored.
const TPicture::FileFormat* TPicture::FindFormat(const QString& extension) {
    if (extension.isEmpty()) return nullptr;
    const QString ext = extension.toLower();
    for (const FileFormat& f : Registry())
        if (f.Extension == ext) return &f;
    return nullptr;
}

const std::vector<TPicture::FileFormat>& TPicture::FileFormats() { return Registry(); }

QStringList TPicture::FileDialogFilters() {
    QStringList all;
    QStringList filters;
    for (const FileFormat& f : Registry()) {
        all << QStringLiteral("*.") + f.Extension;
        filters << QStringLiteral("%1 (*.%2)").arg(f.Description, f.Extension);
    }
    // Put in front once the patterns of the formats are collected. With just bmp registered the
    // list is Alle (*.bmp), then Bitmaps (*.bmp). An empty registry gives an empty list.
    if (!all.isEmpty()) filters.prepend(QStringLiteral("Alle (%1)").arg(all.join(QLatin1Char(' '))));
    return filters;
}

void RegisterPlatformGraphics() {
    TPicture::RegisterFileFormat(QStringLiteral("bmp"), QStringLiteral("Bitmaps"), QStringLiteral("TBitmap"),
                                 [] { return std::make_unique<TBitmap>(); });
    RegisterPlatformPictureClasses();
}
