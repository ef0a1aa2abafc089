#pragma once
// PCX pictures: reading two-colour, bit-plane (up to 16 colours), 256-colour
// and three-plane true-colour files; writing run-length encoded version 5
// files in four modes.
#include <QString>

class TBitmap;
class TImageFileToolkit;

enum TPCXSaveMode {
    pcxMono = 1,       // 1 bit, 1 plane
    pcx16Colors = 2,   // 1 bit, 4 planes
    pcx256Colors = 3,  // 8 bits, 1 plane, palette at the end
    pcxTrueColor = 4,  // 8 bits, 3 planes: red, green, blue
};

// Reads the file into bitmap. A file that is not a PCX file, or whose header
// cannot describe its lines, leaves the bitmap as it was. Depths without a
// decoder size the bitmap but fill no rows. Returns true only when the
// picture's pixels were decoded and it is not empty.
bool LoadPCX(const QString& fileName, TBitmap& bitmap);

// Writes bitmap in the mode (1..4). A bitmap of a depth the mode cannot take
// is converted first (8 bits for modes 1 to 3, 24 bits for mode 4).
void SavePCX(const QString& fileName, const TBitmap& bitmap, int mode);

// The module's own toolkit instance (its palette table survives a load).
TImageFileToolkit& PCXToolkit();
