#pragma once
// The web album's presets without any window: the colour preset and the
// album settings with their preset file, and the formatter that checks the
// navigation-link formats. Widget-free, so that the reader can be fuzzed.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Colors.h"
#include "publish/JPEGCompressionDlg.h"

class QListWidget;
class c_qyfile;

// The widest width or precision a conversion may ask for.
constexpr int MaxFormatWidth = 1000;
// The class library's Format with one string argument: "%%" and
// "%[0:][-][width][.prec]s"; anything else, a width or precision above
// MaxFormatWidth, or a second conversion that takes the next argument,
// raises EConvertError. uses counts the conversions that took the argument.
QString FormatOneString(const QString& format, const QString& argument, int* uses = nullptr);
// A navigation-link format: the formatter takes it, and it holds "%s",
// which receives the link target.
bool ValidLinkFormat(const QString& format);

// --- Colour preset ------------------------------------------------------------

constexpr std::uint32_t HTMLPresetFileType = 0x401;
constexpr std::int32_t ColorsChunkId = 0x100;
constexpr std::int32_t ExtraChunkId = 0x101;
// The UTF-8 form of every string of the preset, written when one did not
// fit Windows-1252; older readers skip it as an unknown chunk.
constexpr std::int32_t PresetUnicodeChunkId = 0x102;

class THTMLPreset {
public:
    THTMLPreset();
    THTMLPreset(const THTMLPreset&) = default;
    THTMLPreset& operator=(const THTMLPreset&) = default;
    virtual ~THTMLPreset();

    TColor BGColor;
    TColor TextColor;
    TColor LinkColor;
    TColor ALinkColor;
    TColor VLinkColor;
    QString BackgroundPicture;
    TColor SpareColor1;
    std::int32_t SpareNumber = 3;
    QString SpareText;
    TColor SpareColor2;

    // Replaces the file whole, or leaves it as it was on an error.
    void SaveToFile(const QString& fileName);
    // A preset file is outside input: it is read into a copy, which replaces
    // this object only when the whole file was read. Values a preset may
    // not hold are then reset, and one message lists them.
    void LoadFromFile(const QString& fileName);

    // Resets the values a preset may not hold; answers their German names.
    virtual QStringList Sanitise();

protected:
    virtual void WriteExtra(c_qyfile& file);
    virtual void ReadExtra(c_qyfile& file);
    // The strings of the album-settings chunk in file order, for the UTF-8
    // chunk.
    virtual std::vector<QString*> ExtraStrings();
    virtual std::unique_ptr<THTMLPreset> Clone() const;
    virtual void Assign(const THTMLPreset& source);

private:
    void ReadFile(const QString& fileName);
    std::vector<QString*> AllStrings();
};

// Whether a stored path has Windows form: a drive letter or a backslash.
bool IsWindowsPath(const QString& path);

// --- Album settings ------------------------------------------------------------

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
