// The desktop wallpaper from a picture record or from a document.
#include "core/Tools.h"

#include "core/Setup.h"
#include "platform/devices/Wallpaper.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <sys/stat.h>

#include <new>
#include <optional>

const QString WallpaperFileName2 = QStringLiteral("Lumivex - Hintergrundbild 2.bmp");

namespace {

// Empty until a test sets it, and an empty size makes WallpaperScreenSize measure the real screen.
QSize gScreenSizeOverride;

// Modification time in nanoseconds; nothing when there is no file.
std::optional<qint64> ModifiedNs(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Takes a missing file's name or else the one written longer ago, so the bitmap written last stays
// on disk untouched. With times 100 and 200 the first is overwritten, the next time the second;
// equal times take the first. The folder is joined as it is, so it must end with a separator.
QString BitmapTarget(const QString& folder) {
    const QString first = folder + WallpaperFileName, second = folder + WallpaperFileName2;
    const std::optional<qint64> a = ModifiedNs(first), b = ModifiedNs(second);
    if (!a) return first;
    if (!b) return second;
    return *a <= *b ? first : second;
}

QStringList ScreenNames() {
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens()) names << screen->name();
    return names;
}

// Qt gives the geometry in scaled units, so 1280 × 720 at a ratio of 1.5 becomes 1920 × 1080.
// Without a screen the size is empty and SetAsWallpaper gives up.
QSize WallpaperScreenSize() {
    if (!gScreenSizeOverride.isEmpty()) return gScreenSizeOverride;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->geometry().size() * screen->devicePixelRatio();
}

}  // namespace

TWallpaperRect WallpaperPlacement(int SW, int SH, int PW, int PH, bool ZoomImage, bool KeepProportions,
                                  bool CenterImage) {
    TWallpaperRect r;
    if (ZoomImage && !KeepProportions) {
        r.W = SW;
        r.H = SH;
    } else if (ZoomImage) {
        // 5 × 84 on 768 lines gives 755 here, 756 in double precision.
        const QSize zoomed = ZoomedSize(PW, PH, SW, SH);
        r.W = zoomed.width();
        r.H = zoomed.height();
    } else {
        r.W = PW;
        r.H = PH;
    }
    if (CenterImage) {
        // The halves are rounded separately: a picture 801 wide on 1920 gets 960 - 400 = 560,
        // where half the difference would be 559. A picture at least as wide as the screen starts
        // at 0, and what is too much is cut off on the right.
        r.X = r.W < SW ? SW / 2 - r.W / 2 : 0;
        r.Y = r.H < SH ? SH / 2 - r.H / 2 : 0;
    }
    return r;
}

void SetWallpaperScreenSizeForTesting(QSize size) { gScreenSizeOverride = size; }

bool SetAsWallpaper(const TPicInfoObject& Picture, const QString& ReferenceFile) {
    const QString located = LocateFile(Picture.FileName, ReferenceFile);
    if (located.isEmpty()) return false;
    // A bitmap file is handed over as it is; the record's colour and placement then have no
    // effect.
    if (QFileInfo(located).suffix().toUpper() == QLatin1String("BMP") && !BackgroundLumivexPrefs)
        return Wallpaper::Set(located, BackgroundSaveChange, ScreenNames());

    TPicture picture;
    if (LoadPicture(located, QString(), picture) != lpOK || !picture.Graphic()) return false;

    const QSize screen = WallpaperScreenSize();
    if (screen.isEmpty()) return false;
    TBitmap bitmap;
    // Both kinds of allocation failure leave as one EOutOfMemory with a text for the user. It also
    // passes through ChangeWallpaperFromShow and ends the search there.
    try {
        GraphicsLimits::CheckPictureSize(screen.width(), screen.height());
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(screen.width(), screen.height());
    } catch (const EOutOfMemory&) {
        throw EOutOfMemory(QStringLiteral("Nicht genügend Arbeitsspeicher!"));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(QStringLiteral("Nicht genügend Arbeitsspeicher!"));
    }
    TCanvas& canvas = bitmap.Canvas();
    // The whole bitmap is coloured first, as the picture may leave borders uncovered.
    canvas.BrushColor = Picture.BgColor;
    canvas.BrushStyle = bsSolid;
    canvas.FillRect(QRect(0, 0, screen.width(), screen.height()));
    const TWallpaperRect r = WallpaperPlacement(screen.width(), screen.height(), picture.Width(), picture.Height(),
                                                Picture.ZoomImage, Picture.KeepProportions, Picture.CenterImage);
    canvas.StretchDraw(QRect(r.X, r.Y, r.W, r.H), *picture.Graphic());
    canvas.Release();
    picture.SetGraphic(nullptr);  // the decoded picture is not needed while saving

    const QString folder = Wallpaper::Folder();
    if (folder.isEmpty()) return false;
    const QString target = BitmapTarget(folder);
    bitmap.SaveToFile(target);
    return Wallpaper::Set(target, BackgroundSaveChange, ScreenNames());
}

bool ChangeWallpaperFromShow(const QString& FileName) {
    LoadSettings();
    if (!QFileInfo(FileName).isFile()) {
        ShowMessage(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden!\r\rDas Hintergrundbild kann deshalb nicht "
                                   "gewechselt werden.")
                        .arg(FileName));
        return false;
    }
    // Pictures are located against the document where it lies, also when it
    // was named relative to the current folder.
    const QString document = QFileInfo(FileName).absoluteFilePath();
    TLumivex show;
    show.LoadFromFile(document);
    show.SetRandomOrder(true);
    // Walks the shuffled order once. A picture that is hidden, not found or unreadable is passed
    // over, and false remains when none could be set.
    for (int i = 0; i < show.Count(); ++i) {
        const TPicInfoObject* picture = show.GetItem(show.GetOrder(i));
        if (picture && picture->ShowImage && SetAsWallpaper(*picture, document)) return true;
    }
    return false;
}
