#pragma once
// One run of the web-album generator: the index page with its thumbnail
// table, one page per picture with navigation links, and the pictures,
// copied or converted to JPEG. It takes copies of what it publishes and
// talks to its window through a view, so it runs without one.
//
// Files: TWebAlbumGenerator's pages and folders are in HtmlAssistentRun.cpp,
// its per-picture conversion (thumbnail, copy or JPEG, links) in
// HtmlAssistentConvert.cpp.
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Setup.h"
#include "publish/HtmlAssistentUnit.h"

class TBitmap;
class THTML;
class TProgressBar;

// One line of the editor's picture list.
struct TWebAlbumLine {
    bool Checked = false;
    TPicInfoObject Picture;
};

// The two program settings the pages depend on.
struct TWebAlbumSettings {
    bool HTMLAddCopyright = true;
    bool ConvertDescriptionsTags = true;
};

// What the run shows and asks while it works; the wizard implements it.
class TWebAlbumView {
public:
    virtual ~TWebAlbumView();
    // On: the wizard is busy (closing refused), its status panel covers the
    // create button, Back, Cancel and Save-preset are disabled. Off: back.
    virtual void SetBusy(bool busy) = 0;
    virtual void SetFileName(const QString& fileName) = 0;  // FilenameLabel
    virtual void SetProgressText(const QString& text) = 0;  // ProgressLabel
    // The two bars, or nullptr.
    virtual TProgressBar* WholeProgressBar() = 0;
    virtual TProgressBar* FileProgressBar() = 0;
    // Lets waiting window messages be handled.
    virtual void ProcessMessages();
    // The exit dialog after a successful run; true when it answers Yes,
    // upon which the wizard closes once the run has returned.
    virtual bool ShowExitDialog(const QString& firstPageName) = 0;
};

// The sizes of a conversion: the picture area W × H drawn from (0, 0) and
// the whole bitmap with the shadow strips.
struct TJPEGTargetSize {
    int W = 0, H = 0;
    int BitmapWidth = 0, BitmapHeight = 0;
};
// width/height: the result's size, 0 for the picture's own size (the
// shadow added outside it), negative for a square box of |width| that keeps
// the picture's proportions. The picture area is at least 1 × 1.
TJPEGTargetSize ComputeJPEGTargetSize(int width, int height, int shadowWidth, int pictureWidth, int pictureHeight);
// The DCT scaling for a JPEG of pictureWidth × pictureHeight drawn into
// w × h: the smallest of 1/2, 1/4 and 1/8 whose decoded size is still at
// least twice the area both ways; 1 when none is. Answers the divisor.
int ThumbnailJPEGDivisor(int pictureWidth, int pictureHeight, int w, int h);
// The soft shadow in the strips right of and below the w × h picture area
// of a 24-bit bitmap of (w + s) × (h + s): black at the picture's edges,
// brightening towards color (a plain RGB colour) outside.
void DrawShadow(TBitmap& bitmap, int w, int h, int s, TColor color);

// One conversion to JPEG with all it reads decided beforehand (the located
// source, the colours as RGB, the smoothing setting), so that it can run
// away from the GUI thread.
struct TJPEGConversion {
    QString Source;  // located; empty when nothing was found
    int Width = 0, Height = 0, ShadowWidth = 0;
    TJPEGCompression Compression;
    TColor BgColor = 0;      // what a metafile leaves open, RGB
    TColor ShadowColor = 0;  // the pages' background, RGB
    bool Smooth = true;
    bool DCTScaling = true;
};
// Progress of a conversion: loading or saving, in percent.
using TConversionProgress = std::function<void(bool saving, int percent)>;
// The JPEG file's bytes; nothing when the picture cannot be read or is too
// large. A JPEG source touches no process-wide state but what is only read
// while a run lasts (the picture classes, the memory cap), so any thread may
// convert it; other picture classes belong to the GUI thread.
std::optional<QByteArray> ConvertPictureToJPEG(const TJPEGConversion& conversion,
                                               const TConversionProgress& progress = {});
bool IsJPEGFile(const QString& path);

// What one picture's conversions gave: a thumbnail and the full-size JPEG,
// each when asked for and made.
struct TConvertedPicture {
    std::optional<QByteArray> Thumbnail;
    std::optional<QByteArray> Picture;
};
// The links and name of one published picture, for its index cell and page.
struct TPublishedPicture {
    QString ThumbnailLink;
    QString PictureLink;
    QString ShownName;  // the published file's name
};

class TPicturePipeline;
struct TPicturePipelineDeleter {
    void operator()(TPicturePipeline* pipeline) const;
};

// Leading and trailing blanks, then one separator at the start (unless
// keepLeading) and one at the end.
QString TrimPath(const QString& path, bool keepLeading = false);
// The main folder as the run uses it: "~", "~/..." and relative folders
// under the home folder; empty stays empty.
QString ResolveMainDir(const QString& path);
// Creates the folder with its parents; false (after the message) when it
// does not exist afterwards.
bool ForceDir(const QString& path);

// A URL path made from file or folder names: each segment percent-encoded
// as UTF-8 except A-Z a-z 0-9 - . _ ~ ! $ ' ( ) * + , ; = @.
QString EncodeURLSegment(const QString& segment);
QString EncodeURLPath(const QString& path);
QString FileURL(const QString& absolutePath);
// A name shown on a page: & < > " as entities.
QString ShownName(const QString& name);
// "n%" of position / max, halves rounded up; "0%" for max 0.
QString PercentText(qint64 position, qint64 max);

class TWebAlbumGenerator {
public:
    TWebAlbumGenerator(std::vector<TWebAlbumLine> lines, QString documentFileName, TMyHTMLPreset& preset,
                       TWebAlbumSettings settings, TWebAlbumView& view);
    ~TWebAlbumGenerator();
    TWebAlbumGenerator(const TWebAlbumGenerator&) = delete;
    TWebAlbumGenerator& operator=(const TWebAlbumGenerator&) = delete;

    // The create button: checks the names and folders, writes the album and
    // shows the exit dialog; errors are shown here and end the run. Always
    // returns the view to idle. True when the exit dialog answered Yes.
    bool Run();

    // Full path of the first picture page written, empty when none.
    QString FirstPageName;
    // Pictures left out or linked to a file that could not be written, by
    // their stored names.
    QStringList Missing;
    // Off: JPEG pictures are decoded at full size for thumbnails too (the
    // benchmarks compare both ways).
    bool DCTScaling = true;
    // Threads that convert JPEG pictures, 0 for one a core; with 1 every
    // picture is converted on the run's thread.
    int Workers = 0;

    // The steps of the run.
    bool CreateWebPages();
    bool GenerateWebPages();
    // The path of the page numbered number, made unique; taken from then on.
    QString NextPageName(int number);
    void WritePicturePage(const TPicInfoObject& picture, const QString& pictureLink);
    bool ConvertToJPEG(const QString& sourceFile, const QString& targetFile, int width, int height, int shadowWidth,
                       const TJPEGCompression& compression, TColor bgColor);
    void LoadProgress(int percent);
    void SaveProgress(int percent);
    // The conversions a picture needs under the preset; its source located now.
    std::optional<TJPEGConversion> ThumbnailConversion(const TPicInfoObject& picture) const;
    std::optional<TJPEGConversion> PictureConversion(const TPicInfoObject& picture) const;
    // Writes the thumbnail under the number's name (taken from then on);
    // false when it was asked for and could not be made.
    bool MakeThumbnail(int number, const TConvertedPicture& converted, TPublishedPicture& published);
    // Writes, copies or links the full-size picture.
    void PublishPicture(const TPicInfoObject& picture, const TConvertedPicture& converted,
                        TPublishedPicture& published);
    // The same, converting on this thread.
    TPublishedPicture PublishPicture(const TPicInfoObject& picture);

    QString PictureFolder() const;
    QString PageFolder() const;

private:
    bool Prepare();
    void BeginIndexPage();
    void WriteIndexCell(const TPicInfoObject& picture, const QString& pagePath, const TPublishedPicture& published);
    TJPEGConversion Conversion(const TPicInfoObject& picture, int width, int height, int shadowWidth,
                               const TJPEGCompression& compression) const;
    // Progress of the file bar in ten-thousandths.
    void SetFileFraction(int tenThousandths);
    // The pictures' conversions, handed over in the order of pictures.
    void BeginConversions(std::vector<const TPicInfoObject*> pictures);
    TConvertedPicture NextConverted();
    friend class TPicturePipeline;
    void FinishIndexPage();
    void WriteFooter(THTML& page) const;
    void WriteHead(THTML& page, const QString& background) const;
    QString Link(const QString& fileName, const QString& folder) const;
    // A name not on disk and not taken in this run; taken from then on.
    QString Unique(const QString& path);
    void ShowProgress();
    void SetFilePosition(qint64 position);
    void ReportMissing();

    std::vector<TWebAlbumLine> FLines;
    QString FDocumentFileName;
    TMyHTMLPreset& Preset;
    TWebAlbumSettings FSettings;
    TWebAlbumView& FView;

    QString PreviousPage, CurrentPage, NextPage;
    int WrittenCount = 0;
    int ColumnCounter = 0;
    QString FBackgroundName;  // the copied background picture, empty for none
    // The pictures' conversions while the pages are written.
    std::unique_ptr<TPicturePipeline, TPicturePipelineDeleter> FPipeline;
    std::unique_ptr<THTML> FIndex;
    QSet<QString> FTaken;
    qint64 FWholeMax = 0;
    qint64 FWholePosition = 0;
    QString FShownPercent;
    qint64 FShownFilePercent = -1;
};
