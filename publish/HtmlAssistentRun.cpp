// The generation run: folders, the index page, the picture pages.
#include "publish/HtmlAssistentRun.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

#include "core/About.h"
#include "core/Tools.h"
#include "platform/system/Application.h"
#include "platform/system/QuitSignals.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgressBar.h"
#include "publish/HTMLTools.h"
#include "publish/UniqueName.h"

namespace {

constexpr int MaxNamesReported = 15;

QString HomePageHost() { return QUrl(TAboutForm::HomePage).host(); }

// Control characters count as blank along with the space, so tabs and line breaks at the ends of a
// typed path go too; a non-breaking space (U+00A0) does not.
bool IsBlank(QChar c) { return c.unicode() <= ' '; }

}  // namespace

TWebAlbumView::~TWebAlbumView() = default;
void TWebAlbumView::ProcessMessages() { Application::ProcessMessages(); }

// --- Paths and texts ---------------------------------------------------------------

QString TrimPath(const QString& path, bool keepLeading) {
    qsizetype begin = 0, end = path.size();
    while (begin < end && IsBlank(path[begin])) ++begin;
    while (end > begin && IsBlank(path[end - 1])) --end;
    // Blanks go first, so that a separator hidden behind them stands at the edge for the two tests
    // below. At most one separator is taken from each end: " /images/ " becomes "images", while
    // "//images" becomes "/images".
    QString result = path.mid(begin, end - begin);
    if (!keepLeading && !result.isEmpty() && StoredPath::IsSeparator(result.front())) result.remove(0, 1);
    // The root itself stays the root.
    if (result.size() > 1 && StoredPath::IsSeparator(result.back())) result.chop(1);
    return result;
}

// A relative path is taken from the home folder, not from the working directory: "web/album"
// becomes "<home>/web/album". Only a lone "~" or a leading "~/" stands for the home folder;
// "~name" is handled as an ordinary relative name. An empty path stays empty, and ForceDir then
// rejects it.
QString ResolveMainDir(const QString& path) {
    if (path.isEmpty()) return path;
    if (path == QLatin1String("~")) return QDir::homePath();
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + path);
}

// The verdict comes from the isDir test and not from mkpath, so an existing folder passes and a
// plain file of that name fails. Failure, an empty path included, is reported here; callers just
// stop.
bool ForceDir(const QString& path) {
    if (!path.isEmpty()) QDir().mkpath(path);  // a failure shows in the test below
    if (!path.isEmpty() && QFileInfo(path).isDir()) return true;
    MessageDlg(QStringLiteral("Verzeichnis \"%1\" konnt nicht erstellt werden. Die Erstellung der Webseite(n) wird "
                              "abgebrochen.")
                   .arg(path),
               mtError, mbOK, 0);
    return false;
}

// Takes a single name, not a path: a slash becomes %2F. A percent sign is encoded as well, so text
// that has already been through here must not be passed again. "Bild 1.jpg" becomes
// "Bild%201.jpg".
QString EncodeURLSegment(const QString& segment) {
    // Letters, digits and - . _ ~ are never encoded; these stay as well.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, "!$'()*+,;=@"));
}

// Splitting first keeps the slashes out of the encoding. A leading slash yields an empty first
// segment, which the join turns back into the slash: "/a b/c" gives "/a%20b/c".
QString EncodeURLPath(const QString& path) {
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& s : segments) s = EncodeURLSegment(s);
    return segments.join(QLatin1Char('/'));
}

QString FileURL(const QString& absolutePath) { return QStringLiteral("file://") + EncodeURLPath(absolutePath); }

QString ShownName(const QString& name) { return name.toHtmlEscaped(); }

QString PercentText(qint64 position, qint64 max) {
    // Guards the division below. With a positive maximum, 1 of 8 gives (200 + 8) / 16 = 13, which
    // is 12.5 rounded up, and 1 of 3 gives 203 / 6 = 33.
    if (max <= 0) return QStringLiteral("0%");
    // floor(100 × position / max + 1/2) in integers: halves go up.
    const qint64 percent = (200 * position + max) / (2 * max);
    return QStringLiteral("%1%").arg(percent);
}

// --- The run -------------------------------------------------------------------------

TWebAlbumGenerator::TWebAlbumGenerator(std::vector<TWebAlbumLine> lines, QString documentFileName,
                                       TMyHTMLPreset& preset, TWebAlbumSettings settings, TWebAlbumView& view)
    : FLines(std::move(lines)),
      FDocumentFileName(std::move(documentFileName)),
      Preset(preset),
      FSettings(settings),
      FView(view) {}

TWebAlbumGenerator::~TWebAlbumGenerator() = default;

QString TWebAlbumGenerator::PictureFolder() const {
    return Preset.UseSubDirs ? Preset.MainDir + QLatin1Char('/') + Preset.PicDir : Preset.MainDir;
}

QString TWebAlbumGenerator::PageFolder() const {
    return Preset.UseSubDirs ? Preset.MainDir + QLatin1Char('/') + Preset.HTMLDir : Preset.MainDir;
}

// The result is relative to the main folder, so it fits the index page as it is. WritePicturePage
// recognises the leading "./" and adapts the link to the page folder; changing this prefix means
// changing that test too. Without sub-folders the folder argument is ignored.
QString TWebAlbumGenerator::Link(const QString& fileName, const QString& folder) const {
    if (!Preset.UseSubDirs) return EncodeURLSegment(fileName);
    return QStringLiteral("./") + EncodeURLSegment(folder) + QLatin1Char('/') + EncodeURLSegment(fileName);
}

// A name counts as used if this run has handed it out or if it exists on disk. Both tests are
// needed: a page gets its name before its file is written, and files left by earlier runs are not
// in FTaken. Whole paths are compared, so pages and pictures sharing the main folder cannot
// collide either.
QString TWebAlbumGenerator::Unique(const QString& path) {
    QString name = path;
    while (FTaken.contains(name) || QFileInfo::exists(name)) MakeUniqueName(name);
    FTaken.insert(name);
    return name;
}

bool TWebAlbumGenerator::Prepare() {
    // What the run may not take from the settings is fixed first; a folder
    // or page name that cannot be used stops it.
    Preset.MainDir = ResolveMainDir(TrimPath(Preset.MainDir, true));
    // Without sub-folders these two names are not used for any path, so they are left untouched.
    if (Preset.UseSubDirs) {
        Preset.PicDir = TrimPath(Preset.PicDir);
        Preset.HTMLDir = TrimPath(Preset.HTMLDir);
    }
    // The test is for null, not for empty, so an empty name can itself be the one that is refused.
    const QString bad = Preset.BadName();
    if (!bad.isNull()) {
        MessageDlg(QStringLiteral("\"%1\" ist als Name nicht erlaubt. Die Erstellung der Webseite(n) wird abgebrochen.")
                       .arg(bad),
                   mtError, mbOK, 0);
        return false;
    }
    // Comes after the name check, so that BadName judges the names as entered, apart from the
    // trimming.
    Preset.Sanitise();
    return true;
}

// Returns what the exit dialog answered; every run that stops earlier returns false. The checks
// that can refuse the run come before SetBusy(true), so their early returns need not release the
// view. From there on, errors are caught here, so that SetBusy(false) is reached after a failure
// as well.
bool TWebAlbumGenerator::Run() {
    bool anyChecked = false;
    for (const TWebAlbumLine& line : FLines) anyChecked = anyChecked || line.Checked;
    if (!anyChecked) {
        MessageDlg(QStringLiteral("Es ist kein Bild mit einem grünen Häkchen markiert."), mtInformation, mbOK, 0);
        return false;
    }
    if (!Prepare()) return false;

    FView.SetBusy(true);
    FirstPageName.clear();
    Missing.clear();
    // Names from an earlier run may be forgotten, because Unique also looks at the disk.
    FTaken.clear();
    bool close = false;
    try {
        // The folders are created in order of need and the first failure ends the chain, each
        // ForceDir having shown its own message. The page folder is made only when picture pages
        // are wanted.
        if (ForceDir(Preset.MainDir)) {
            // Without sub-folders the folder names stay as typed: the
            // folders are the main folder then, and the names are there
            // when the sub-folders are switched on again.
            const bool folders = !Preset.UseSubDirs ||
                                 (ForceDir(PictureFolder()) && (!Preset.MakePicturePages || ForceDir(PageFolder())));
            if (folders) close = CreateWebPages();
        }
    } catch (...) {
        // GenerateWebPages takes a non-null FIndex as the sign that an index is being written, so
        // one left open by the exception is dropped before the error is shown. The conversions
        // have already ended by then, during unwinding.
        FIndex.reset();
        Application::HandleException(std::current_exception());
        close = false;
    }
    FView.SetBusy(false);
    return close;
}

// When the generation is broken off, neither the missing pictures nor the exit dialog are shown.
// FirstPageName is still empty here if no picture pages were made.
bool TWebAlbumGenerator::CreateWebPages() {
    if (!GenerateWebPages()) return false;
    ReportMissing();
    return FView.ShowExitDialog(FirstPageName);
}

void TWebAlbumGenerator::ReportMissing() {
    if (Missing.isEmpty()) return;
    // Keeps the message box to a readable height: 18 missing pictures show 15 names and "...",
    // exactly 15 show no dots.
    QStringList names = Missing.mid(0, MaxNamesReported);
    if (Missing.size() > MaxNamesReported) names << QStringLiteral("...");
    MessageDlg(QStringLiteral("Folgende Bilder fehlen in der Webseite:\r\r") + names.join(QLatin1Char('\r')), mtWarning,
               mbOK, 0);
}

void TWebAlbumGenerator::ShowProgress() {
    if (TProgressBar* bar = FView.WholeProgressBar()) {
        bar->SetMax(FWholeMax);
        bar->SetPosition(FWholePosition);
    }
    const QString text = PercentText(FWholePosition, FWholeMax);
    // The bar follows each call, but the text is sent and messages are processed only when the
    // rounded percentage changes. User events can therefore arrive in the middle of a run, which
    // is why the view is set busy for its duration.
    if (text == FShownPercent) return;
    FShownPercent = text;
    FView.SetProgressText(text);
    FView.ProcessMessages();
}

// Copies the background, opens the index, then takes the checked pictures in list order, adding a
// cell and a page for each, and finally completes the last page and the index. Returns false if
// the user declines to go on without the background or if the program is asked to end.
bool TWebAlbumGenerator::GenerateWebPages() {
    const TMyHTMLPreset& p = Preset;
    FBackgroundName.clear();
    if (!p.BackgroundPicture.isEmpty()) {
        const QString located = LocateFile(p.BackgroundPicture, FDocumentFileName);
        const QString name = StoredPath::BareName(p.BackgroundPicture);
        const QString target = PictureFolder() + QLatin1Char('/') + name;
        if (!located.isEmpty() && CopyFileWithProgress(located, target, nullptr)) {
            // Set only after a successful copy; while it is empty, pages are written without a
            // background. The target name is not made unique, so it is reserved here to keep
            // pictures from taking it.
            FBackgroundName = name;
            FTaken.insert(target);
        } else {
            const QString text =
                QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden!!!").arg(p.BackgroundPicture, target) +
                QStringLiteral(
                    "\r\rEs handelt sich hierbei nur im das Hintergrundbild. Soll mit der "
                    "Webseitenerstellung fortgefahren werden?");
            if (MessageDlg(text, mtError, mbYes | mbNo, 0) != mrYes) return false;
        }
    }

    PreviousPage.clear();
    CurrentPage.clear();
    NextPage.clear();
    if (p.MakeIndexPage) {
        // Replaced under its name at the end; no page may take that name meanwhile.
        FTaken.insert(p.MainDir + QLatin1Char('/') + p.MainFilename);
        BeginIndexPage();
    }

    int checked = 0;
    for (const TWebAlbumLine& line : FLines) checked += line.Checked ? 1 : 0;
    FView.SetFileName(QString());
    FWholeMax = 100;
    FWholePosition = 0;
    // An empty text equals no percentage, so the next ShowProgress sends "0%" even though the
    // previous run ended on the same text.
    FShownPercent.clear();
    ShowProgress();
    FWholeMax = checked;

    // A page is written once the next picture is accepted, so that its
    // next link leads to a page that exists.
    struct Pending {
        TPicInfoObject Picture;
        QString Link;
    };
    // Holds the picture whose page is still to be written. It stays null when no picture pages are
    // wanted, which turns both uses of writePending into no-ops.
    std::unique_ptr<Pending> pending;
    const auto writePending = [&](const QString& next) {
        if (!pending) return;
        // An empty next marks the last page, which then gets no next link. WritePicturePage also
        // reads CurrentPage and PreviousPage, so this has to run before the loop moves them on.
        NextPage = next;
        WritePicturePage(pending->Picture, pending->Link);
    };

    // Same filter and order as the loop below, which matches results to lines purely by sequence.
    // The pointers lead into FLines, so the list must not change until the conversions have ended.
    std::vector<const TPicInfoObject*> pictures;
    for (const TWebAlbumLine& line : FLines)
        if (line.Checked) pictures.push_back(&line.Picture);
    BeginConversions(std::move(pictures));
    // However the run ends: what has not begun is dropped, the rest awaited.
    struct TEndConversions {
        TWebAlbumGenerator& Run;
        // Runs on the early return and on an exception too, so no conversion outlives the loop
        // that takes its results.
        ~TEndConversions() { Run.FPipeline.reset(); }
    } endConversions{*this};

    const std::size_t count = FLines.size();
    std::size_t i = 0;
    WrittenCount = 0;
    // One turn per table row. Unchecked lines and failed pictures advance i without using a
    // column, so five published pictures in three columns fill rows of three and two. TabCols must
    // be at least 1, or i would never advance.
    while (i < count) {
        ColumnCounter = 0;
        if (FIndex) FIndex->OpenBlock(QStringLiteral("TR"));
        while (i < count && ColumnCounter < p.TabCols) {
            FWholePosition = WrittenCount;
            ShowProgress();
            const TWebAlbumLine& line = FLines[i];
            if (!line.Checked) {
                ++i;
                continue;
            }
            // The program is asked to end: no further picture, no index.
            if (QuitSignals::Requested()) return false;
            const TPicInfoObject& picture = line.Picture;
            FView.SetFileName(picture.FileName);
            // Taken once for every checked line, before anything can skip the picture; otherwise
            // all later pictures would receive the result of their predecessor.
            const TConvertedPicture converted = NextConverted();
            TPublishedPicture published;
            // Numbers count published pictures, not lines: if the second of three fails, the third
            // becomes number 2 and no gap appears.
            if (!MakeThumbnail(WrittenCount + 1, converted, published)) {
                Missing << picture.FileName;
                ++i;
                continue;
            }
            PublishPicture(picture, converted, published);
            // The name is fixed now because the index cell links to the page, although the file is
            // written only at a later step.
            const QString page = p.MakePicturePages ? NextPageName(WrittenCount + 1) : QString();
            if (FIndex) WriteIndexCell(picture, page, published);
            ++i;
            ++ColumnCounter;
            if (FIndex) FIndex->CloseBlock();  // TD
            ++WrittenCount;
            if (p.MakePicturePages) {
                // Order matters. When the third picture arrives, CurrentPage is still page 2 and
                // PreviousPage page 1, so page 2 is written with page 3 as next; only then do the
                // names shift to 2 and 3.
                writePending(page);
                if (pending) PreviousPage = CurrentPage;
                CurrentPage = page;
                pending = std::make_unique<Pending>(Pending{picture, published.PictureLink});
            }
        }
        if (FIndex) FIndex->CloseBlock();  // TR
    }
    writePending(QString());
    if (FIndex) FinishIndexPage();

    if (TProgressBar* bar = FView.FileProgressBar()) bar->SetPosition(0);
    FWholePosition = 0;
    ShowProgress();
    if (TProgressBar* bar = FView.WholeProgressBar()) bar->SetPosition(0);
    FView.SetFileName(QString());
    return true;
}

// Returns a full path. If the plain name is in use Unique picks another, so the number in the file
// name need not match the picture's number.
QString TWebAlbumGenerator::NextPageName(int number) {
    return Unique(PageFolder() + QLatin1Char('/') + PicturePagePrefix + QString::number(number) +
                  QStringLiteral(".htm"));
}

// The background arrives as a finished link, since the index and the picture pages may lie in
// different folders and reach the same file differently.
void TWebAlbumGenerator::WriteHead(THTML& page, const QString& background) const {
    page.WriteMeta(QStringLiteral("author"), QStringLiteral("Tamo-Software Lumivex %1").arg(QStringLiteral("2.0")));
    page.WriteMeta(QStringLiteral("description"),
                   QStringLiteral("Seite erstellt mit Tamo-Software Lumivex (%1)").arg(HomePageHost()));
    page.OpenBody(background, Preset.BGColor, Preset.TextColor, Preset.LinkColor, Preset.ALinkColor, Preset.VLinkColor);
}

void TWebAlbumGenerator::WriteFooter(THTML& page) const {
    if (!FSettings.HTMLAddCopyright) return;
    page.OpenBlock(QStringLiteral("FONT"), QStringLiteral("SIZE=-3"));
    page.BeginInline();
    page.WriteText(QStringLiteral("Seite erstellt mit Tamo-Software Lumivex "));
    page.WriteLink(TAboutForm::HomePage, HomePageHost());
    page.EndInline();
    page.CloseBlock();
}

// Leaves the TABLE open for the rows; FinishIndexPage closes it. The background must have been
// copied before, because its name goes into the head.
void TWebAlbumGenerator::BeginIndexPage() {
    const TMyHTMLPreset& p = Preset;
    FIndex = std::make_unique<THTML>(p.MainDir + QLatin1Char('/') + p.MainFilename);
    THTML& index = *FIndex;
    // Stays off except while a picture's comment is written, so WriteIndexCell escapes the shown
    // name itself.
    index.ConvertSpecial = false;
    WriteHead(index, FBackgroundName.isEmpty() ? QString() : Link(FBackgroundName, p.PicDir));
    index.OpenBlock(QStringLiteral("H1"));
    index.WriteText(p.TabHeadLine);
    index.CloseBlock();
    if (!p.TabUserText1.isEmpty()) {
        if (p.TabDevider) index.WriteTag(QStringLiteral("HR"));
        index.WriteTextLine(p.TabUserText1);
    }
    if (p.TabDevider) index.WriteTag(QStringLiteral("HR"));
    index.OpenBlock(QStringLiteral("TABLE"), QStringLiteral("WIDTH=\"100%\" BORDER=%1").arg(p.TabBorderWidth));
}

// Needs an open FIndex and leaves the TD open; the caller closes it.
void TWebAlbumGenerator::WriteIndexCell(const TPicInfoObject& picture, const QString& pagePath,
                                        const TPublishedPicture& published) {
    const TMyHTMLPreset& p = Preset;
    THTML& index = *FIndex;
    // Whole percent per column: three columns give 33, six give 17. Under the default rounding
    // mode halves go to the even number, so eight columns give 12, unlike in PercentText.
    const long double width = std::nearbyint(100.0L / p.TabCols);
    index.OpenBlock(QStringLiteral("TD"), QStringLiteral("WIDTH=\"%1%\"").arg(static_cast<long long>(width)));
    index.OpenBlock(QStringLiteral("CENTER"));
    // The cell leads straight to the picture unless picture pages are made; without them pagePath
    // is empty and must not be used.
    QString target = published.PictureLink;
    if (p.MakePicturePages) target = Link(QFileInfo(pagePath).fileName(), p.HTMLDir);
    index.OpenBlock(QStringLiteral("A"), QStringLiteral("HREF=\"%1\"").arg(target));
    if (p.ShowThumbNails) {
        index.WriteTag(QStringLiteral("IMAGE"), QStringLiteral("SRC=\"%1\" BORDER=\"0\"").arg(published.ThumbnailLink));
        index.NoBreak();
        index.WriteBR();
    }
    if (p.ShowPicNames) {
        index.WriteText(ShownName(published.ShownName));
        index.WriteBR();
    }
    index.CloseBlock();  // A
    index.CloseBlock();  // CENTER
    // Written after A and CENTER are closed, so the comment is neither part of the link nor
    // centred.
    if (p.ShowDescription && !picture.Comment.isEmpty()) {
        index.ConvertSpecial = FSettings.ConvertDescriptionsTags;
        index.WriteText(picture.Comment);
        index.ConvertSpecial = false;
        index.WriteBR();
    }
}

void TWebAlbumGenerator::FinishIndexPage() {
    const TMyHTMLPreset& p = Preset;
    THTML& index = *FIndex;
    index.CloseBlock();  // TABLE
    if (!p.TabUserText2.isEmpty()) {
        if (p.TabDevider) index.WriteTag(QStringLiteral("HR"));
        index.WriteTextLine(p.TabUserText2);
    }
    if (p.TabDevider)
        index.WriteTag(QStringLiteral("HR"));
    else
        index.WriteBR();
    WriteFooter(index);
    index.Close();
    // Has to come last: index refers to the object that this destroys.
    FIndex.reset();
}

// The file to write and its neighbours come from CurrentPage, PreviousPage and NextPage, which the
// loop in GenerateWebPages must have set.
void TWebAlbumGenerator::WritePicturePage(const TPicInfoObject& picture, const QString& pictureLink) {
    const TMyHTMLPreset& p = Preset;
    // Pages are written in list order, so the first call of a run, after Run has cleared the name,
    // records the first page.
    if (FirstPageName.isEmpty()) FirstPageName = CurrentPage;
    THTML page(CurrentPage);
    page.ConvertSpecial = false;
    // Page and picture folders are siblings below the main folder, so the link climbs one level
    // first, as in "../images/back.jpg"; without sub-folders the bare name is enough.
    QString background;
    if (!FBackgroundName.isEmpty())
        background = p.UseSubDirs ? QStringLiteral("../") + EncodeURLSegment(p.PicDir) + QLatin1Char('/') +
                                        EncodeURLSegment(FBackgroundName)
                                  : EncodeURLSegment(FBackgroundName);
    WriteHead(page, background);
    page.OpenBlock(QStringLiteral("H1"));
    page.WriteText(p.PicHeadLine);
    page.CloseBlock();
    if (!p.PicUserText1.isEmpty()) {
        if (p.PicDevider) page.WriteTag(QStringLiteral("HR"));
        page.WriteTextLine(p.PicUserText1);
    }
    if (p.PicDevider) page.WriteTag(QStringLiteral("HR"));
    page.OpenBlock(QStringLiteral("CENTER"));
    if (p.PicShowBorder) {
        page.OpenBlock(QStringLiteral("TABLE"), QStringLiteral("BORDER=\"%1\"").arg(p.PicBorderWidth));
        page.OpenBlock(QStringLiteral("TR"));
        page.BeginInline();
        page.OpenBlock(QStringLiteral("TD"));
    }
    // A link valid from the main folder, ./images/x.jpg, becomes
    // ../images/x.jpg from the page folder.
    const QString source = pictureLink.startsWith(QLatin1String("./")) ? QLatin1Char('.') + pictureLink : pictureLink;
    page.WriteTag(QStringLiteral("IMAGE"), QStringLiteral("SRC=\"%1\"").arg(source));
    if (p.PicShowBorder) {
        page.CloseBlock();  // TD
        page.CloseBlock();  // TR
        page.EndInline();
        page.CloseBlock();  // TABLE
    }
    page.CloseBlock();  // CENTER
    if (p.PicShowDescription && !picture.Comment.isEmpty()) {
        page.ConvertSpecial = FSettings.ConvertDescriptionsTags;
        page.WriteText(picture.Comment);
        page.ConvertSpecial = false;
        page.WriteBR();
    }
    if (!p.PicUserText2.isEmpty()) {
        if (p.PicDevider) page.WriteTag(QStringLiteral("HR"));
        page.WriteTextLine(p.PicUserText2);
    }
    if (p.CreateNavigation) {
        if (p.PicDevider)
            page.WriteTag(QStringLiteral("HR"));
        else
            page.WriteBR();
        if (p.NavCenter) page.OpenBlock(QStringLiteral("CENTER"));
        page.BeginInline();
        // The first page has no previous link and the last no next link. Picture pages share a
        // folder, so the file name alone serves as the link; the index lies one level up when
        // sub-folders are used.
        if (!PreviousPage.isEmpty())
            page.WriteText(FormatOneString(p.NavPrev, EncodeURLSegment(QFileInfo(PreviousPage).fileName())));
        if (!NextPage.isEmpty())
            page.WriteText(FormatOneString(p.NavNext, EncodeURLSegment(QFileInfo(NextPage).fileName())));
        if (p.MakeIndexPage)
            page.WriteText(FormatOneString(p.NavBack, p.UseSubDirs
                                                          ? QStringLiteral("../") + EncodeURLSegment(p.MainFilename)
                                                          : EncodeURLSegment(p.MainFilename)));
        page.EndInline();
        if (p.NavCenter) page.CloseBlock();
    }
    if (p.PicDevider) {
        page.WriteTag(QStringLiteral("HR"));
    } else {
        page.WriteBR();
        page.NoBreak();
        page.WriteBR();
    }
    WriteFooter(page);
    page.Close();
}
