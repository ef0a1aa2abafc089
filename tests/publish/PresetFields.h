/*
 * Flattens a preset into a list of texts in a fixed order, so that two presets can be compared as
 * two lists and the first differing entry leads to the field. A field that is not added here can
 * differ without being noticed.
 */
#pragma once
// Every value of the web album's preset file in one list, for comparing two
// presets: the preset tests and the preset fuzz target share it.
#include <QString>
#include <QStringList>

#include "publish/HTMLPreset.h"

inline QStringList PresetFields(const TMyHTMLPreset& p) {
    QStringList f;
    for (TColor c : {p.BGColor, p.TextColor, p.LinkColor, p.ALinkColor, p.VLinkColor, p.SpareColor1, p.SpareColor2})
        f << QString::number(c);
    f << p.BackgroundPicture << QString::number(p.SpareNumber) << p.SpareText;
    f << p.TabHeadLine << p.TabUserText1 << p.TabUserText2 << p.PicDir << p.HTMLDir << p.MainDir << p.MainFilename
      << p.ConvertExts << p.CopyExts << p.PicHeadLine << p.PicUserText1 << p.PicUserText2 << p.NavPrev << p.NavBack
      << p.NavNext;
    for (int i : {p.TabCols, p.TabBorderWidth, p.ThumbWidth, p.ThumbHeight, p.ThumbShadowWidth, p.PicBorderWidth,
                  p.ShadowWidth})
        f << QString::number(i);
    QString flags;
    // All the flags share one entry, one character each in this order, so a differing fifth
    // character means ThumbShadow.
    for (bool b : {p.ShowPicNames, p.ShowDescription, p.ShowThumbNails, p.ThumbKeepProportions, p.ThumbShadow,
                   p.MakeIndexPage, p.MakePicturePages, p.UseSubDirs, p.ForInternet, p.PicShowBorder,
                   p.PicShowDescription, p.GenerateShadow, p.CreateNavigation, p.PicDevider, p.TabDevider, p.NavCenter})
        flags += b ? QLatin1Char('1') : QLatin1Char('0');
    f << flags;
    for (const TJPEGCompression& c : {p.PictureCompression, p.ThumbCompression})
        f << QStringLiteral("%1/%2").arg(c.Progressive).arg(c.Quality);
    return f;
}
