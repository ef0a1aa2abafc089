// Publishing one picture: its thumbnail, the full-size copy or JPEG, and
// the links the pages use.
#include "publish/HtmlAssistentRun.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/system/Exceptions.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/ProgressBar.h"

// Gives the size of the picture and of the bitmap, which is larger by the shadow. Positive sizes
// are the outer box, so the shadow is taken off; zero keeps the picture's own size and the shadow
// is added outside; a negative size keeps the proportions. With -100 for both, a shadow of 4 and a
// picture of 1600 × 1200, x is 96, w would be about 128 and is cut to 96, h becomes 72, and the
// bitmap is 100 × 76.
TJPEGTargetSize ComputeJPEGTargetSize(int width, int height, int shadowWidth, int pictureWidth, int pictureHeight) {
    const int s = shadowWidth;
    TJPEGTargetSize t;
    t.W = width - s;
    t.H = height - s;
    if (height == 0) t.H = pictureHeight;
    if (width == 0) t.W = pictureWidth;
    if (width < 0 || height < 0) {
        // Only |width| sets the box, a square of side x.
        const long double x = std::abs(static_cast<long double>(width)) - s;
        const long double pw = pictureWidth, ph = pictureHeight;
        long double w = ph == 0 ? 1 : std::trunc(pw / ph * x);
        if (x < w) w = x;
        const long double h = pw == 0 ? 1 : std::trunc(ph / pw * w);
        // Clamped before the cast, since converting a floating value that does not fit an int is
        // undefined.
        t.W = static_cast<int>(std::clamp<long double>(w, -1e9L, 1e9L));
        t.H = static_cast<int>(std::clamp<long double>(h, -1e9L, 1e9L));
    }
    // At least one pixel of picture, whatever the shadow.
    t.W = std::max(t.W, 1);
    // A picture of 3000 × 10 in a box of 96 gives a height of 0.32, cut to 0 above and lifted to 1
    // here.
    t.H = std::max(t.H, 1);
    t.BitmapWidth = s > 0 ? t.W + s : t.W;
    t.BitmapHeight = s > 0 ? t.H + s : t.H;
    return t;
}

// Picks the strongest reduction that still leaves twice the target size in both directions, so the
// final scaling has pixels to spare. For a target of 96 × 72, a 1600 × 1200 picture comes to 200 ×
// 150 and gets 8; one of 1000 × 750 would come to 125 × 94 and gets 4, that is 250 × 188.
int ThumbnailJPEGDivisor(int pictureWidth, int pictureHeight, int w, int h) {
    for (const int d : {8, 4, 2}) {
        // The decoder rounds scaled sizes up.
        const long long sw = (static_cast<long long>(pictureWidth) + d - 1) / d;
        const long long sh = (static_cast<long long>(pictureHeight) + d - 1) / d;
        if (sw >= 2LL * w && sh >= 2LL * h) return d;
    }
    return 1;
}

// Paints an L of width s right of and below the w × h picture, straight into the rows, so the
// bitmap must have 24 bits per pixel and color must already be a plain RGB value. It is black next
// to the picture and runs outwards into color. The corner belongs to the right strip, so no pixel
// is painted twice.
void DrawShadow(TBitmap& bitmap, int w, int h, int s, TColor color) {
    if (s <= 0) return;
    const long double r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const long double S = s;
    const auto put = [&](int x, int y, long double d, long double t) {
        // d is the distance from the picture, t the share already faded into the colour; t = 1
        // gives the colour itself. For a channel of 200 and s = 4, d = 1 gives 50 without fading
        // and 25 + 100 = 125 with t = 0.5.
        const auto channel = [&](long double k) {
            return static_cast<std::uint8_t>(
                std::clamp<long double>(std::nearbyint(k * d / S * (1 - t) + k * t), 0, 255));
        };
        std::uint8_t* p = bitmap.ScanLine(y) + 3 * std::size_t(x);
        p[0] = channel(b);
        p[1] = channel(g);
        p[2] = channel(r);
    };
    const int width = bitmap.Width(), height = bitmap.Height();
    // Right strip, all rows: the upper end fades in, the corner fades out.
    for (int y = 0; y < std::min(h + s, height); ++y) {
        long double t = 0;
        if (y < s)
            t = 1 - static_cast<long double>(y) / S;
        else if (y >= h)
            t = static_cast<long double>(y - h) / S;
        for (int x = w; x < std::min(w + s, width); ++x) put(x, y, x - w, t);
    }
    // Bottom strip, under the picture: the left end fades in.
    for (int y = h; y < std::min(h + s, height); ++y)
        for (int x = 0; x < std::min(w, width); ++x) {
            const long double t = x < s ? 1 - static_cast<long double>(x) / S : 0;
            put(x, y, y - h, t);
        }
}

// --- Progress --------------------------------------------------------------------------

void TWebAlbumGenerator::SetFilePosition(qint64 position) {
    // FShownFilePercent holds the last whole percent. With a maximum of 200, positions 50 and 51
    // are both 25 percent: the second still moves the bar but handles no messages.
    TProgressBar* bar = FView.FileProgressBar();
    if (!bar) return;
    bar->SetPosition(position);
    // Messages are handled only when what the bar shows changes.
    const qint64 percent = bar->Max() > 0 ? bar->Position() * 100 / bar->Max() : 0;
    if (percent == FShownFilePercent) return;
    FShownFilePercent = percent;
    FView.ProcessMessages();
}

// Loading takes the first quarter of the file bar, SaveProgress the other three: with a maximum of
// 200, 40 percent loaded is position 20 and 40 percent saved is 110.
void TWebAlbumGenerator::LoadProgress(int percent) {
    const TProgressBar* bar = FView.FileProgressBar();
    if (!bar) return;
    const long double m = static_cast<long double>(bar->Max());
    SetFilePosition(static_cast<qint64>(std::nearbyint(m * (percent * 0.01L * 0.25L))));
}

void TWebAlbumGenerator::SaveProgress(int percent) {
    const TProgressBar* bar = FView.FileProgressBar();
    if (!bar) return;
    const long double m = static_cast<long double>(bar->Max());
    SetFilePosition(static_cast<qint64>(std::nearbyint(m * (percent * 0.01L * 0.75L) + m * 0.25L)));
}

// --- Conversion --------------------------------------------------------------------------

namespace {

// Goes by the extension, not the content; ConvertToJPEG therefore still tests the class of the
// loaded graphic.
bool IsJPEGFile(const QString& path) {
    const TPicture::FileFormat* format = TPicture::FindFormat(QFileInfo(path).suffix());
    return format && format->ClassName == QLatin1String("TJPEGImage");
}

// The picture in the target's rows: a plain copy when the sizes agree,
// else drawn stretched by the picture's own class.
void DrawInto(TGraphic& graphic, TBitmap& target, int w, int h) {
    auto* bitmap = dynamic_cast<TBitmap*>(&graphic);
    // The copy moves 3 × w bytes a row, so both sides need 24 bits per pixel; ConvertToJPEG sets
    // the target up that way.
    if (bitmap && bitmap->PixelFormat() == pf24bit && bitmap->Width() == w && bitmap->Height() == h) {
        for (int y = 0; y < h; ++y) std::memcpy(target.ScanLine(y), bitmap->ScanLine(y), 3 * std::size_t(w));
        return;
    }
    graphic.Draw(target.Canvas(), QRect(0, 0, w, h));
    target.Canvas().Release();
}

}  // namespace

// False means that the source could not be loaded or memory ran out, and targetFile was not
// written; errors from drawing or saving are not caught here and reach the caller. The sizes
// follow ComputeJPEGTargetSize. bgColor fills only behind a metafile, while the shadow fades into
// Preset.BGColor.
bool TWebAlbumGenerator::ConvertToJPEG(const QString& sourceFile, const QString& targetFile, int width, int height,
                                       int shadowWidth, const TJPEGCompression& compression, TColor bgColor) {
    auto picture = std::make_unique<TPicture>();
    TJPEGTargetSize size;
    try {
        const QString located = LocateFile(sourceFile, FDocumentFileName);
        if (IsJPEGFile(located)) {
            // Decoded at the smallest DCT scale that keeps enough pixels;
            // the size rule keeps the file's full size.
            picture->LoadFromFile(located);
            auto* jpeg = dynamic_cast<TJPEGImage*>(picture->Graphic());
            if (!jpeg || jpeg->Empty()) return false;
            // Size first, then the limit, then the divisor, which needs size.W and size.H; the
            // limit is thus checked before any pixels are decoded.
            size = ComputeJPEGTargetSize(width, height, shadowWidth, jpeg->ImageWidth(), jpeg->ImageHeight());
            GraphicsLimits::CheckPictureSize(size.BitmapWidth, size.BitmapHeight);
            const int divisor =
                DCTScaling ? ThumbnailJPEGDivisor(jpeg->ImageWidth(), jpeg->ImageHeight(), size.W, size.H) : 1;
            jpeg->SetScale(divisor == 8 ? jsEighth : divisor == 4 ? jsQuarter : divisor == 2 ? jsHalf : jsFullSize);
            jpeg->OnProgress = [this](TGraphic&, TProgressStage, int percent) { LoadProgress(percent); };
            auto decoded = std::make_unique<TSmoothBitmap>();
            jpeg->DecodeInto(*decoded);
            decoded->Smooth = SmoothScale;
            picture->SetGraphic(std::move(decoded));
        } else {
            if (LoadPicture(sourceFile, FDocumentFileName, *picture) != lpOK) return false;
            size = ComputeJPEGTargetSize(width, height, shadowWidth, picture->Width(), picture->Height());
            GraphicsLimits::CheckPictureSize(size.BitmapWidth, size.BitmapHeight);
        }
    } catch (const Exception&) {
        // Whatever the picture class raises (an invalid or unreadable file,
        // lack of memory, a damaged PNG's own error): one picture is
        // missing, the album goes on.
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }

    auto bitmap = std::make_unique<TBitmap>();
    try {
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(size.BitmapWidth, size.BitmapHeight);
    } catch (const EOutOfMemory&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Either the decoded bitmap set above or whatever class LoadPicture produced.
    TGraphic& graphic = *picture->Graphic();
    if (std::strcmp(graphic.ClassName(), "TMetafile") == 0) {
        // What the drawing leaves open shows the picture's own background.
        TCanvas& canvas = bitmap->Canvas();
        canvas.BrushColor = ColorToRGB(bgColor);
        canvas.BrushStyle = bsSolid;
        canvas.FillRect(QRect(0, 0, size.BitmapWidth, size.BitmapHeight));
        canvas.Release();
    }
    DrawInto(graphic, *bitmap, size.W, size.H);
    // Frees the source before the encoder runs, so both need not be in memory together; graphic
    // refers into it and must not be used below this line.
    picture.reset();
    DrawShadow(*bitmap, size.W, size.H, shadowWidth, ColorToRGB(Preset.BGColor));

    TJPEGImage jpeg;
    jpeg.AssignBitmap(std::move(bitmap));
    jpeg.OnProgress = [this](TGraphic&, TProgressStage, int percent) { SaveProgress(percent); };
    SetCompression(jpeg, compression);
    jpeg.SaveToFile(targetFile);
    return true;
}

// True does not promise a file: with thumbnails or the index page off it returns at once and
// leaves ThumbnailPath and ThumbnailLink as they were.
bool TWebAlbumGenerator::MakeThumbnail(const TPicInfoObject& picture, int number) {
    const TMyHTMLPreset& p = Preset;
    if (!p.ShowThumbNails || !p.MakeIndexPage) return true;
    ThumbnailPath =
        Unique(PictureFolder() + QLatin1Char('/') + ThumbnailPrefix + QString::number(number) + QStringLiteral(".jpg"));
    ThumbnailLink = Link(QFileInfo(ThumbnailPath).fileName(), p.PicDir);
    // A negative size asks for kept proportions; ComputeJPEGTargetSize then uses the width alone,
    // so ThumbHeight has no effect in that case.
    const int w = p.ThumbKeepProportions ? -p.ThumbWidth : p.ThumbWidth;
    const int h = p.ThumbKeepProportions ? -p.ThumbHeight : p.ThumbHeight;
    if (ConvertToJPEG(picture.FileName, ThumbnailPath, w, h, p.ThumbShadow ? p.ThumbShadowWidth : 0, p.ThumbCompression,
                      picture.BgColor))
        return true;
    // The next picture takes the number and the name.
    FTaken.remove(ThumbnailPath);
    return false;
}

// Answers the link for the pages and sets FShownName. A link comes back even when the picture
// failed; its name is then added to Missing.
QString TWebAlbumGenerator::PublishPicture(const TPicInfoObject& picture) {
    const TMyHTMLPreset& p = Preset;
    const QString ext = StoredPath::Extension(picture.FileName).mid(1).toLower();
    // The list is searched with the upper-case extension without its dot: with TIF in it, See.TIF
    // is published as see.jpg. A shadow forces the conversion whatever the type.
    const bool converted = (!ext.isEmpty() && p.ConvertExts.contains(ext.toUpper())) || p.GenerateShadow;
    const QString base = StoredPath::BareName(RemoveFileExt(picture.FileName)).toLower();
    const QString name = base + (converted ? QStringLiteral(".jpg") : QLatin1Char('.') + ext);

    if (!converted && !p.ForInternet) {
        // Local use links the source where it is found.
        const QString located = LocateFile(picture.FileName, FDocumentFileName);
        if (located.isEmpty()) {
            Missing << picture.FileName;
            FShownName = StoredPath::BareName(picture.FileName);
            return FileURL(StoredPath::ToLookup(picture.FileName));
        }
        FShownName = QFileInfo(located).fileName();
        return FileURL(located);
    }

    const QString target = Unique(PictureFolder() + QLatin1Char('/') + name);
    // Read back from the target, not from name, so the link follows whatever Unique answered.
    FShownName = QFileInfo(target).fileName();
    bool written = false;
    if (converted) {
        // Zero for both sizes keeps the full picture; a shadow enlarges the bitmap instead of
        // shrinking the picture.
        written = ConvertToJPEG(picture.FileName, target, 0, 0, p.GenerateShadow ? p.ShadowWidth : 0,
                                p.PictureCompression, picture.BgColor);
    } else {
        const QString located = LocateFile(picture.FileName, FDocumentFileName);
        written = !located.isEmpty() && CopyFileWithProgress(located, target, FView.FileProgressBar());
    }
    if (!written) Missing << picture.FileName;
    return Link(FShownName, p.PicDir);
}
