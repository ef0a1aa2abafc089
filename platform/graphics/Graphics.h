#pragma once
// The picture framework: device-independent bitmaps, canvases, graphic
// classes and the registry of picture classes by file extension.
#include "platform/graphics/Colors.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;
class QPainter;
class TBitmap;
class TGraphic;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

enum TBrushStyle { bsSolid, bsClear };

// Linux does not fail an allocation, it kills the process: pictures whose
// 24-bit form would exceed this cap are refused as lack of memory first.
namespace GraphicsLimits {
constexpr std::int64_t DefaultMemoryCap = 512LL * 1024 * 1024;
std::int64_t MemoryCap();
void SetMemoryCap(std::int64_t bytes);  // tests lower it
// Whether a width × height picture of bytesPerPixel bytes a pixel stays within
// the cap (false also for negative or absurd sizes). The cap is defined for
// the 24-bit form, hence the default.
bool PictureFits(std::int64_t width, std::int64_t height, int bytesPerPixel = 3);
// Raises EOutOfMemory when it does not.
void CheckPictureSize(std::int64_t width, std::int64_t height, int bytesPerPixel = 3);
// Keeps freed picture memory in the heap for the next picture instead of
// returning it to the system: a show loads picture after picture of similar
// size, and fresh pages from the kernel cost more than decoding. Called once
// at program start.
void KeepFreedPictureMemory();
}  // namespace GraphicsLimits

// Drawing surface. A canvas either belongs to a bitmap (and paints into its
// pixels), wraps a QImage, or wraps the painter of a widget's paint event.
// State (brush, pen, font) is kept here and applied per operation.
class TCanvas {
public:
    explicit TCanvas(TBitmap* owner);
    explicit TCanvas(QImage* image);
    // A canvas over a painter of another device. Reading its pixels back
    // (Snapshot) needs a reader unless the device is an image; the ui layer
    // passes one for widgets.
    using DeviceReader = std::function<QImage(const QRect&)>;
    TCanvas(QPainter* painter, QSize size, DeviceReader reader = {});
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    TColor PenColor = clBlack;
    int PenWidth = 1;
    QFont Font;
    TColor FontColor = clBlack;
    // Draws every colour and picture as its grey (a printer set to grey).
    bool Greyscale = false;

    QSize Size() const;

    void FillRect(const QRect& rect);   // brush, no outline
    void Rectangle(const QRect& rect);  // pen outline, brush inside
    void MoveTo(int x, int y);
    void LineTo(int x, int y);                        // excludes the end point, as GDI does
    void TextOut(int x, int y, const QString& text);  // brush behind unless bsClear
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Draws text into rect with Qt alignment/word-wrap flags; returns the used
    // height. With calcOnly, nothing is drawn.
    int DrawText(const QRect& rect, const QString& text, int qtFlags, bool calcOnly = false);

    void Draw(int x, int y, TGraphic& graphic);
    void StretchDraw(const QRect& rect, TGraphic& graphic);
    // Plain copies of pixels; a target larger than the source is stretched
    // nearest-neighbour.
    void DrawImage(const QRect& target, const QImage& image, const QRect& source);
    void DrawImage(int x, int y, const QImage& image);
    void CopyRect(const QRect& target, TCanvas& source, const QRect& sourceRect);

    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // The painter for this canvas, begun on demand. A bitmap canvas ends it
    // before its pixels are touched directly (ScanLine, size changes).
    QPainter& Painter();
    void Release();

    // A snapshot of the canvas's pixels (for CopyRect and read-back).
    QImage Snapshot(const QRect& rect);

private:
    QColor Shade(TColor color) const;
    void ApplyPen(QPainter& p) const;
    TBitmap* FOwner = nullptr;
    QImage* FImage = nullptr;
    QPainter* FExternal = nullptr;
    QSize FExternalSize;
    DeviceReader FExternalReader;
    std::unique_ptr<QPainter> FPainter;
    QImage FTarget;  // view or temporary that FPainter paints on
    QPoint FPenPos;
};

// Abstract picture class.
class TGraphic {
public:
    virtual ~TGraphic();
    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // Draws the picture into rect (right/bottom exclusive: rect.width() pixels).
    virtual void Draw(TCanvas& canvas, const QRect& rect) = 0;
    // Opens the file read-only and calls LoadFromStream; failures of the file
    // raise EInOutError, a file that is not of this class EInvalidGraphic.
    virtual void LoadFromFile(const QString& fileName);
    virtual void LoadFromStream(QIODevice& stream) = 0;
    // Writes through the atomic writer, so a failed save keeps the old file.
    virtual void SaveToFile(const QString& fileName);
    virtual void SaveToStream(QIODevice& stream) = 0;
    // Default: raises EConvertError unless source is of the same class.
    virtual void Assign(const TGraphic& source);
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    bool Transparent = false;
};

// Pixel storage that is not zeroed on allocation: Allocate fills it once,
// white or black, instead of twice.
template <typename T>
struct TUninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUninitialisedAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap() override;

    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int width) { SetSize(width, FHeight); }
    void SetHeight(int height) { SetSize(FWidth, height); }
    // Keeps the overlapping pixels; new area is white. Raises EOutOfMemory
    // beyond the memory cap.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FFormat; }
    // Converts the pixels to the new format (through the colour table for
    // indexed formats; to indexed formats by nearest palette entry).
    void SetPixelFormat(TPixelFormat format);
    int BitsPerPixel() const;
    int BytesPerScanLine() const { return FStride; }
    // Top-down rows, DIB byte order (24 bit: B, G, R; 32 bit: B, G, R, 0;
    // 1 bit: MSB leftmost; 4 bit: high nibble leftmost).
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;

    // Colour table; indexed formats draw through it. A new indexed bitmap gets
    // the system's default table (black/white for 1 bit, a grey ramp else).
    const QList<QRgb>& Palette() const { return FPalette; }
    void SetPalette(const QList<QRgb>& palette);

    TCanvas& Canvas();

    void Draw(TCanvas& canvas, const QRect& rect) override;  // nearest-neighbour
    void LoadFromStream(QIODevice& stream) override;         // BMP
    void SaveToStream(QIODevice& stream) override;           // BMP
    void Assign(const TGraphic& source) override;
    std::unique_ptr<TGraphic> Clone() const override;

    // The pixels as a QImage in the nearest Qt format (a copy).
    QImage ToQImage() const;
    // A QImage over the bitmap's own pixels for formats Qt paints on
    // (15, 16, 24, 32 bit); null for others. Valid until the next resize.
    QImage View();
    // Replaces pixels and format from a Qt image. With pfCustom (or pfDevice)
    // the format follows the image (mono → pf1bit, indexed → pf8bit, others
    // their depth, alpha kept in the fourth byte of pf32bit); any other
    // format converts the image into it.
    void FromQImage(const QImage& image, TPixelFormat format = pfCustom);

protected:
    void ReleaseCanvas();
    void ReleaseCanvasConst() const;

private:
    friend class TCanvas;
    void Allocate(int width, int height, TPixelFormat format, bool white);
    // Row y of the pixels, unchecked; the canvas is left as it is.
    std::uint8_t* Row(int y) { return FBits.data() + std::ptrdiff_t(y) * FStride; }
    const std::uint8_t* Row(int y) const { return FBits.data() + std::ptrdiff_t(y) * FStride; }
    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FFormat = pfDevice;
    int FStride = 0;
    std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> FBits;
    QList<QRgb> FPalette;
    std::unique_ptr<TCanvas> FCanvas;
};

// Holds one graphic of whatever class its file asked for.
class TPicture {
public:
    using Factory = std::function<std::unique_ptr<TGraphic>()>;
    struct FileFormat {
        QString Extension;  // lower case, no dot
        QString Description;
        QString ClassName;
        Factory Create;
    };

    TPicture();
    ~TPicture();
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { FGraphic = std::move(graphic); }
    std::unique_ptr<TGraphic> TakeGraphic() { return std::move(FGraphic); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }
    // The graphic as a bitmap; any other graphic is replaced by an empty one.
    TBitmap& Bitmap();
    // Creates the class registered for the file's extension (case-insensitive)
    // and loads the file into it; an unknown or missing extension raises
    // EInvalidGraphic. On failure the previous graphic stays.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);
    void Assign(const TPicture& source);

    static void RegisterFileFormat(const QString& extension, const QString& description, const QString& className,
                                   Factory create);
    // Removes every registration of the class.
    static void UnregisterGraphicClass(const QString& className);
    static const FileFormat* FindFormat(const QString& extension);
    static const std::vector<FileFormat>& FileFormats();
    // "Description (*.ext)|*.ext|..." for the file dialogs, Qt style filters.
    static QStringList FileDialogFilters();

private:
    std::unique_ptr<TGraphic> FGraphic;
};

// Registers the layer's own picture classes (bitmap, JPEG, icon, metafile).
// Called once from each program's start-up, never from static initialisers.
void RegisterPlatformGraphics();

// The forms' default font (8-point sans serif, the metric twin of the one the
// forms were designed with); canvases start with it.
QFont DefaultFormFont();

// The text of the invalid-graphic error for a file name or extension.
QString UnknownExtensionMessage(const QString& extension);
