/*
 * Formats the link texts of the album pages and keeps the album settings in a chunked preset file.
 * Loading works on a clone: the chunks are read into it, bad values are replaced, and only then is
 * the result assigned to the live object. The base class handles colours and the background
 * picture and calls virtual hooks, through which TMyHTMLPreset adds its own fields and checks. The
 * write order, the read order and the order of the string lists together make up the file format,
 * so they must change together.
 */
#include "publish/HTMLPreset.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/QyFile.h"
#include "core/Tools.h"
#include "core/Utf8Chunk.h"
#include "platform/system/Codec1252.h"
#include "platform/system/Exceptions.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"

// --- Formatter -----------------------------------------------------------------

QString FormatOneString(const QString& format, const QString& argument, int* uses) {
    // Builds the exception without throwing it, so that each call site shows its own throw.
    const auto invalid = [&]() -> EConvertError {
        return EConvertError(QStringLiteral("Format '%1' ungültig oder nicht vereinbar mit Argument").arg(format));
    };
    // Reads a run of ASCII digits at i, moves i past it and answers whether there was one. isDigit
    // also accepts digits of other scripts, hence the test below 128. The limit is checked after
    // every digit, so v cannot overflow: "2147483648" is refused at its last digit.
    const auto digits = [&](qsizetype& i, int& value) {
        const qsizetype start = i;
        long long v = 0;
        while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128) {
            v = v * 10 + (format[i].unicode() - '0');
            if (v > 0x7FFFFFFF) throw invalid();
            ++i;
        }
        value = int(v);
        return i > start;
    };
    QString out;
    int next = 0;  // the argument the next conversion without index takes
    int used = 0;
    // A conversion reads as %[index:][-][width][.precision]s, with "%%" for a percent sign. Every
    // step below leaves i on the next unread character, and the loop's ++i then passes the closing
    // s.
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i];
            continue;
        }
        // A single "%" at the end of the text has no conversion letter and is refused.
        if (++i >= format.size()) throw invalid();
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        int index = next;
        int number = 0;
        bool haveWidth = false;
        int width = 0;
        // Digits right after "%" are an index only if a colon follows, otherwise the width.
        // "%0:8s" gives index 0 and then width 8 from the second read; "%8s" gives width 8 at
        // once, and a "-" after it is no longer accepted.
        if (digits(i, number)) {
            if (i < format.size() && format[i] == QLatin1Char(':')) {
                index = number;
                ++i;
            } else {
                haveWidth = true;
                width = number;
            }
        }
        bool left = false;
        if (!haveWidth) {
            if (i < format.size() && format[i] == QLatin1Char('-')) {
                left = true;
                ++i;
            }
            haveWidth = digits(i, width);
        }
        int precision = -1;
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            ++i;
            // A dot without digits means precision 0, so "%.s" puts in nothing.
            if (!digits(i, precision)) precision = 0;
        }
        // A width or precision beyond any link is a preset's way to fill the
        // memory: refused like any other bad format.
        if (width > MaxFormatWidth || precision > MaxFormatWidth) throw invalid();
        // Any letter but s or S is refused, since the argument is a string; so is a format that
        // ends before its letter.
        if (i >= format.size() || (format[i] != QLatin1Char('s') && format[i] != QLatin1Char('S'))) throw invalid();
        if (index != 0) throw invalid();  // there is only the one argument
        // A second conversion without index would take argument 1 and is refused, so "%s %s"
        // fails. An explicit index may use the argument again: "%s %0:s" is accepted and counts
        // two uses.
        next = index + 1;
        ++used;
        QString value = argument;
        // Cutting comes before padding: "%8.3s" with "Hallo" first gives "Hal", then five spaces
        // in front of it.
        if (precision >= 0 && precision < value.size()) value.truncate(precision);
        if (haveWidth && width > value.size()) {
            const QString pad(width - value.size(), QLatin1Char(' '));
            value = left ? value + pad : pad + value;
        }
        out += value;
    }
    if (uses) *uses = used;
    return out;
}

bool ValidLinkFormat(const QString& format) {
    int uses = 0;
    try {
        FormatOneString(format, QStringLiteral("Hallo"), &uses);
    } catch (const EConvertError&) {
        return false;
    }
    // Both tests are needed. "%%s" contains the characters "%s" but converts nothing, so uses
    // stays 0; "%5s" converts the argument but lacks the literal "%s".
    return uses > 0 && format.contains(QLatin1String("%s"));
}

// --- Paths -----------------------------------------------------------------------

bool IsWindowsPath(const QString& path) { return StoredPath::HasDriveLetter(path) || path.contains(QLatin1Char('\\')); }

// --- THTMLPreset ---------------------------------------------------------------

namespace {

// Raw 4-byte values of the data file, little endian.
void WriteRaw32(c_qyfile& file, std::int32_t value) {
    // Shifted as unsigned and byte by byte, so the file has the same byte order on every machine
    // and negative values keep their bits.
    const auto v = std::uint32_t(value);
    const std::uint8_t raw[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    file.DataFile.WriteBuffer(raw, 4);
}

std::int32_t ReadRaw32(c_qyfile& file) {
    std::uint8_t raw[4];
    file.DataFile.ReadBuffer(raw, 4);
    return std::int32_t(std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 | std::uint32_t(raw[2]) << 16 |
                        std::uint32_t(raw[3]) << 24);
}

// Lower case and without a dot, as Sanitise compares them with the lower-cased suffix.
const char* const ImageExtensions[] = {"gif", "jpg", "jpeg", "png", "bmp"};

}  // namespace

// SpareColor2 copies BGColor, and members are initialised in the order the class declares them, so
// BGColor must be declared before it.
THTMLPreset::THTMLPreset()
    : BGColor(RGBColor(0xC0, 0xC0, 0xC0)),
      TextColor(RGBColor(0x00, 0x00, 0x00)),
      LinkColor(RGBColor(0x00, 0x00, 0xEE)),
      ALinkColor(RGBColor(0xFF, 0xFF, 0xFF)),
      VLinkColor(RGBColor(0x85, 0x1A, 0x8B)),
      SpareColor1(RGBColor(0x00, 0x00, 0x00)),
      SpareColor2(BGColor) {}

THTMLPreset::~THTMLPreset() = default;

void THTMLPreset::WriteExtra(c_qyfile&) {}
void THTMLPreset::ReadExtra(c_qyfile&) {}
std::vector<QString*> THTMLPreset::ExtraStrings() { return {}; }
std::unique_ptr<THTMLPreset> THTMLPreset::Clone() const { return std::make_unique<THTMLPreset>(*this); }
void THTMLPreset::Assign(const THTMLPreset& source) { *this = source; }

// The order here is the order of the strings in the Unicode chunk: the two of the base class, then
// those of the derived class. The pointers lead into this object and end with it.
std::vector<QString*> THTMLPreset::AllStrings() {
    std::vector<QString*> all = {&BackgroundPicture, &SpareText};
    for (QString* s : ExtraStrings()) all.push_back(s);
    return all;
}

void THTMLPreset::SaveToFile(const QString& fileName) {
    c_qyfile file(fileName, qmCreate);
    file.SetFileType(HTMLPresetFileType);
    file.WriteChunk(ColorsChunkId, [&] {
        WriteRaw32(file, BGColor);
        WriteRaw32(file, TextColor);
        WriteRaw32(file, LinkColor);
        WriteRaw32(file, ALinkColor);
        WriteRaw32(file, VLinkColor);
        file.WriteString(BackgroundPicture);
        WriteRaw32(file, SpareColor1);
        WriteRaw32(file, SpareNumber);
        WriteRaw32(file, SpareColor2);
        file.WriteString(SpareText);
    });
    // Written for every preset; with the base class's empty hook it consists of the chunk header
    // alone.
    file.WriteChunk(ExtraChunkId, [&] { WriteExtra(file); });
    QStringList strings;
    bool fitted = true;
    // Collects every string, including those that fit the code page, because the reader assigns
    // them by position and compares the total count.
    for (const QString* s : AllStrings()) {
        strings.append(*s);
        fitted = fitted && Codec1252::Fits(*s);
    }
    // Written only when at least one string has a character outside Windows-1252; otherwise the
    // strings in the chunks above already hold everything.
    if (!fitted) {
        file.WriteChunk(PresetUnicodeChunkId, [&] {
            file.WriteInteger(std::int32_t(strings.size()));
            WriteUtf8Strings(file, strings);
        });
    }
    file.close();
}

// Changes this object field by field and may throw in the middle, leaving it half read.
// LoadFromFile therefore calls it on a clone.
void THTMLPreset::ReadFile(const QString& fileName) {
    c_qyfile file(fileName, qmRead);
    if (file.Header.FileType != HTMLPresetFileType)
        throw EQyFileError(fileName, QStringLiteral("Diese Datei ist kein HTML-Preset!!!"));
    QStringList unicode;
    bool haveUnicode = false;
    for (std::int32_t i = 0; i < file.Header.ChunkCount; ++i) {
        // Taken before the header is read, because header.Size counts the header too: start +
        // header.Size is where the next chunk begins.
        const qint64 start = file.DataFile.Position();
        TChunkHeader header;
        file.ReadChunkHeader(header);
        switch (header.Id) {
        case ColorsChunkId:
            BGColor = ReadRaw32(file);
            TextColor = ReadRaw32(file);
            LinkColor = ReadRaw32(file);
            ALinkColor = ReadRaw32(file);
            VLinkColor = ReadRaw32(file);
            file.ReadString(BackgroundPicture);
            SpareColor1 = ReadRaw32(file);
            SpareNumber = ReadRaw32(file);
            SpareColor2 = ReadRaw32(file);
            file.ReadString(SpareText);
            break;
        case ExtraChunkId:
            // A plain colour preset writes this chunk empty: no album settings.
            if (header.Size > ChunkHeaderSize) ReadExtra(file);
            break;
        case PresetUnicodeChunkId: {
            std::int32_t count = 0;
            file.ReadInteger(count);
            haveUnicode = ReadUtf8Strings(file, start + header.Size, count, unicode);
            break;
        }
        // An unknown chunk is passed over by the seek below, so it does not stop the load.
        default: break;
        }
        // Goes to the next chunk by its stored size, however much of this one was read.
        file.DataFile.Seek(start + header.Size);
    }
    file.close();
    // The UTF-8 strings replace the code-page ones only when they are the
    // strings this object has.
    const std::vector<QString*> strings = AllStrings();
    // A plain THTMLPreset has 2 strings and a TMyHTMLPreset 17. When the plain one reads an
    // album's file, the counts differ and the code-page strings stay. This waits until all chunks
    // are read, so a later chunk cannot overwrite the result.
    if (haveUnicode && unicode.size() == qsizetype(strings.size()))
        for (std::size_t i = 0; i < strings.size(); ++i) *strings[i] = unicode[qsizetype(i)];
}

// Any exception while reading leaves this object untouched, since Assign comes last. Clone is
// virtual, so the copy reads the extra chunk with the right class; it starts from the present
// values, so settings whose chunk the file lacks keep them.
void THTMLPreset::LoadFromFile(const QString& fileName) {
    std::unique_ptr<THTMLPreset> copy = Clone();
    copy->ReadFile(fileName);
    const QStringList reset = copy->Sanitise();
    Assign(*copy);
    if (!reset.isEmpty())
        MessageDlg(QStringLiteral("Einige Einstellungen der Datei %1 wurden zurückgesetzt:\r\r").arg(fileName) +
                       reset.join(QLatin1Char('\r')),
                   mtInformation, mbOK, 0);
}

QStringList THTMLPreset::Sanitise() {
    QStringList reset;
    // No background picture is a valid setting and is not reported as reset.
    if (!BackgroundPicture.isEmpty()) {
        const QString ext = QFileInfo(BackgroundPicture).suffix().toLower();
        bool known = false;
        for (const char* e : ImageExtensions) known = known || ext == QLatin1String(e);
        if (IsWindowsPath(BackgroundPicture) || !known) {
            BackgroundPicture.clear();
            reset << QStringLiteral("Hintergrundbild");
        }
    }
    return reset;
}

// --- TMyHTMLPreset ---------------------------------------------------------------

namespace {

// The two calls split the picture extensions without overlap: true gives the JPEG ones, false all
// the others. Every entry ends in ";", the last one too. The comparison is case-sensitive and
// expects the table in capitals.
QString DefaultConvertExts(bool copy) {
    QString list;
    for (const char* ext : PictureExtensions) {
        const bool copied = std::strcmp(ext, "JPG") == 0 || std::strcmp(ext, "JPEG") == 0;
        if (copied == copy) list += QLatin1String(ext) + QLatin1Char(';');
    }
    return list;
}

// Goes through a byte, so any value but 0 reads as true and no odd byte lands in a bool.
void ReadFlag(c_qyfile& file, bool& flag) {
    std::uint8_t b = 0;
    file.ReadByte(b);
    flag = b != 0;
}

// Takes both bytes as they are; SaneRecord brings them into range later.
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

// Only the upper limits need a test. A quality of 200 becomes 100, and a Progressive byte of 7
// becomes 1.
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

// Refuses an empty name, the two dot entries and both kinds of slash, so a name joined to a folder
// cannot lead out of it by such parts: "images" passes, "../images" does not.
bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Sanitise falls back on these values without checking them again, so each must satisfy its own
// rule: plain folder names, a page name ending in .htm or .html, and link formats with one "%s".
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

// A source of the same class replaces everything. From a plain colour preset only the base part is
// taken, and the album settings stay as they are.
void TMyHTMLPreset::Assign(const THTMLPreset& source) {
    if (const auto* preset = dynamic_cast<const TMyHTMLPreset*>(&source))
        *this = *preset;
    else
        THTMLPreset::operator=(source);
}

// ReadFile matches the Unicode strings to this list by position, so swapping two entries would put
// the text of existing files into the wrong fields. Adding one changes the count, and files with
// the old count then keep their code-page strings.
std::vector<QString*> TMyHTMLPreset::ExtraStrings() {
    return {&TabHeadLine, &TabUserText1, &TabUserText2, &PicDir,       &HTMLDir, &MainDir, &MainFilename, &ConvertExts,
            &CopyExts,    &PicHeadLine,  &PicUserText1, &PicUserText2, &NavPrev, &NavBack, &NavNext};
}

// The fields carry no tags or lengths of their own in the chunk, so ReadExtra must read them in
// exactly this order and with these types. One field moved on one side only would shift everything
// after it.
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

// Values arrive here unchecked; the ranges and names hold only after Sanitise has run.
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
    // The subfolder names count only when subfolders are used, so a bad one is ignored otherwise;
    // Sanitise makes the same distinction.
    if (UseSubDirs) {
        if (!IsPlainName(PicDir)) return PicDir;
        if (!IsPlainName(HTMLDir)) return HTMLDir;
    }
    // A null file name is answered as an empty but non-null string, to keep it distinct from the
    // null string returned below.
    if (!IsPageName(MainFilename)) return MainFilename.isNull() ? QStringLiteral("") : MainFilename;
    return QString();
}

// Replaces each bad setting by its default or the nearest allowed value and answers the display
// names of those changed, which LoadFromFile lists in its message. The base class goes first, so
// its entry leads the list.
QStringList TMyHTMLPreset::Sanitise() {
    QStringList reset = THTMLPreset::Sanitise();
    // A freshly built preset supplies the replacements, so the defaults are kept in one place.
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
    // Checked whether or not an index page is to be made.
    if (!IsPageName(MainFilename)) {
        MainFilename = defaults.MainFilename;
        reset << QStringLiteral("Dateiname der Hauptseite");
    }
    // A drive letter or a backslash marks a folder of another system, which is replaced by the
    // default below the home folder.
    if (IsWindowsPath(MainDir)) {
        MainDir = defaults.MainDir;
        reset << QStringLiteral("Hauptverzeichnis");
    }
    for (auto [format, standard, name] :
         {std::tuple{&NavPrev, &defaults.NavPrev, "Navigationslink „Voriges Bild“"},
          std::tuple{&NavNext, &defaults.NavNext, "Navigationslink „Nächstes Bild“"},
          std::tuple{&NavBack, &defaults.NavBack, "Navigationslink „Zurück zur Übersicht“"}}) {
        // The same test as in the links dialog, so a format loaded from a file meets the rule that
        // a typed one must meet.
        if (!ValidLinkFormat(*format)) {
            *format = *standard;
            reset << QString::fromUtf8(name);
        }
    }
    // A table needs at least one column: 0 becomes 1, and 250 becomes 100. A border of 0 is
    // allowed for the table, but not for the pictures.
    note(Clamp(TabCols, 1, 100), "Spaltenanzahl der Tabelle");
    note(Clamp(TabBorderWidth, 0, 100), "Rahmenbreite der Tabelle");
    note(Clamp(PicBorderWidth, 1, 100), "Rahmenbreite der Bilder");
    note(Clamp(ShadowWidth, 1, 100), "Schattenbreite der Bilder");
    note(Clamp(ThumbWidth, 1, MaxThumbSize), "Breite der Thumbnails");
    note(Clamp(ThumbHeight, 1, MaxThumbSize), "Höhe der Thumbnails");
    // Must follow the two lines above, because the largest shadow is worked out from the
    // thumbnail's width and height, which have to be in range by then.
    note(Clamp(ThumbShadowWidth, 0, MaxThumbShadowWidth(ThumbWidth, ThumbHeight)), "Schattenbreite der Thumbnails");
    note(SaneRecord(PictureCompression), "JPEG-Kompression der Bilder");
    note(SaneRecord(ThumbCompression), "JPEG-Kompression der Thumbnails");
    return reset;
}
