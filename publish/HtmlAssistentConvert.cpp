// Publishing one picture: its thumbnail, the full-size copy or JPEG, and
// the links the pages use.
#include "publish/HtmlAssistentRun.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Logging.h"

#include <QBuffer>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>

#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/graphics/Colors.h"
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

void TWebAlbumGenerator::SetFileFraction(int tenThousandths) {
    const TProgressBar* bar = FView.FileProgressBar();
    if (!bar) return;
    const long double m = static_cast<long double>(bar->Max());
    SetFilePosition(static_cast<qint64>(std::nearbyint(m * tenThousandths / 10000.0L)));
}

namespace {

// Loading fills the first quarter of the file bar, saving the rest.
int FileFraction(bool saving, int percent) { return saving ? 2500 + 75 * percent : 25 * percent; }

}  // namespace

void TWebAlbumGenerator::LoadProgress(int percent) { SetFileFraction(FileFraction(false, percent)); }

void TWebAlbumGenerator::SaveProgress(int percent) { SetFileFraction(FileFraction(true, percent)); }

// --- Conversion --------------------------------------------------------------------------

bool IsJPEGFile(const QString& path) {
    const TPicture::FileFormat* format = TPicture::FindFormat(QFileInfo(path).suffix());
    return format && format->ClassName == QLatin1String("TJPEGImage");
}

namespace {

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

// As a picture class saves itself: replaced only when complete.
void WriteJPEGFile(const QString& fileName, const QByteArray& bytes) {
    AtomicFile file(fileName);
    file.SetDurable(false);
    if (!file.Open()) throw EInOutError(EACCES, QStringLiteral("Datei %1 kann nicht erstellt werden.").arg(fileName));
    if (file.Device().write(bytes) != bytes.size())
        throw EInOutError(EIO, QStringLiteral("Fehler beim Schreiben des JPEG-Bildes."));
    if (!file.Commit()) throw EInOutError(EIO, QStringLiteral("Fehler beim Schreiben der Datei %1.").arg(fileName));
}

// Both conversions of a picture; no full-size picture without its thumbnail.
TConvertedPicture ConvertPicture(const std::optional<TJPEGConversion>& thumbnail,
                                 const std::optional<TJPEGConversion>& picture, const TConversionProgress& progress) {
    TConvertedPicture converted;
    if (thumbnail) {
        converted.Thumbnail = ConvertPictureToJPEG(*thumbnail, progress);
        if (!converted.Thumbnail) return converted;
    }
    if (picture) converted.Picture = ConvertPictureToJPEG(*picture, progress);
    return converted;
}

}  // namespace

std::optional<QByteArray> ConvertPictureToJPEG(const TJPEGConversion& c, const TConversionProgress& progress) {
    if (c.Source.isEmpty()) return std::nullopt;
    const auto report = [&progress](bool saving) {
        return [&progress, saving](TGraphic&, TProgressStage, int percent) {
            if (progress) progress(saving, percent);
        };
    };
    auto picture = std::make_unique<TPicture>();
    TJPEGTargetSize size;
    try {
        if (IsJPEGFile(c.Source)) {
            // Decoded at the smallest DCT scale that keeps enough pixels;
            // the size rule keeps the file's full size.
            picture->LoadFromFile(c.Source);
            auto* jpeg = dynamic_cast<TJPEGImage*>(picture->Graphic());
            if (!jpeg || jpeg->Empty()) return std::nullopt;
            size = ComputeJPEGTargetSize(c.Width, c.Height, c.ShadowWidth, jpeg->ImageWidth(), jpeg->ImageHeight());
            GraphicsLimits::CheckPictureSize(size.BitmapWidth, size.BitmapHeight);
            const int divisor =
                c.DCTScaling ? ThumbnailJPEGDivisor(jpeg->ImageWidth(), jpeg->ImageHeight(), size.W, size.H) : 1;
            jpeg->SetScale(divisor == 8 ? jsEighth : divisor == 4 ? jsQuarter : divisor == 2 ? jsHalf : jsFullSize);
            jpeg->OnProgress = report(false);
            auto decoded = std::make_unique<TSmoothBitmap>();
            jpeg->DecodeInto(*decoded);
            decoded->Smooth = c.Smooth;
            picture->SetGraphic(std::move(decoded));
        } else {
            if (LoadPicture(c.Source, QString(), *picture) != lpOK) return std::nullopt;
            size = ComputeJPEGTargetSize(c.Width, c.Height, c.ShadowWidth, picture->Width(), picture->Height());
            GraphicsLimits::CheckPictureSize(size.BitmapWidth, size.BitmapHeight);
        }
    } catch (const Exception&) {
        // Whatever the picture class raises (an invalid or unreadable file,
        // lack of memory, a damaged PNG's own error): one picture is
        // missing, the album goes on.
        LogCurrentException(lcPublish, c.Source);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        LogCurrentException(lcPublish, c.Source);
        return std::nullopt;
    }

    auto bitmap = std::make_unique<TBitmap>();
    try {
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(size.BitmapWidth, size.BitmapHeight);
    } catch (const EOutOfMemory&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    TGraphic& graphic = *picture->Graphic();
    if (std::strcmp(graphic.ClassName(), "TMetafile") == 0) {
        // What the drawing leaves open shows the picture's own background.
        TCanvas& canvas = bitmap->Canvas();
        canvas.BrushColor = c.BgColor;
        canvas.BrushStyle = bsSolid;
        canvas.FillRect(QRect(0, 0, size.BitmapWidth, size.BitmapHeight));
        canvas.Release();
    }
    DrawInto(graphic, *bitmap, size.W, size.H);
    picture.reset();
    DrawShadow(*bitmap, size.W, size.H, c.ShadowWidth, c.ShadowColor);

    TJPEGImage jpeg;
    jpeg.AssignBitmap(std::move(bitmap));
    jpeg.OnProgress = report(true);
    SetCompression(jpeg, c.Compression);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    jpeg.SaveToStream(buffer);
    return buffer.data();
}

TJPEGConversion TWebAlbumGenerator::Conversion(const TPicInfoObject& picture, int width, int height, int shadowWidth,
                                               const TJPEGCompression& compression) const {
    TJPEGConversion c;
    c.Source = LocateFile(picture.FileName, FDocumentFileName);
    c.Width = width;
    c.Height = height;
    c.ShadowWidth = shadowWidth;
    c.Compression = compression;
    c.BgColor = ColorToRGB(picture.BgColor);
    c.ShadowColor = ColorToRGB(Preset.BGColor);
    c.Smooth = SmoothScale;
    c.DCTScaling = DCTScaling;
    return c;
}

bool TWebAlbumGenerator::ConvertToJPEG(const QString& sourceFile, const QString& targetFile, int width, int height,
                                       int shadowWidth, const TJPEGCompression& compression, TColor bgColor) {
    TPicInfoObject picture;
    picture.FileName = sourceFile;
    picture.BgColor = bgColor;
    const std::optional<QByteArray> bytes =
        ConvertPictureToJPEG(Conversion(picture, width, height, shadowWidth, compression),
                             [this](bool saving, int percent) { SetFileFraction(FileFraction(saving, percent)); });
    if (!bytes) return false;
    WriteJPEGFile(targetFile, *bytes);
    return true;
}

std::optional<TJPEGConversion> TWebAlbumGenerator::ThumbnailConversion(const TPicInfoObject& picture) const {
    const TMyHTMLPreset& p = Preset;
    if (!p.ShowThumbNails || !p.MakeIndexPage) return std::nullopt;
    const int w = p.ThumbKeepProportions ? -p.ThumbWidth : p.ThumbWidth;
    const int h = p.ThumbKeepProportions ? -p.ThumbHeight : p.ThumbHeight;
    return Conversion(picture, w, h, p.ThumbShadow ? p.ThumbShadowWidth : 0, p.ThumbCompression);
}

namespace {

bool IsConverted(const TMyHTMLPreset& p, const TPicInfoObject& picture) {
    const QString ext = StoredPath::Extension(picture.FileName).mid(1).toLower();
    return (!ext.isEmpty() && p.ConvertExts.contains(ext.toUpper())) || p.GenerateShadow;
}

}  // namespace

std::optional<TJPEGConversion> TWebAlbumGenerator::PictureConversion(const TPicInfoObject& picture) const {
    const TMyHTMLPreset& p = Preset;
    if (!IsConverted(p, picture)) return std::nullopt;
    return Conversion(picture, 0, 0, p.GenerateShadow ? p.ShadowWidth : 0, p.PictureCompression);
}

bool TWebAlbumGenerator::MakeThumbnail(int number, const TConvertedPicture& converted, TPublishedPicture& published) {
    const TMyHTMLPreset& p = Preset;
    if (!p.ShowThumbNails || !p.MakeIndexPage) return true;
    // Without a thumbnail the next picture takes the number and the name.
    if (!converted.Thumbnail) return false;
    const QString path =
        Unique(PictureFolder() + QLatin1Char('/') + ThumbnailPrefix + QString::number(number) + QStringLiteral(".jpg"));
    WriteJPEGFile(path, *converted.Thumbnail);
    published.ThumbnailLink = Link(QFileInfo(path).fileName(), p.PicDir);
    return true;
}

void TWebAlbumGenerator::PublishPicture(const TPicInfoObject& picture, const TConvertedPicture& converted,
                                        TPublishedPicture& published) {
    const TMyHTMLPreset& p = Preset;
    const QString ext = StoredPath::Extension(picture.FileName).mid(1).toLower();
    const bool isConverted = IsConverted(p, picture);
    const QString base = StoredPath::BareName(RemoveFileExt(picture.FileName)).toLower();
    const QString name = base + (isConverted ? QStringLiteral(".jpg") : QLatin1Char('.') + ext);

    if (!isConverted && !p.ForInternet) {
        // Local use links the source where it is found.
        const QString located = LocateFile(picture.FileName, FDocumentFileName);
        if (located.isEmpty()) {
            Missing << picture.FileName;
            published.ShownName = StoredPath::BareName(picture.FileName);
            published.PictureLink = FileURL(StoredPath::ToLookup(picture.FileName));
            return;
        }
        published.ShownName = QFileInfo(located).fileName();
        published.PictureLink = FileURL(located);
        return;
    }

    const QString target = Unique(PictureFolder() + QLatin1Char('/') + name);
    published.ShownName = QFileInfo(target).fileName();
    bool written = false;
    if (isConverted) {
        if (converted.Picture) WriteJPEGFile(target, *converted.Picture);
        written = converted.Picture.has_value();
    } else {
        const QString located = LocateFile(picture.FileName, FDocumentFileName);
        written = !located.isEmpty() && CopyFileWithProgress(located, target, FView.FileProgressBar());
    }
    if (!written) Missing << picture.FileName;
    published.PictureLink = Link(published.ShownName, p.PicDir);
}

TPublishedPicture TWebAlbumGenerator::PublishPicture(const TPicInfoObject& picture) {
    TConvertedPicture converted;
    if (const std::optional<TJPEGConversion> c = PictureConversion(picture))
        converted.Picture = ConvertPictureToJPEG(
            *c, [this](bool saving, int percent) { SetFileFraction(FileFraction(saving, percent)); });
    TPublishedPicture published;
    PublishPicture(picture, converted, published);
    return published;
}

// --- The pictures' conversions, in order -----------------------------------------------

namespace {

// Qt's pool, which takes tasks of one priority in the order given; stopping
// drops what has not begun and waits for the tasks under way.
class TWorkers : public QThreadPool {
public:
    explicit TWorkers(int count) { setMaxThreadCount(count); }
    ~TWorkers() override {
        clear();
        waitForDone();
    }
};

struct TPictureJob {
    std::optional<TJPEGConversion> Thumbnail, Picture;
    bool Pooled = false;
    std::atomic<int> Progress{0};  // the file bar, in ten-thousandths
    std::promise<TConvertedPicture> Result;
    std::future<TConvertedPicture> Done;
};

}  // namespace

// Converts the JPEG pictures of a run on worker threads, as many ahead as
// there are workers, and hands the results over in the list's order; the
// run's thread writes them. Pictures of other classes are converted on the
// run's thread when their turn comes. Stopping drops what has not begun and
// waits for the pictures under way.
class TPicturePipeline {
public:
    TPicturePipeline(TWebAlbumGenerator& run, std::vector<const TPicInfoObject*> pictures, int workers)
        : FRun(run), FPictures(std::move(pictures)), FWorkers(std::max(workers, 1)) {
        if (FWorkers > 1) FPool = std::make_unique<TWorkers>(FWorkers);
    }
    TPicturePipeline(const TPicturePipeline&) = delete;
    TPicturePipeline& operator=(const TPicturePipeline&) = delete;

    // The conversions of the next picture, once they are done.
    TConvertedPicture Next() {
        while (FJobs.size() < std::size_t(FWorkers) && FPrepared < FPictures.size()) Prepare(*FPictures[FPrepared++]);
        std::shared_ptr<TPictureJob> job = std::move(FJobs.front());
        FJobs.pop_front();
        if (!job->Pooled) {
            // Other picture classes share state across threads, and a
            // metafile is converted in a child process: no worker is in the
            // middle of anything meanwhile.
            while (FPool && !FPool->waitForDone(int(MessageInterval.count()))) FRun.FView.ProcessMessages();
            return ConvertPicture(job->Thumbnail, job->Picture, [this](bool saving, int percent) {
                FRun.SetFileFraction(FileFraction(saving, percent));
            });
        }
        while (job->Done.wait_for(MessageInterval) != std::future_status::ready) {
            FRun.SetFileFraction(job->Progress.load());
            FRun.FView.ProcessMessages();
        }
        return job->Done.get();
    }

private:
    void Prepare(const TPicInfoObject& picture) {
        auto job = std::make_shared<TPictureJob>();
        job->Thumbnail = FRun.ThumbnailConversion(picture);
        job->Picture = FRun.PictureConversion(picture);
        const auto onlyJPEG = [](const std::optional<TJPEGConversion>& c) { return !c || IsJPEGFile(c->Source); };
        job->Pooled =
            FWorkers > 1 && (job->Thumbnail || job->Picture) && onlyJPEG(job->Thumbnail) && onlyJPEG(job->Picture);
        if (job->Pooled) {
            job->Done = job->Result.get_future();
            FPool->start([job] {
                try {
                    job->Result.set_value(ConvertPicture(
                        job->Thumbnail, job->Picture,
                        [&job](bool saving, int percent) { job->Progress.store(FileFraction(saving, percent)); }));
                } catch (...) {
                    job->Result.set_exception(std::current_exception());
                }
            });
        }
        FJobs.push_back(std::move(job));
    }

    TWebAlbumGenerator& FRun;
    std::vector<const TPicInfoObject*> FPictures;
    int FWorkers;
    std::size_t FPrepared = 0;
    std::deque<std::shared_ptr<TPictureJob>> FJobs;
    std::unique_ptr<TWorkers> FPool;  // last: stopped first
};

void TPicturePipelineDeleter::operator()(TPicturePipeline* pipeline) const { delete pipeline; }

void TWebAlbumGenerator::BeginConversions(std::vector<const TPicInfoObject*> pictures) {
    const int workers = Workers > 0 ? Workers : QThread::idealThreadCount();
    FPipeline.reset(new TPicturePipeline(*this, std::move(pictures), workers));
}

TConvertedPicture TWebAlbumGenerator::NextConverted() { return FPipeline->Next(); }
