// Arbitrary bytes into the PCX reader. Whatever it decodes is written by our
// writer and read again, which must give the same picture.
#include "FuzzSupport.h"

#include "pictures/PCX.h"
#include "pictures/PCXImage.h"
#include "platform/system/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::Input input;
    TPCXImage image;
    try {
        image.LoadFromFile(input.Set(data, size));
    } catch (const Exception&) {
        return 0;  // refused cleanly
    }
    Fuzz::Check(image.Width() > 0 && image.Height() > 0);
    if (std::int64_t(image.Width()) * image.Height() > 65536) return 0;

    int mode = 0;
    switch (image.PixelFormat()) {
    case pf1bit: mode = pcxMono; break;
    case pf8bit: mode = pcx256Colors; break;
    case pf24bit: mode = pcxTrueColor; break;
    default: Fuzz::Check(false);
    }
    const QString copy = Fuzz::ScratchPath(QStringLiteral("copy.pcx"));
    SavePCX(copy, image, mode);
    TPCXImage back;
    back.LoadFromFile(copy);
    Fuzz::Check(back.PixelFormat() == image.PixelFormat());
    Fuzz::Check(Fuzz::SamePicture(image, back));
    return 0;
}
