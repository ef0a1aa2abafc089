// Arbitrary bytes into the TGA reader. Whatever it decodes is written by our
// writer and read again, which must give the same picture.
#include "FuzzSupport.h"

#include "pictures/TGAImage.h"
#include "pictures/Targa.h"
#include "platform/system/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::Input input;
    TTGAImage image;
    try {
        image.LoadFromFile(input.Set(data, size));
    } catch (const Exception&) {
        return 0;  // refused cleanly
    }
    Fuzz::Check(image.Width() > 0 && image.Height() > 0);
    if (std::int64_t(image.Width()) * image.Height() > 65536) return 0;

    const int mode = image.PixelFormat() == pf24bit ? tgaTrueColor : tgaColorMapped;
    const QString copy = Fuzz::ScratchPath(QStringLiteral("copy.tga"));
    SaveTGA(copy, image, mode);
    TTGAImage back;
    back.LoadFromFile(copy);
    Fuzz::Check(Fuzz::SamePicture(image, back));
    return 0;
}
