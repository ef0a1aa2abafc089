// Arbitrary bytes into the metafile picture, seeded with WMF files (libwmf).
#include "MetafileFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SetupGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return Fuzz::LoadMetafile(data, size);
}
