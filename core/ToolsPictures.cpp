// Loading pictures into 24-bit smooth bitmaps, with error pictures.
#include "core/Tools.h"

#include "core/Setup.h"
#include "pictures/PCXImage.h"
#include "pictures/PngImage.h"
#include "pictures/SmoothBmp.h"
#include "pictures/TGAImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Image.h"

#include <QFontMetrics>

#include <cstring>

// The player links its picture libraries from the system: no library of ours goes along.
const char* const PlayerFiles[2] = {"LumivexPlayer", "Lumivex.jpg"};
const QString ThumbnailPrefix = QStringLiteral("tpic");
const QString PicturePagePrefix = QStringLiteral("p");
const QString WallpaperFileName = QStringLiteral("Lumivex - Hintergrundbild.bmp");

// JPEGPreviewDivisor gets these as the least size a reduced JPEG must still have. While both are
// 0, the first divisor it tries fits, so a preview is decoded at an eighth.
int JPEGPreviewWidth = 0;
int JPEGPreviewHeight = 0;
// The size the loaded graphic reported before any JPEG scaling. LoadAndConvert sets it before
// testing for an empty picture, so a load that fails there has already changed it.
int LoadedPictureWidth = 0;
int LoadedPictureHeight = 0;

namespace {

// Names the classes that LoadAndConvert redraws into a TSmoothBitmap. The match is exact, and a
// class missing here keeps the form it was loaded in.
bool IsRedrawnClass(const char* name) {
    // JPEG pictures are decoded straight into a smooth bitmap before this.
    for (const char* c : {"TIcon", "TPngGraphic", "TPCXImage", "TTGAImage"})
        if (std::strcmp(name, c) == 0) return true;
    return false;
}

// Failures leave as exceptions, which LoadPicture turns into codes. The picture may by then hold
// the rejected graphic, so a caller has to replace it, as LoadPictureIntoImage does.
void LoadAndConvert(const QString& path, TPicture& picture, bool jpegPreview) {
    picture.LoadFromFile(path);
    TGraphic* graphic = picture.Graphic();
    if (!graphic) throw EInvalidGraphic(QStringLiteral("Ungültiges Bild"));
    LoadedPictureWidth = graphic->Width();
    LoadedPictureHeight = graphic->Height();

    if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic)) {
        int divisor = 1;
        if (SpeedUpJPEGPreview && jpegPreview)
            divisor = JPEGPreviewDivisor(jpeg->Width(), jpeg->Height(), JPEGPreviewWidth, JPEGPreviewHeight);
        // The scale has to be set before DecodeInto, which decodes at the reduced size.
        jpeg->SetScale(divisor == 8 ? jsEighth : divisor == 4 ? jsQuarter : divisor == 2 ? jsHalf : jsFullSize);
        if (jpeg->Empty()) throw EInvalidGraphic(QStringLiteral("Ungültiges Bild"));
        // Decoded straight into the smooth bitmap's rows; the cap is checked
        // at the decoded size before anything is allocated.
        auto bmp = std::make_unique<TSmoothBitmap>();
        jpeg->DecodeInto(*bmp);
        bmp->Smooth = SmoothScale;
        // The picture now holds bmp instead of the JPEG, so neither graphic nor jpeg may be used
        // from here on.
        picture.SetGraphic(std::move(bmp));
        return;
    }
    if (graphic->Empty()) throw EInvalidGraphic(QStringLiteral("Ungültiges Bild"));

    if (IsRedrawnClass(graphic->ClassName())) {
        const int w = graphic->Width(), h = graphic->Height();
        // Too large for the cap is lack of memory before anything is allocated.
        GraphicsLimits::CheckPictureSize(w, h);
        // Only this allocation may fail without ending the load, because the loaded graphic can
        // still be shown. CheckPictureSize stands outside the try, so its exception reaches
        // LoadPicture.
        std::unique_ptr<TSmoothBitmap> bmp;
        try {
            bmp = std::make_unique<TSmoothBitmap>();
            bmp->SetPixelFormat(pf24bit);
            bmp->SetSize(w, h);
        } catch (const EOutOfMemory&) {
            bmp.reset();  // the picture keeps the form it was loaded in
        } catch (const std::bad_alloc&) {
            bmp.reset();
        }
        if (bmp) {
            graphic->Draw(bmp->Canvas(), QRect(0, 0, w, h));
            bmp->Canvas().Release();
            picture.SetGraphic(std::move(bmp));
            // The old pointer belongs to the graphic just replaced; the cast below needs the new
            // one.
            graphic = picture.Graphic();
        }
    }
    // Reached by redrawn pictures and by files that were loaded as a TSmoothBitmap from the start.
    if (auto* smooth = dynamic_cast<TSmoothBitmap*>(graphic)) {
        smooth->Smooth = SmoothScale;
        smooth->SetPixelFormat(pf24bit);
    }
}

}  // namespace

int JPEGPreviewDivisor(int width, int height, int previewWidth, int previewHeight) {
    // Tries the strongest reduction first and takes one only if both sides still cover the
    // preview. For 1000 x 3000 and a preview of 400 x 300, 8 gives width 125 and 4 gives 250, both
    // too narrow; 2 gives 500 x 1500 and is returned.
    for (int d : {8, 4, 2})
        if (width / d >= previewWidth && height / d >= previewHeight) return d;
    return 1;
}

// Turns the three expected exceptions into codes; others pass through to the caller.
int LoadPicture(const QString& storedName, const QString& referenceFile, TPicture& picture, bool jpegPreview) {
    const QString path = LocateFile(storedName, referenceFile);
    try {
        LoadAndConvert(path, picture, jpegPreview);
    } catch (const EInvalidGraphic&) {
        return lpInvalid;
    } catch (const EOutOfMemory&) {
        return lpOutOfMemory;
    } catch (const std::bad_alloc&) {
        return lpOutOfMemory;
    }
    return lpOK;
}

void DrawErrorPicture(TPicture& picture, int width, int height, int code) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(std::max(0, width), std::max(0, height));
    TCanvas& c = bmp->Canvas();
    c.BrushColor = clWhite;
    c.BrushStyle = bsSolid;
    c.FillRect(QRect(0, 0, width, height));
    c.PenColor = clBlack;
    c.PenWidth = 3;
    c.MoveTo(0, 0);
    c.LineTo(width - 1, height - 1);
    c.MoveTo(width - 1, 0);
    c.LineTo(0, height - 1);
    QString line1 = QStringLiteral("Bild kann nicht"), line2 = QStringLiteral("geladen werden!");
    // Codes 0 and 2 have texts of their own; other codes keep the general one.
    if (code == 0) {
        line1 = QStringLiteral("Alles");
        line2 = QStringLiteral("OK");
    } else if (code == 2) {
        line1 = QStringLiteral("Bild ist zu");
        line2 = QStringLiteral("groß.");
    }
    c.Font = DefaultFormFont();
    c.FontColor = ColorToRGB(clWindowText);
    // Rounds towards minus infinity, where plain division rounds towards zero: -3 by 2 gives -2,
    // not -1.
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int t1w = c.TextWidth(line1), t1h = c.TextHeight(line1);
    const int t2w = c.TextWidth(line2), t2h = c.TextHeight(line2);
    // The two lines stand around the middle. With height 100 and text height 15, the first starts
    // at 50 - (15 + 7) = 28 and the second at 50 + 7 = 57.
    c.TextOut(floorDiv(width, 2) - floorDiv(t1w, 2), floorDiv(height, 2) - (t1h + floorDiv(t1h, 2)), line1);
    c.TextOut(floorDiv(width, 2) - floorDiv(t2w, 2), floorDiv(height, 2) + floorDiv(t2h, 2), line2);
    c.Release();
    picture.SetGraphic(std::move(bmp));
}

// On failure the image shows the error picture at its own size, and the result is false.
// PictureChanged runs in both cases because the picture was replaced either way.
bool LoadPictureIntoImage(const QString& storedName, const QString& referenceFile, TImage& image) {
    const int code = LoadPicture(storedName, referenceFile, image.Picture());
    if (code != lpOK) DrawErrorPicture(image.Picture(), image.width(), image.height(), code);
    image.PictureChanged();
    return code == lpOK;
}

// The result is a new bitmap owned by the caller and never null; a picture without a graphic gives
// one whose size was not set.
std::unique_ptr<TBitmap> PictureToBitmap(const TPicture& picture) {
    TGraphic* graphic = picture.Graphic();
    if (auto* bmp = dynamic_cast<TBitmap*>(graphic)) return std::make_unique<TBitmap>(*bmp);
    auto out = std::make_unique<TBitmap>();
    out->SetPixelFormat(pf24bit);
    if (graphic) {
        out->SetSize(graphic->Width(), graphic->Height());
        graphic->Draw(out->Canvas(), QRect(0, 0, graphic->Width(), graphic->Height()));
        out->Canvas().Release();
    }
    return out;
}

QSize ZoomedSize(int PW, int PH, int W, int H) {
    using Extended = long double;
    // Fits the height first, then limits the width and derives the height from it. 400 x 300 into
    // 200 x 200 gives width 266, cut to 200, and height 150. The tests for 0 avoid a division by
    // zero.
    int w = PH != 0 ? int(Extended(PW) / Extended(PH) * Extended(H)) : 1;
    if (w > W) w = W;
    const int h = PW != 0 ? int(Extended(PH) / Extended(PW) * Extended(w)) : 1;
    return {w, h};
}

QString LfLineBreaks(QString text) {
    // The pairs must go first; otherwise the next step would turn each CR LF into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Has to run before the first LoadPicture, since it registers the picture classes; InitApplication
// calls it at the start.
void InitPictureLoading() {
    JPEGPreviewWidth = 0;
    JPEGPreviewHeight = 0;
    RegisterPlatformGraphics();
    RegisterPngGraphic();
    RegisterTGAImage();
    RegisterSmoothBitmap();
    RegisterPCXImage();
}
