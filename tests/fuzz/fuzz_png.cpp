// Arbitrary bytes into the PNG reader: every input either decodes into a
// consistent picture or is refused with the reading error (or as lack of
// memory beyond the cap). What it decodes
// draws inside its buffers, and our writer's file reads back the same.
#include "FuzzSupport.h"

#include <QImage>

#include "pictures/PngImage.h"
#include "platform/system/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::Input input;
    TPngGraphic png;
    try {
        png.LoadFromFile(input.Set(data, size));
    } catch (const EOutOfMemory&) {
        Fuzz::Check(png.Empty());  // beyond the memory cap
        return 0;
    } catch (const Exception& e) {
        Fuzz::Check(e.Message() == QStringLiteral("Error Reading File!"));
        Fuzz::Check(png.Empty());
        return 0;
    }
    const TPngImage& image = *png.Image;
    const int bpp = image.BytesPerPixel;
    Fuzz::Check((bpp == 3 || bpp == 4) && image.Width > 0 && image.Height > 0 && image.BitDepth == 8);
    Fuzz::Check(image.Rows().size() == std::size_t(image.Height));
    unsigned sum = 0;
    for (const std::uint8_t* row : image.Rows())
        for (int i = 0; i < image.Width * bpp; ++i) sum += row[i];

    // Partly outside a small canvas, over a background that alpha must keep.
    QImage target(24, 24, QImage::Format_RGB888);
    target.fill(0x336699);
    {
        TCanvas canvas(&target);
        png.Draw(canvas, QRect(-3, -5, 1, 1));
    }

    if (std::int64_t(image.Width) * image.Height > 65536) return int(sum & 0u);
    const QString path = Fuzz::ScratchPath(QStringLiteral("out.png"));
    png.SaveToFile(path);
    TPngGraphic back;
    back.LoadFromFile(path);
    Fuzz::Check(back.Width() == png.Width() && back.Height() == png.Height());
    Fuzz::Check(back.Image->BytesPerPixel == bpp);
    for (int y = 0; y < image.Height; ++y)
        Fuzz::Check(std::memcmp(back.Image->Rows()[std::size_t(y)], image.Rows()[std::size_t(y)],
                                std::size_t(image.Width) * std::size_t(bpp)) == 0);
    return int(sum & 0u);
}
