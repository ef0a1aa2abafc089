#pragma once
// Small file and string tools shared by the subsystems.
#include <QLocale>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "pictures/ElapsedTime.h"
#include "platform/system/Application.h"

class QWidget;
class TProgressBar;

// Adds the path separator '/' unless the text is empty or already ends in one.
QString AddBackslash(const QString& path);
// Reads the text as a hexadecimal number in 32-bit arithmetic; raises
// EConvertError for a character that is no hex digit.
int HexToInt(const QString& text);
QString IfThenStr(bool condition, const QString& ifTrue, const QString& ifFalse);
// The name without the part from the last '.' that follows the last '/' or
// '\' (or a drive colon at index 1).
QString RemoveFileExt(const QString& fileName);
// Children first, recursively, then the control itself.
void SetEnabledRecursive(QWidget* control, bool enabled);
// Copies in blocks of whole pages; as ProgressDue says, the progress bar
// shows the file's progress, showOther sets the caller's other bars, and
// waiting messages are handled. True on success, no partial file
// on failure. The bar is at 0 before and after, its maximum the file's size.
bool CopyFileWithProgress(const QString& source, const QString& destination, TProgressBar* progress = nullptr,
                          const std::function<void()>& showOther = {});

constexpr qint64 CopyBlockSize = qint64(1) << 20;

// Long work on the GUI thread shows its progress and handles waiting
// messages by time, not per file or block: a bar repaints at once on every
// change, which costs more than copying a small file, while an animation
// needs its timer served often enough to move.
class TProgressClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~TProgressClock() = default;
    virtual TimePoint Now() = 0;
};
// nullptr restores the system clock.
void SetProgressClock(TProgressClock* clock);
// Messages often enough for an animation of 60 ms frames to move 12 times
// a second; bars 20 times a second at most, which looks smooth.
constexpr std::chrono::milliseconds MessageInterval{20};
constexpr std::chrono::milliseconds ProgressInterval{50};
struct TProgressDue {
    bool Messages = false;  // handle waiting messages now
    bool Progress = false;  // show progress now (messages are due then too)
};
// What is due since the last time it was.
TProgressDue ProgressDue();

// ---------------------------------------------------------------------------
// Picture loading and file location.

class TImage;
class TPicture;
class TBitmap;

// The program folder with a trailing '/'.
inline QString ProgramDir() { return Application::ProgramDir(); }

extern const char* const PictureExtensions[9];
// The player kit: the files of the program folder a CD folder carries.
extern const char* const PlayerFiles[2];
extern const QString ThumbnailPrefix;
extern const QString PicturePagePrefix;
extern const QString WallpaperFileName;

// Size of the preview area, set by the editor's main window.
extern int JPEGPreviewWidth;
extern int JPEGPreviewHeight;
// Size of the picture file last loaded, before any reduced decoding.
extern int LoadedPictureWidth;
extern int LoadedPictureHeight;

enum TLoadPictureResult { lpOK = 0, lpInvalid = 1, lpOutOfMemory = 2 };

// Finds a picture or music file named in a document: as stored, then under
// the reference file's folder and its file system's root, then the same
// under the program folder. Answers an absolute path, or empty.
QString LocateFile(const QString& storedName, const QString& referenceFile);
// The root of the "drive" a folder lies on: the mount point of its file
// system. Tests replace it.
using TMountPointResolver = std::function<QString(const QString& absoluteFolder)>;
void SetMountPointResolver(TMountPointResolver resolver);  // empty restores

// The JPEG decoding divisor (1, 2, 4 or 8) for a preview area.
int JPEGPreviewDivisor(int width, int height, int previewWidth, int previewHeight);

// Locates and loads the file into picture; 0 loaded, 1 no valid picture (or
// no file), 2 not enough memory. jpegPreview lets JPEG pictures decode at
// a reduced scale for the preview area (with SpeedUpJPEGPreview).
int LoadPicture(const QString& storedName, const QString& referenceFile, TPicture& picture, bool jpegPreview = false);
void DrawErrorPicture(TPicture& picture, int width, int height, int code);
bool LoadPictureIntoImage(const QString& storedName, const QString& referenceFile, TImage& image);
// A new plain bitmap: a copy of a bitmap, any other picture drawn at 24 bits.
std::unique_ptr<TBitmap> PictureToBitmap(const TPicture& picture);

// Registers every picture class with the picture framework; once at the
// start of either program, before any picture is loaded.
void InitPictureLoading();

// The size of a PW × PH picture zoomed into an area of W × H with its
// proportions kept: as high as the area, narrowed to its width. Each
// quotient first, in extended precision, fractions cut towards zero (double
// precision is a pixel off at times); a picture without width or height
// gives 1.
QSize ZoomedSize(int PW, int PH, int W, int H);

// A stored text's line breaks (CR LF, CR or LF) as the LF at which Qt's
// text widgets and painters break.
QString LfLineBreaks(QString text);

// The German locale both programs show: the system's own where it is a
// German one (de_AT, de_CH), else de_DE.
QLocale GermanLocale(const QLocale& system);

// The German locale as the default, German texts for Qt's own dialogs, then
// InitPictureLoading: once at the start of either program, right after the
// application object.
void InitApplication();

// ---------------------------------------------------------------------------
// Wallpaper change.

class TPicInfoObject;

// The wallpaper bitmap is written to these two names in turn (the one
// missing, else the older): a desktop does not reload a path it shows.
extern const QString WallpaperFileName2;

// Where a picture of PW × PH lands on a screen of SW × SH, from the record's
// switches; computed in extended precision, fractions cut towards zero.
struct TWallpaperRect {
    int X = 0, Y = 0, W = 0, H = 0;
};
TWallpaperRect WallpaperPlacement(int SW, int SH, int PW, int PH, bool ZoomImage, bool KeepProportions,
                                  bool CenterImage);

// The wallpaper takes the primary screen's size in device pixels; tests set
// their own.
void SetWallpaperScreenSizeForTesting(QSize size);  // empty restores

// Sets the desktop wallpaper from the record's picture, located against
// referenceFile (the document, else the program folder): a BMP itself when
// BackgroundLumivexPrefs is off, else a screen-sized bitmap drawn with the
// record's settings. False when the picture or the desktop failed. Raises
// EOutOfMemory ("Nicht genügend Arbeitsspeicher!") when the screen bitmap
// exceeds the memory cap.
bool SetAsWallpaper(const TPicInfoObject& Picture, const QString& ReferenceFile);
// Loads the settings and the document and sets the wallpaper from the first
// picture of a shuffled order that takes part and can be set; a missing
// document is named in a message. True when a wallpaper was set.
bool ChangeWallpaperFromShow(const QString& FileName);
