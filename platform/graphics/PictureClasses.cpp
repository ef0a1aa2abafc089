/*
 * Ties five file extensions to three graphic classes by giving TPicture, for each extension, a
 * description, a class name and a function that makes a fresh, unloaded object.
 */
#include "platform/graphics/PictureClasses.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JPEG.h"
#include "platform/graphics/Metafile.h"

#include <QString>

void RegisterPlatformPictureClasses() {
    // Captures nothing, so copies of it stay valid after this function returns.
    const auto jpeg = [] { return std::make_unique<TJPEGImage>(); };
    const auto metafile = [] { return std::make_unique<TMetafile>(); };
    TPicture::RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPEG-Grafikdatei"),
                                 QStringLiteral("TJPEGImage"), jpeg);
    TPicture::RegisterFileFormat(QStringLiteral("jpeg"), QStringLiteral("JPEG-Grafikdatei"),
                                 QStringLiteral("TJPEGImage"), jpeg);
    TPicture::RegisterFileFormat(QStringLiteral("ico"), QStringLiteral("Symbol"), QStringLiteral("TIcon"),
                                 [] { return std::make_unique<TIcon>(); });
    // Both metafile extensions can share one factory because TMetafile goes by content when
    // loading, so a WMF named .emf is still read as WMF.
    TPicture::RegisterFileFormat(QStringLiteral("wmf"), QStringLiteral("Metadatei"), QStringLiteral("TMetafile"),
                                 metafile);
    TPicture::RegisterFileFormat(QStringLiteral("emf"), QStringLiteral("Erweiterte Metadatei"),
                                 QStringLiteral("TMetafile"), metafile);
}
