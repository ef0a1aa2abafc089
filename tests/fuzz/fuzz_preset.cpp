// Arbitrary bytes as a web-album preset file. Whatever loads is saved and
// loaded again, and must be the same settings; a file that does not load
// leaves the settings as they were.
#include "FuzzInput.h"

#include "core/QyFile.h"
#include "publish/HTMLPreset.h"

namespace {

// Every value of the file, in one list.
QStringList Values(const TMyHTMLPreset& p) {
    QStringList v;
    for (TColor c : {p.BGColor, p.TextColor, p.LinkColor, p.ALinkColor, p.VLinkColor, p.SpareColor1, p.SpareColor2})
        v << QString::number(c);
    v << p.BackgroundPicture << QString::number(p.SpareNumber) << p.SpareText;
    v << p.TabHeadLine << p.TabUserText1 << p.TabUserText2 << p.PicDir << p.HTMLDir << p.MainDir << p.MainFilename
      << p.ConvertExts << p.CopyExts << p.PicHeadLine << p.PicUserText1 << p.PicUserText2 << p.NavPrev << p.NavBack
      << p.NavNext;
    for (int i : {p.TabCols, p.TabBorderWidth, p.ThumbWidth, p.ThumbHeight, p.ThumbShadowWidth, p.PicBorderWidth,
                  p.ShadowWidth})
        v << QString::number(i);
    QString flags;
    for (bool b : {p.ShowPicNames, p.ShowDescription, p.ShowThumbNails, p.ThumbKeepProportions, p.ThumbShadow,
                   p.MakeIndexPage, p.MakePicturePages, p.UseSubDirs, p.ForInternet, p.PicShowBorder,
                   p.PicShowDescription, p.GenerateShadow, p.CreateNavigation, p.PicDevider, p.TabDevider, p.NavCenter})
        flags += b ? QLatin1Char('1') : QLatin1Char('0');
    v << flags;
    for (const TJPEGCompression& c : {p.PictureCompression, p.ThumbCompression})
        v << QStringLiteral("%1/%2").arg(c.Progressive).arg(c.Quality);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::Input input;
    TMyHTMLPreset preset;
    const QStringList defaults = Values(preset);
    try {
        preset.LoadFromFile(input.Set(data, size));
    } catch (const Exception&) {
        Fuzz::Check(Values(preset) == defaults, "a file that does not load changes nothing");
        return 0;
    }
    Fuzz::Check(!ValidLinkFormat(preset.NavPrev) || FormatOneString(preset.NavPrev, QStringLiteral("x")).size() <=
                                                        preset.NavPrev.size() * (MaxFormatWidth + 1),
                "a link format stays bounded");

    const QString copy = Fuzz::ScratchPath(QStringLiteral("copy.HTMLPreset"));
    preset.SaveToFile(copy);
    TMyHTMLPreset back;
    back.LoadFromFile(copy);
    Fuzz::Check(Values(back) == Values(preset), "the saved preset loads as it was loaded");
    return 0;
}
