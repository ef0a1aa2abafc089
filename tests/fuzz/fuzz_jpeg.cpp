// Arbitrary bytes into the JPEG picture: every input either decodes at each
// scale to the size its header promised, or is refused as an invalid
// picture (or as lack of memory beyond the cap), with no exception crossing
// libjpeg. What decodes is encoded again and must read back at its size.
#include "FuzzSupport.h"

#include <QBuffer>
#include <QImage>

#include "platform/graphics/JPEG.h"
#include "platform/system/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TJPEGImage jpeg;
    const std::uint8_t knobs = size > 0 ? data[size - 1] : 0;  // settings from the input itself
    jpeg.SetGrayscale(knobs & 1);
    jpeg.SetPerformance(knobs & 2 ? jpBestSpeed : jpBestQuality);
    int calls = 0;
    jpeg.OnProgress = [&calls](TGraphic&, TProgressStage, int percent) {
        Fuzz::Check(percent >= 0 && percent <= 100);
        ++calls;
    };
    try {
        jpeg.LoadFromStream(in);
    } catch (const EInvalidGraphic&) {
        return 0;
    } catch (const EOutOfMemory&) {
        return 0;
    }
    Fuzz::Check(jpeg.ImageWidth() > 0 && jpeg.ImageHeight() > 0);
    Fuzz::Check(calls == 0);  // the header alone was read

    TBitmap decoded;
    TJPEGScale decodedScale = jsEighth;
    for (TJPEGScale scale : {jsEighth, jsQuarter, jsFullSize}) {
        jpeg.SetScale(scale);
        const int w = jpeg.Width(), h = jpeg.Height();
        TBitmap target;
        try {
            jpeg.DecodeInto(target);
        } catch (const EInvalidGraphic&) {
            return 0;
        } catch (const EOutOfMemory&) {
            continue;
        }
        Fuzz::Check(target.Width() == w && target.Height() == h && target.PixelFormat() == pf24bit);
        decoded = target;
        decodedScale = scale;
    }
    if (decoded.Width() == 0) return 0;
    jpeg.SetScale(decodedScale);

    QImage canvasImage(17, 13, QImage::Format_RGB32);
    {
        TCanvas canvas(&canvasImage);
        jpeg.Draw(canvas, QRect(-2, -3, 21, 18));
    }

    if (std::int64_t(decoded.Width()) * decoded.Height() > 256 * 256) return 0;
    TJPEGImage again;
    again.Assign(decoded);
    again.SetCompressionQuality(knobs % 101);
    again.SetProgressiveEncoding(knobs & 4);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    again.SaveToStream(out);
    TJPEGImage back;
    QBuffer readBack(&out.buffer());
    readBack.open(QIODevice::ReadOnly);
    back.LoadFromStream(readBack);
    Fuzz::Check(back.Width() == decoded.Width() && back.Height() == decoded.Height());
    Fuzz::Check(back.IsProgressive() == bool(knobs & 4));
    return 0;
}
