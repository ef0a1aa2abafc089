#pragma once
// The web-album settings: every choice of one album, saved with the colour
// preset as the album-settings chunk of the preset file.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "publish/HTMLTools.h"
#include "publish/JPEGCompressionDlg.h"

class QListWidget;
class QStackedWidget;
class QTabWidget;
class QWidget;

struct TThumbNailSize {
    int Width;
    int Height;
};
constexpr std::array<TThumbNailSize, 4> ThumbNailSizes{{{60, 60}, {80, 80}, {100, 100}, {120, 120}}};
// The largest thumbnail side in pixels, for presets and the dialog alike.
constexpr int MaxThumbSize = 2000;
// The widest thumbnail shadow that leaves at least one pixel of picture.
constexpr int MaxThumbShadowWidth(int width, int height) { return (width < height ? width : height) - 1; }

// The album's main folder unless the user chose another: html-lumivex in
// the home folder.
QString DefaultMainDir();

class TMyHTMLPreset : public THTMLPreset {
public:
    TMyHTMLPreset();
    TMyHTMLPreset(const TMyHTMLPreset&) = default;
    TMyHTMLPreset& operator=(const TMyHTMLPreset&) = default;
    ~TMyHTMLPreset() override;

    QString TabHeadLine;
    QString TabUserText1;
    QString TabUserText2;
    std::int32_t TabCols = 5;
    std::int32_t TabBorderWidth = 0;
    bool ShowPicNames = false;
    bool ShowDescription = false;
    bool ShowThumbNails = true;
    std::int32_t ThumbWidth = ThumbNailSizes[0].Width;
    std::int32_t ThumbHeight = ThumbNailSizes[0].Height;
    bool ThumbKeepProportions = true;
    bool ThumbShadow = true;
    std::int32_t ThumbShadowWidth = 5;
    bool MakeIndexPage = true;
    bool MakePicturePages = true;
    QString PicDir;
    QString HTMLDir;
    QString MainDir;
    bool UseSubDirs = true;
    bool ForInternet = true;
    QString MainFilename;
    QString ConvertExts;
    QString CopyExts;
    QString PicHeadLine;
    QString PicUserText1;
    QString PicUserText2;
    bool PicShowBorder = true;
    std::int32_t PicBorderWidth = 3;
    bool PicShowDescription = true;
    bool GenerateShadow = false;
    std::int32_t ShadowWidth = 5;
    bool CreateNavigation = true;
    bool PicDevider = true;
    bool TabDevider = false;
    TJPEGCompression PictureCompression{1, 40};
    TJPEGCompression ThumbCompression{1, 40};
    QString NavPrev;
    QString NavBack;
    QString NavNext;
    bool NavCenter = false;

    static QString ListBoxToExtList(const QListWidget& listBox);
    static void ExtListToListBox(const QString& text, QListWidget& listBox);

    // A preset file is outside input, and the wizard's fields are typed
    // freely: integers go to the wizard's ranges, a link format the
    // formatter refuses gets its default, a Windows main folder the default,
    // a background picture of Windows form or of an unknown type is
    // dropped. Bad folder and file names are reset here too; a run stops
    // at them instead (BadName).
    QStringList Sanitise() override;
    // The first folder or page name that may not be used, or a null string:
    // with UseSubDirs, PicDir and HTMLDir must each be one plain name, and
    // MainFilename must be a plain name ending in .htm or .html.
    QString BadName() const;

protected:
    void WriteExtra(c_qyfile& file) override;
    void ReadExtra(c_qyfile& file) override;
    std::vector<QString*> ExtraStrings() override;
    std::unique_ptr<THTMLPreset> Clone() const override;
    void Assign(const THTMLPreset& source) override;
};

// One plain name: no separator, not "." or "..", not empty.
bool IsPlainName(const QString& name);

// The page of that name; the last one wins. Exception when there is none.
QWidget* FindTabSheet(const QTabWidget& pageControl, const QString& name);
QWidget* FindTabSheet(const QStackedWidget& pageControl, const QString& name);
