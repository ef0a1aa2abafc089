// Writes the seeds of the document, preset, settings-store and profile-file
// fuzz targets into OUT/document, OUT/preset, OUT/registry and OUT/ini:
// documents and presets as the tests lay them out and as the program saves
// them, and the settings files the programs write.
//
//   lumivex-fuzz-seeds OUT
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "core/DocumentBytes.h"
#include "core/Setup.h"
#include "platform/system/Registry.h"
#include "publish/HTMLPreset.h"

namespace {

// Lays out one picture: name, comment, five flag bytes and the colour. The flags go out from bit 4
// down to bit 0, one byte each, so 0b00100 becomes 0, 0, 1, 0, 0.
QByteArray Entry(const QByteArray& name, const QByteArray& comment, std::uint8_t flags, std::int32_t color) {
    Bytes b;
    b.Str(name).Str(comment);
    for (int bit = 4; bit >= 0; --bit) b.U8((flags >> bit) & 1);
    return b.I32(color);
}

// The order of the calls is the layout. The byte before the music name is derived from it: 1 with
// a name, 0 when it is empty.
QByteArray SettingsBody(std::int32_t pause, bool random, const QByteArray& music) {
    return Bytes().I32(pause).U8(random).U8(1).U8(0).U8(1).U8(1).U8(0).U8(!music.isEmpty()).Str(music).U8(1).U8(0);
}

TPicInfoObject Picture(const QString& name, const QString& comment = {}) {
    TPicInfoObject p;
    p.FileName = name;
    p.Comment = comment;
    return p;
}

// Results are gathered with &=, so one failed file does not keep the others from being written,
// yet still makes the whole result false.
bool Documents(const QString& dir) {
    bool ok = true;
    {
        TLumivex doc;
        doc.Pause = 3000;
        doc.PlayMusic = true;
        doc.MusicFileName = QStringLiteral("C:\\Musik\\Lied.mid");
        doc.UseBlendings = false;
        TPicInfoObject a = Picture(QStringLiteral("C:\\Bilder\\Strand.jpg"), QStringLiteral("Schöne Grüße"));
        a.ZoomImage = a.ShowComment = false;
        a.BgColor = 0x00FF8040;
        doc.Add(a);
        doc.Add(Picture(QStringLiteral("Bilder\\a.png")));
        ok &= doc.SaveToFile(dir + QStringLiteral("/golden.lvx"));
    }
    {
        // Names outside Windows-1252 add the UTF-8 chunk.
        TLumivex doc;
        doc.SetRandomOrder(true);
        doc.MusicFileName = QStringLiteral("/home/ö/Песня.mid");
        doc.Add(Picture(QStringLiteral("/home/ö/Фото.jpg"), QStringLiteral("Привет")));
        // Four UTF-8 bytes for a single character beyond U+FFFF, which a QString holds as two
        // UTF-16 units.
        doc.Add(Picture(QString::fromUtf8("\xF0\x9F\x98\x80.png")));
        doc.Add(Picture(QStringLiteral("plain.bmp"), QStringLiteral("ä")));
        ok &= doc.SaveToFile(dir + QStringLiteral("/utf8.lvx"));
    }
    {
        TLumivex doc;
        ok &= doc.SaveToFile(dir + QStringLiteral("/empty.lvx"));
    }
    // The settings after the pictures, an unknown chunk between them.
    Bytes pictures;
    // The count has to match the entries appended by the loop: 0.jpg, 1.jpg and 2.jpg, with all
    // five flags set.
    pictures.I32(3);
    for (int i = 0; i < 3; ++i) pictures.Raw(Entry(QByteArray::number(i) + ".jpg", "", 0b11111, 0));
    ok &= WriteBytes(dir + QStringLiteral("/settings-last.lvx"), Bytes()
                                                                     .Header(0x100, 0x501, 3)
                                                                     .Chunk(0x101, pictures)
                                                                     .Chunk(0x4711, "unbekannt")
                                                                     .Chunk(0x100, SettingsBody(100, false, "")));
    // The older format.
    const QByteArray head = Bytes().Raw("TMLV").U8(0x02).U8(0x01).I32(7000).U8(1).U8(0).U8(1).U8(0).U8(0).U8(1);
    // The 2 counts the entries that follow. The explicit length 4 keeps the zero byte inside the
    // second comment; from the bare literal it would end after "ab".
    ok &= WriteBytes(dir + QStringLiteral("/old.lvx"), Bytes()
                                                           .Raw(head)
                                                           .I32(2)
                                                           .Raw(Entry("D:\\x.bmp", "\x80 5", 0b00100, 0xFF))
                                                           .Raw(Entry("y.pcx", QByteArray("ab\0c", 4), 0b11111, 1)));
    return ok;
}

bool Presets(const QString& dir) {
    bool ok = true;
    // SaveToFile reports failure by an exception. It is caught for each preset, so the remaining
    // ones are still written and only the result turns false. Taking the preset by reference to
    // THTMLPreset lets both classes pass through here.
    const auto save = [&](THTMLPreset& preset, const char* name) {
        try {
            preset.SaveToFile(dir + QLatin1Char('/') + QLatin1String(name));
        } catch (const std::exception&) {
            ok = false;
        }
    };
    TMyHTMLPreset defaults;
    save(defaults, "defaults.HTMLPreset");
    THTMLPreset colours;
    colours.BackgroundPicture = QStringLiteral("/srv/muster.png");
    save(colours, "colours.HTMLPreset");
    {
        // Every text beyond the code page: the UTF-8 chunk.
        TMyHTMLPreset p;
        p.TabHeadLine = QStringLiteral("Urlaub \u65E5");
        p.PicUserText1 = QStringLiteral("Привет\r\nzweite Zeile");
        p.MainDir = QStringLiteral("/srv/Фото");
        p.NavNext = QStringLiteral("[<A HREF=\"%s\">→</A>]");
        p.TabCols = 3;
        p.ThumbWidth = 300;
        p.ThumbHeight = 200;
        p.ThumbShadowWidth = 150;
        p.UseSubDirs = false;
        p.PictureCompression = {0, 95};
        save(p, "utf8.HTMLPreset");
    }
    {
        // Values a preset may not hold, as a Windows program wrote them.
        TMyHTMLPreset p;
        p.MainDir = QStringLiteral("c:\\html-lumivex");
        p.BackgroundPicture = QStringLiteral("C:\\Bilder\\wand.jpg");
        p.PicDir = QStringLiteral("..\\bilder");
        // In printf terms a field width of 999999999, which would ask for that much padding if it
        // were honoured.
        p.NavPrev = QStringLiteral("[<A HREF=\"%999999999s\">x</A>]");
        // An escaped percent sign followed by a plain s, then a real placeholder with a precision
        // of 5000.
        p.NavBack = QStringLiteral("%%s%.5000s");
        p.TabCols = 0;
        p.ThumbShadowWidth = 70;
        p.ThumbCompression = {7, 200};
        save(p, "windows.HTMLPreset");
    }
    return ok;
}

bool SettingsFiles(const QString& registryDir, const QString& iniDir) {
    // The programs write into the settings store's folder: a temporary one.
    QTemporaryDir home;
    if (!home.isValid()) return false;
    // Has to come before the settings calls below, which would otherwise work on the user's own
    // store. The variable stays set after the return although the folder is removed with home, so
    // this function runs last in main.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ResetSettings();
    LogoPause = 2500;
    bool ok = SaveSettings();
    {
        TRegistry reg;
        ok &= reg.OpenKey(QStringLiteral("\\Software\\Tamo-Software\\Lumivex\\Tips"), true);
        // Quotes, a line feed, a tab, a backslash, a control character and umlauts in one value,
        // to exercise the escaping of the stored text.
        ok &= reg.WriteString(QStringLiteral("Text"), QStringLiteral("Zeile \"eins\"\n\tZeile\\zwei \x7F Grüße"));
        ok &= reg.WriteInteger(QStringLiteral("Index"), -7);
        ok &= reg.CloseKey();
    }
    // Runs after the key is closed and the registry object is gone. Folder() is joined without a
    // separator, so it must end in one. QFile::copy does not overwrite: a file of that name
    // already in registryDir makes the result false.
    for (const QString& name : QDir(SettingsStore::Folder()).entryList(QDir::Files))
        ok &= QFile::copy(SettingsStore::Folder() + name, registryDir + u'/' + name);

    // The player settings file as the editor writes it into one that holds more.
    const QString ini = iniDir + QStringLiteral("/LumivexPlayer.ini");
    // The byte FC is ü in Windows-1252 and makes the file invalid as UTF-8. The file also holds a
    // comment, a foreign section, quotes with a trailing space and a hexadecimal number.
    ok &= WriteBytes(
        ini, "; Lumivex\r\n[Andere]\r\nName = \"in Anf\xFChrungszeichen\" \r\n\r\n[player]\r\nLogoPause=0x10\r\n");
    // Works on the file just written, so the order of these two calls matters.
    ok &= SavePlayerSettings(ini);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumivex-fuzz-seeds OUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString document = out + QStringLiteral("/document"), registry = out + QStringLiteral("/registry"),
                  ini = out + QStringLiteral("/ini"), preset = out + QStringLiteral("/preset");
    // mkpath also succeeds for a folder that exists. The exit code is 2 for wrong usage and 1 for
    // any failure to write.
    if (!QDir().mkpath(document) || !QDir().mkpath(registry) || !QDir().mkpath(ini) || !QDir().mkpath(preset)) return 1;
    ResetSettings();
    // The first group that fails stops the ones after it.
    if (!Documents(document) || !Presets(preset) || !SettingsFiles(registry, ini)) {
        std::fprintf(stderr, "lumivex-fuzz-seeds: could not write every seed into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
