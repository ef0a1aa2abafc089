#pragma once
// TGA pictures: reading colour-mapped, true-colour and grey files, raw or
// run-length encoded, 1 to 32 bits, either row order; writing uncompressed
// 8-bit colour-mapped or 24-bit true-colour files.
#include <QString>

class TBitmap;
class TImageFileToolkit;

enum TTGASaveMode {
    tgaColorMapped = 1,  // 8 bits with a 256-entry colour map
    tgaTrueColor = 2,    // 24 bits
};

// Reads the file into bitmap. A file of an unknown type or depth, or wider
// than the reader's rows allow, leaves a 1 × 1 bitmap. 4-bit files are sized
// but not decoded. Returns true only when the pixels were decoded and the
// picture is not empty.
bool LoadTGA(const QString& fileName, TBitmap& bitmap);

// Writes bitmap in the mode (1 or 2); other depths are converted first.
void SaveTGA(const QString& fileName, const TBitmap& bitmap, int mode);

// The module's own toolkit instance.
TImageFileToolkit& TGAToolkit();
