#pragma once
// Shared by the metafile fuzz targets: every input either loads into a
// picture of positive size that draws at any size and saves back as it
// came, or is refused as an invalid picture (or as lack of memory beyond the
// cap). The converter libraries run in a child process; a crash there is a
// refusal here and is reported on stderr.
#include "FuzzSupport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "platform/graphics/Metafile.h"
#include "platform/system/Exceptions.h"

// Qt's font database keeps fontconfig patterns for every family it was asked
// for until the process ends; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace Fuzz {

inline void SetupGui() {
    Setup();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);  // QtSvg draws text through Qt's fonts
}

inline int LoadMetafile(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TMetafile mf;
    try {
        mf.LoadFromStream(in);
    } catch (const EInvalidGraphic&) {
        return 0;
    } catch (const EOutOfMemory&) {
        return 0;
    }
    Check(mf.Width() > 0 && mf.Height() > 0 && !mf.Svg().isEmpty());
    Check(GraphicsLimits::PictureFits(mf.Width(), mf.Height()));

    QImage target(32, 24, QImage::Format_RGB32);
    target.fill(0x336699);
    {
        TCanvas canvas(&target);
        mf.Draw(canvas, QRect(0, 0, 32, 24));
        mf.Draw(canvas, QRect(-5, 3, 7, 40));
    }
    const auto clone = mf.Clone();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    clone->SaveToStream(out);
    Check(out.data() == bytes);
    return 0;
}

}  // namespace Fuzz
