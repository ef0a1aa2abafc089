// The PNG reader on arbitrary bytes: every input either decodes into a
// consistent picture or is refused with the reading error, and the picture
// draws without touching memory outside its buffers.
#include <QImage>

#include <cstdint>
#include <cstdio>

#include "pictures/PngImage.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Room for large pictures, but not for the sanitizer's memory limit.
    static const bool capped = [] {
        GraphicsLimits::SetMemoryCap(std::int64_t(48) << 20);
        return true;
    }();
    (void)capped;
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    TPngImageRef image = TPngImage::Create();
    bool loaded = true;
    try {
        image->LoadFromStdio(stream);
    } catch (const Exception&) {
        loaded = false;
    }
    std::fclose(stream);
    if (!loaded) {
        if (image->Width != 0 || image->Height != 0 || image->Pixels()) __builtin_trap();
        return 0;
    }
    const int bpp = image->BytesPerPixel;
    if ((bpp != 3 && bpp != 4) || image->Width <= 0 || image->Height <= 0 || image->BitDepth != 8 ||
        image->Rows().size() != std::size_t(image->Height))
        __builtin_trap();
    unsigned sum = 0;
    for (const std::uint8_t* row : image->Rows())
        for (int i = 0; i < image->Width * bpp; ++i) sum += row[i];

    QImage target(24, 24, QImage::Format_RGB888);
    target.fill(0x336699);
    TCanvas canvas(&target);
    image->Draw(canvas, QRect(-3, -5, 1, 1));
    canvas.Release();
    return int(sum & 0u);
}
