#include "publish/HtmlAssistentUnit.h"

#include <QDir>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <cstring>

#include "core/QyFile.h"
#include "core/Tools.h"
#include "platform/system/StoredPath.h"

namespace {

QString DefaultConvertExts(bool copy) {
    QString list;
    for (const char* ext : PictureExtensions) {
        const bool copied = std::strcmp(ext, "JPG") == 0 || std::strcmp(ext, "JPEG") == 0;
        if (copied == copy) list += QLatin1String(ext) + QLatin1Char(';');
    }
    return list;
}

void ReadFlag(c_qyfile& file, bool& flag) {
    std::uint8_t b = 0;
    file.ReadByte(b);
    flag = b != 0;
}

void ReadRecord(c_qyfile& file, TJPEGCompression& record) {
    std::uint8_t raw[2];
    file.DataFile.ReadBuffer(raw, 2);
    record.Progressive = raw[0];
    record.Quality = raw[1];
}

void WriteRecord(c_qyfile& file, const TJPEGCompression& record) {
    const std::uint8_t raw[2] = {record.Progressive, record.Quality};
    file.DataFile.WriteBuffer(raw, 2);
}

// Clamps value into lo..hi; answers whether it had to.
bool Clamp(std::int32_t& value, std::int32_t lo, std::int32_t hi) {
    const std::int32_t clamped = std::clamp(value, lo, hi);
    const bool changed = clamped != value;
    value = clamped;
    return changed;
}

bool SaneRecord(TJPEGCompression& record) {
    bool changed = false;
    if (record.Quality > 100) {
        record.Quality = 100;
        changed = true;
    }
    if (record.Progressive > 1) {
        record.Progressive = 1;
        changed = true;
    }
    return changed;
}

bool IsPageName(const QString& name) {
    return IsPlainName(name) && (name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
                                 name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive));
}

}  // namespace

QString DefaultMainDir() { return QDir::homePath() + QStringLiteral("/html-lumivex"); }

bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

TMyHTMLPreset::TMyHTMLPreset()
    : TabHeadLine(QStringLiteral("Bilder")),
      TabUserText1(QStringLiteral("Klicken Sie auf die Bilder, um sie in Originalgröße zu sehen.")),
      PicDir(QStringLiteral("images")),
      HTMLDir(QStringLiteral("html")),
      MainDir(DefaultMainDir()),
      MainFilename(QStringLiteral("index.htm")),
      ConvertExts(DefaultConvertExts(false)),
      CopyExts(DefaultConvertExts(true)),
      PicHeadLine(QStringLiteral("Lumivex")),
      NavPrev(QStringLiteral("[<A HREF=\"%s\">Voriges Bild</A>]")),
      NavBack(QStringLiteral("[<A HREF=\"%s\">Zurück zur Übersicht</A>]")),
      NavNext(QStringLiteral("[<A HREF=\"%s\">Nächstes Bild</A>]")) {}

TMyHTMLPreset::~TMyHTMLPreset() = default;

std::unique_ptr<THTMLPreset> TMyHTMLPreset::Clone() const { return std::make_unique<TMyHTMLPreset>(*this); }

void TMyHTMLPreset::Assign(const THTMLPreset& source) {
    if (const auto* preset = dynamic_cast<const TMyHTMLPreset*>(&source))
        *this = *preset;
    else
        THTMLPreset::operator=(source);
}

std::vector<QString*> TMyHTMLPreset::ExtraStrings() {
    return {&TabHeadLine, &TabUserText1, &TabUserText2, &PicDir,       &HTMLDir, &MainDir, &MainFilename, &ConvertExts,
            &CopyExts,    &PicHeadLine,  &PicUserText1, &PicUserText2, &NavPrev, &NavBack, &NavNext};
}

void TMyHTMLPreset::WriteExtra(c_qyfile& file) {
    file.WriteString(TabHeadLine);
    file.WriteString(TabUserText1);
    file.WriteString(TabUserText2);
    file.WriteInteger(TabCols);
    file.WriteInteger(TabBorderWidth);
    file.WriteByte(ShowPicNames);
    file.WriteByte(ShowDescription);
    file.WriteByte(ShowThumbNails);
    file.WriteInteger(ThumbWidth);
    file.WriteInteger(ThumbHeight);
    file.WriteByte(ThumbKeepProportions);
    file.WriteByte(ThumbShadow);
    file.WriteInteger(ThumbShadowWidth);
    file.WriteByte(MakeIndexPage);
    file.WriteByte(MakePicturePages);
    file.WriteString(PicDir);
    file.WriteString(HTMLDir);
    file.WriteString(MainDir);
    file.WriteByte(UseSubDirs);
    file.WriteByte(ForInternet);
    file.WriteString(MainFilename);
    file.WriteString(ConvertExts);
    file.WriteString(CopyExts);
    file.WriteString(PicHeadLine);
    file.WriteString(PicUserText1);
    file.WriteString(PicUserText2);
    file.WriteByte(PicShowBorder);
    file.WriteInteger(PicBorderWidth);
    file.WriteByte(PicShowDescription);
    file.WriteByte(GenerateShadow);
    file.WriteInteger(ShadowWidth);
    file.WriteByte(CreateNavigation);
    file.WriteString(NavPrev);
    file.WriteString(NavBack);
    file.WriteString(NavNext);
    file.WriteByte(NavCenter);
    file.WriteByte(PicDevider);
    file.WriteByte(TabDevider);
    WriteRecord(file, PictureCompression);
    WriteRecord(file, ThumbCompression);
}

void TMyHTMLPreset::ReadExtra(c_qyfile& file) {
    file.ReadString(TabHeadLine);
    file.ReadString(TabUserText1);
    file.ReadString(TabUserText2);
    file.ReadInteger(TabCols);
    file.ReadInteger(TabBorderWidth);
    ReadFlag(file, ShowPicNames);
    ReadFlag(file, ShowDescription);
    ReadFlag(file, ShowThumbNails);
    file.ReadInteger(ThumbWidth);
    file.ReadInteger(ThumbHeight);
    ReadFlag(file, ThumbKeepProportions);
    ReadFlag(file, ThumbShadow);
    file.ReadInteger(ThumbShadowWidth);
    ReadFlag(file, MakeIndexPage);
    ReadFlag(file, MakePicturePages);
    file.ReadString(PicDir);
    file.ReadString(HTMLDir);
    file.ReadString(MainDir);
    ReadFlag(file, UseSubDirs);
    ReadFlag(file, ForInternet);
    file.ReadString(MainFilename);
    file.ReadString(ConvertExts);
    file.ReadString(CopyExts);
    file.ReadString(PicHeadLine);
    file.ReadString(PicUserText1);
    file.ReadString(PicUserText2);
    ReadFlag(file, PicShowBorder);
    file.ReadInteger(PicBorderWidth);
    ReadFlag(file, PicShowDescription);
    ReadFlag(file, GenerateShadow);
    file.ReadInteger(ShadowWidth);
    ReadFlag(file, CreateNavigation);
    file.ReadString(NavPrev);
    file.ReadString(NavBack);
    file.ReadString(NavNext);
    ReadFlag(file, NavCenter);
    ReadFlag(file, PicDevider);
    ReadFlag(file, TabDevider);
    ReadRecord(file, PictureCompression);
    ReadRecord(file, ThumbCompression);
}

QString TMyHTMLPreset::BadName() const {
    if (UseSubDirs) {
        if (!IsPlainName(PicDir)) return PicDir;
        if (!IsPlainName(HTMLDir)) return HTMLDir;
    }
    if (!IsPageName(MainFilename)) return MainFilename.isNull() ? QStringLiteral("") : MainFilename;
    return QString();
}

QStringList TMyHTMLPreset::Sanitise() {
    QStringList reset = THTMLPreset::Sanitise();
    const TMyHTMLPreset defaults;
    const auto note = [&reset](bool changed, const char* name) {
        if (changed) reset << QString::fromUtf8(name);
    };
    if (UseSubDirs) {
        if (!IsPlainName(PicDir)) {
            PicDir = defaults.PicDir;
            reset << QStringLiteral("Unterverzeichnis für die Bilder");
        }
        if (!IsPlainName(HTMLDir)) {
            HTMLDir = defaults.HTMLDir;
            reset << QStringLiteral("Unterverzeichnis für die HTML-Seiten");
        }
    }
    if (!IsPageName(MainFilename)) {
        MainFilename = defaults.MainFilename;
        reset << QStringLiteral("Dateiname der Hauptseite");
    }
    if (IsWindowsPath(MainDir)) {
        MainDir = defaults.MainDir;
        reset << QStringLiteral("Hauptverzeichnis");
    }
    for (auto [format, standard, name] :
         {std::tuple{&NavPrev, &defaults.NavPrev, "Navigationslink „Voriges Bild“"},
          std::tuple{&NavNext, &defaults.NavNext, "Navigationslink „Nächstes Bild“"},
          std::tuple{&NavBack, &defaults.NavBack, "Navigationslink „Zurück zur Übersicht“"}}) {
        if (!ValidLinkFormat(*format)) {
            *format = *standard;
            reset << QString::fromUtf8(name);
        }
    }
    note(Clamp(TabCols, 1, 100), "Spaltenanzahl der Tabelle");
    note(Clamp(TabBorderWidth, 0, 100), "Rahmenbreite der Tabelle");
    note(Clamp(PicBorderWidth, 1, 100), "Rahmenbreite der Bilder");
    note(Clamp(ShadowWidth, 1, 100), "Schattenbreite der Bilder");
    note(Clamp(ThumbWidth, 1, MaxThumbSize), "Breite der Thumbnails");
    note(Clamp(ThumbHeight, 1, MaxThumbSize), "Höhe der Thumbnails");
    note(Clamp(ThumbShadowWidth, 0, MaxThumbShadowWidth(ThumbWidth, ThumbHeight)), "Schattenbreite der Thumbnails");
    note(SaneRecord(PictureCompression), "JPEG-Kompression der Bilder");
    note(SaneRecord(ThumbCompression), "JPEG-Kompression der Thumbnails");
    return reset;
}

QString TMyHTMLPreset::ListBoxToExtList(const QListWidget& listBox) {
    QString list;
    for (int i = 0; i < listBox.count(); ++i) list += listBox.item(i)->text() + QLatin1Char(';');
    return list;
}

void TMyHTMLPreset::ExtListToListBox(const QString& text, QListWidget& listBox) {
    listBox.clear();
    QString rest = text;
    for (qsizetype semicolon = rest.indexOf(QLatin1Char(';')); semicolon >= 0;
         semicolon = rest.indexOf(QLatin1Char(';'))) {
        listBox.addItem(rest.left(semicolon));
        rest.remove(0, semicolon + 1);
    }
}

namespace {

// Tabs that show and pages without tabs are found the same way.
template <class PageControl>
QWidget* FindPage(const PageControl& pageControl, const QString& name) {
    QWidget* found = nullptr;
    for (int i = 0; i < pageControl.count(); ++i)
        if (pageControl.widget(i)->objectName() == name) found = pageControl.widget(i);
    if (!found) throw Exception(QStringLiteral("Tabsheet %1 gibt es in %2 nicht").arg(name, pageControl.objectName()));
    return found;
}

}  // namespace

QWidget* FindTabSheet(const QTabWidget& pageControl, const QString& name) { return FindPage(pageControl, name); }

QWidget* FindTabSheet(const QStackedWidget& pageControl, const QString& name) { return FindPage(pageControl, name); }
