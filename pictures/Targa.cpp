/*
 * Reads and writes TGA pictures. LoadTGA lets a TTGAReader parse the header, ID and colour map,
 * then decode the pixels row by row straight into the bitmap; SaveTGA writes header, optional
 * colour map, rows and, for true colour, a closing extension area and footer. Both use the one
 * toolkit from TGAToolkit and overwrite its PaletteTable, so a load and a save must not overlap.
 */
#include "pictures/Targa.h"

#include "pictures/ImageFileToolkit.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"
#include "platform/system/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int TGAHeaderSize = 18;
constexpr std::size_t MaxRowBytes = 0xFFFF;  // the reader's rows are 16-bit sized
// 45 characters and the end-of-file byte.
constexpr char TGAIdentification[] = "This TARGA file has been produced by Lumivex.\x1A";
// sizeof counts the terminating zero, which does not go into the file.
constexpr std::size_t TGAIdentificationSize = sizeof(TGAIdentification) - 1;
static_assert(TGAIdentificationSize == 46);
constexpr std::size_t TGAExtensionSize = 495;
constexpr std::size_t TGAFooterSize = 26;

// True-colour files name us in the TGA 2.0 extension area instead of the
// image ID: Qt's reader, which insists on a 2.0 footer, skips the ID twice
// and would read the pixels from the wrong place.
std::array<std::uint8_t, TGAExtensionSize + TGAFooterSize> TGAExtensionAndFooter(std::uint64_t extensionOffset) {
    std::array<std::uint8_t, TGAExtensionSize + TGAFooterSize> out{};
    // The area starts with its own length in little-endian order: 495 is 0xEF, 0x01.
    out[0] = std::uint8_t(TGAExtensionSize & 0xFF);
    out[1] = std::uint8_t(TGAExtensionSize >> 8);
    // One byte less than the ID text, as the end-of-file byte has no place in a comment line.
    std::memcpy(out.data() + 43, TGAIdentification, TGAIdentificationSize - 1);  // first comment line
    std::memcpy(out.data() + 426, "Lumivex", 7);                                 // software ID
    out[467] = 200 & 0xFF;                                                       // version 2.00
    out[469] = ' ';
    std::uint8_t* footer = out.data() + TGAExtensionSize;
    // An offset beyond 32 bits does not fit the field. It then stays 0, which in TGA 2.0 means
    // that there is no extension area.
    if (extensionOffset <= 0xFFFFFFFFu)
        for (int i = 0; i < 4; ++i) footer[i] = std::uint8_t(extensionOffset >> (8 * i));
    // The 17 characters and their terminating zero fill the footer exactly: 8 + 18 = 26.
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 18);
    return out;
}

// Filled field by field from the raw bytes, so its layout in memory need not match the file. The
// image origin in bytes 8 to 11 is not kept.
struct TTGAHeader {
    std::uint8_t IDLength = 0;
    std::uint8_t ColorMapType = 0;
    std::uint8_t ImageType = 0;
    std::uint16_t ColorMapStart = 0;
    std::uint16_t ColorMapLength = 0;
    std::uint8_t ColorMapDepth = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint8_t PixelDepth = 0;
    std::uint8_t Descriptor = 0;
};

// ReadHeader must come first and return true: it leaves the file at the first pixel byte and the
// palette in the toolkit, and Load relies on both.
class TTGAReader {
public:
    explicit TTGAReader(TImageFileToolkit& tk) : Tk(tk) {}

    bool ReadHeader();
    void Load(TBitmap& bitmap);
    const TTGAHeader& Header() const { return H; }

private:
    void ReadValues(std::uint8_t* dst, std::size_t n);
    void ReadRow(std::uint8_t* row);
    void MirrorRow(std::uint8_t* row);
    // A unit is what a run-length packet counts: a byte of eight pixels at 1 bit, otherwise a
    // pixel. A 1-bit row of 10 pixels has (10 + 7) / 8 = 2 units.
    std::size_t UnitsPerRow() const { return H.PixelDepth == 1 ? (std::size_t(H.Width) + 7) / 8 : H.Width; }
    // 16, 24 and 32 bits are all unpacked to three bytes, blue first.
    std::size_t UnitSize() const { return H.PixelDepth <= 8 ? 1 : 3; }

    TImageFileToolkit& Tk;
    TTGAHeader H;
    bool Rle = false;
    bool Grey = false;
    // A run-length packet may run on into the next row.
    std::size_t PacketLeft = 0;
    bool PacketRun = false;
    std::uint8_t RunValue[3] = {0, 0, 0};
    std::vector<std::uint8_t> TGARow2;  // for mirroring 1-bit rows
};

bool TTGAReader::ReadHeader() {
    std::uint8_t raw[TGAHeaderSize];
    Tk.BufReadBlock(raw, TGAHeaderSize);
    H.IDLength = raw[0];
    H.ColorMapType = raw[1];
    H.ImageType = raw[2];
    H.ColorMapStart = LittleEndian::Uint16(raw, 3);
    H.ColorMapLength = LittleEndian::Uint16(raw, 5);
    H.ColorMapDepth = raw[7];
    H.Width = LittleEndian::Uint16(raw, 12);
    H.Height = LittleEndian::Uint16(raw, 14);
    H.PixelDepth = raw[16];
    H.Descriptor = raw[17];
    // Types 1 to 3 are colour-mapped, true-colour and grey pictures; 9 to 11 are the same with
    // run-length packets.
    switch (H.ImageType) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11: break;
    default: return false;
    }
    switch (H.PixelDepth) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
    }
    // Allows at most 21845 pixels, whose 65535 bytes just fit. ReadValues depends on this limit
    // when it narrows its byte counts to 16 bits.
    if (std::size_t(H.Width) * 3 > MaxRowBytes) return false;
    Rle = H.ImageType >= 9;
    Grey = H.ImageType == 3 || H.ImageType == 11;

    for (int i = 0; i < H.IDLength; ++i) Tk.BufReadByte();
    // The table still holds the colours of the previous picture, and a colour map may fill only
    // part of it.
    Tk.PaletteTable.fill(TPaletteEntry{});
    if (H.ColorMapType != 0) {
        // Rounds up to whole bytes, so an entry of 15 bits takes two.
        const int entryBytes = (H.ColorMapDepth + 7) / 8;
        for (std::size_t i = 0; i < H.ColorMapLength; ++i) {
            const std::size_t index = H.ColorMapStart + i;
            TPaletteEntry e;
            bool known = true;
            switch (H.ColorMapDepth) {
            case 15:
            case 16: {
                const std::uint16_t w = Tk.BufReadWord();
                // Table entries have six bits a channel. Five bits are doubled, so 31 becomes 62;
                // the eight-bit channels below lose two bits, so 255 becomes 63.
                e = {std::uint8_t(((w >> 10) & 31) * 2), std::uint8_t(((w >> 5) & 31) * 2), std::uint8_t((w & 31) * 2)};
                break;
            }
            case 24:
            case 32: {
                const std::uint8_t b = Tk.BufReadByte();
                const std::uint8_t g = Tk.BufReadByte();
                const std::uint8_t r = Tk.BufReadByte();
                if (H.ColorMapDepth == 32) Tk.BufReadByte();
                e = {std::uint8_t(r >> 2), std::uint8_t(g >> 2), std::uint8_t(b >> 2)};
                break;
            }
            default:
                // Entries of other sizes are skipped, so the pixels are still
                // read from where they start.
                for (int k = 0; k < entryBytes; ++k) Tk.BufReadByte();
                known = false;
                break;
            }
            // Indexes past the table are read over and dropped.
            if (known && index < Tk.PaletteTable.size()) Tk.PaletteTable[index] = e;
        }
    }
    if (H.PixelDepth == 8 && H.ColorMapType == 0) Tk.MakeGreyPalette();
    // Replaces whatever a colour map may have put there: 1-bit pictures are shown in black and
    // white.
    if (H.PixelDepth == 1) {
        Tk.PaletteTable[0] = {0, 0, 0};
        Tk.PaletteTable[1] = {63, 63, 63};
    }
    return true;
}

// n counts units as in UnitsPerRow, not bytes. dst needs UnitSize bytes for each of them.
void TTGAReader::ReadValues(std::uint8_t* dst, std::size_t n) {
    switch (H.PixelDepth) {
    case 1:
    case 8: Tk.BufReadBlock(dst, std::uint16_t(n)); break;
    case 16:
        for (std::size_t i = 0; i < n; ++i, dst += 3) {
            if (Grey) {
                // Grey with alpha: the grey byte, then the alpha byte. The
                // grey goes through the grey ramp, so it shows as in 8-bit
                // grey pictures.
                const std::uint8_t g = Tk.BufReadByte();
                // The integer division must come before the × 4: 128 gives 8064 / 255 = 31 and so
                // 124, and 255 gives 252.
                dst[0] = dst[1] = dst[2] = std::uint8_t(g * 63 / 255 * 4);
                Tk.BufReadByte();
            } else {
                const std::uint16_t w = Tk.BufReadWord();
                // Blue sits in the lowest five bits, then green, then red; the top bit is ignored.
                // 31 becomes 248.
                dst[0] = std::uint8_t((w & 31) * 8);
                dst[1] = std::uint8_t(((w >> 5) & 31) * 8);
                dst[2] = std::uint8_t(((w >> 10) & 31) * 8);
            }
        }
        break;
    case 24: Tk.BufReadBlock(dst, std::uint16_t(n * 3)); break;
    case 32:
        for (std::size_t i = 0; i < n; ++i, dst += 3) {
            dst[0] = Tk.BufReadByte();
            dst[1] = Tk.BufReadByte();
            dst[2] = Tk.BufReadByte();
            Tk.BufReadByte();
        }
        break;
    default: break;
    }
}

// Fills exactly one row and leaves the rest of a packet for the next call. With rows of 4 pixels
// the packet byte 0x85 is a run of 5 + 1 = 6: four fill this row, and PacketLeft = 2 starts the
// next.
void TTGAReader::ReadRow(std::uint8_t* row) {
    const std::size_t units = UnitsPerRow();
    if (!Rle) {
        ReadValues(row, units);
        return;
    }
    const std::size_t unit = UnitSize();
    std::size_t filled = 0;
    while (filled < units) {
        if (PacketLeft == 0) {
            const std::uint8_t h = Tk.BufReadByte();
            PacketLeft = std::size_t(h & 127) + 1;
            PacketRun = (h & 0x80) != 0;
            // The value of a run is stored once in the file, so it is kept in RunValue for as long
            // as the packet lasts, even across rows.
            if (PacketRun) ReadValues(RunValue, 1);
        }
        const std::size_t n = std::min(PacketLeft, units - filled);
        std::uint8_t* dst = row + filled * unit;
        if (!PacketRun) {
            ReadValues(dst, n);
        } else if (unit == 1) {
            std::memset(dst, RunValue[0], n);
        } else {
            for (std::size_t i = 0; i < n; ++i, dst += 3) {
                dst[0] = RunValue[0];
                dst[1] = RunValue[1];
                dst[2] = RunValue[2];
            }
        }
        filled += n;
        PacketLeft -= n;
    }
}

// Needs at least one pixel, as w − 1 would wrap around at zero; Load calls it for two or more.
void TTGAReader::MirrorRow(std::uint8_t* row) {
    const std::size_t w = H.Width;
    if (H.PixelDepth == 8) {
        std::reverse(row, row + w);
    } else if (H.PixelDepth == 1) {
        const std::size_t bytes = (w + 7) / 8;
        std::fill(TGARow2.begin(), TGARow2.begin() + std::ptrdiff_t(bytes), 0);
        // Bits are moved one by one, because reversing bytes would carry the padding of the last
        // byte to the front. With 10 pixels the first takes pixel 9, which is bit 6 of the second
        // byte.
        for (std::size_t i = 0; i < w; ++i) {
            const std::size_t from = w - 1 - i;
            if ((row[from / 8] >> (7 - from % 8)) & 1) TGARow2[i / 8] |= std::uint8_t(0x80 >> (i % 8));
        }
        std::memcpy(row, TGARow2.data(), bytes);
    } else {
        for (std::size_t i = 0, j = w - 1; i < j; ++i, --j)
            for (std::size_t k = 0; k < 3; ++k) std::swap(row[3 * i + k], row[3 * j + k]);
    }
}

void TTGAReader::Load(TBitmap& bitmap) {
    const std::size_t w = H.Width;
    std::size_t rowBytes = w * 3;
    switch (H.PixelDepth) {
    case 1:
        bitmap.SetPixelFormat(pf1bit);
        TImageFileToolkit::SetMonoPalette(bitmap);
        rowBytes = (w + 7) / 8;
        break;
    case 8:
        bitmap.SetPixelFormat(pf8bit);
        Tk.SetTablePalette(bitmap);
        rowBytes = w;
        break;
    default:
        bitmap.SetPixelFormat(pf24bit);
        // Replaces a colour map read from the file, which the direct colours do not use.
        Tk.Make332Palette();
        Tk.SetTablePalette(bitmap);
        break;
    }
    TImageFileToolkit::SizeBitmap(bitmap, H.Width, H.Height);
    if (H.Width == 0 || H.Height == 0) return;

    // Rows are decoded straight into the scan lines: each row fills exactly
    // rowBytes, which a scan line always holds.
    TGARow2.assign(std::max<std::size_t>(1, rowBytes), 0);
    // The packet state lives across rows, so it is cleared once per picture and not in ReadRow.
    PacketLeft = 0;
    const bool topDown = (H.Descriptor & 0x20) != 0;
    const bool rightToLeft = (H.Descriptor & 0x10) != 0;
    const int height = H.Height;
    for (int i = 0; i < height; ++i) {
        std::uint8_t* row = bitmap.ScanLine(topDown ? i : height - 1 - i);
        // A run carried over from the row above has its value in RunValue already and can go on
        // filling rows after the last byte has been read; a raw packet cannot.
        if (Tk.Exhausted() && (PacketLeft == 0 || !PacketRun)) {
            // Past the end of the file every row reads as zeros.
            std::memset(row, 0, rowBytes);
            continue;
        }
        ReadRow(row);
        if (rightToLeft && w > 1) MirrorRow(row);
    }
}

}  // namespace

// Built at the first call and kept until the program ends.
TImageFileToolkit& TGAToolkit() {
    static TImageFileToolkit toolkit;
    return toolkit;
}

// A false result still changes the bitmap: it is 1 × 1 after an unusable header, has the picture's
// size at 4 bits, and is empty when the header gives no width or height.
bool LoadTGA(const QString& fileName, TBitmap& bitmap) {
    TImageFileToolkit& tk = TGAToolkit();
    tk.OpenReadFile(fileName);
    TReadFileGuard guard(tk);
    TTGAReader reader(tk);
    if (!reader.ReadHeader()) {
        TImageFileToolkit::SizeBitmap(bitmap, 1, 1);
        return false;
    }
    const TTGAHeader& h = reader.Header();
    if (h.PixelDepth == 4) {
        // No decoder for 4 bits: sized, nothing read.
        TImageFileToolkit::SizeBitmap(bitmap, h.Width, h.Height);
        return false;
    }
    // The format is set while the bitmap is small, so no full-size
    // conversion runs; the end result is the same.
    TImageFileToolkit::SizeBitmap(bitmap, 1, 1);
    reader.Load(bitmap);
    return h.Width > 0 && h.Height > 0;
}

// The checks and the conversion come before the output file is opened, so a refused save does not
// get that far.
void SaveTGA(const QString& fileName, const TBitmap& bitmap, int mode) {
    if (mode != tgaColorMapped && mode != tgaTrueColor)
        throw Exception(QStringLiteral("Kann TGA nicht speichern: Unbekannter Modus %1").arg(mode));
    // The header stores both sizes in 16 bits.
    if (bitmap.Width() > 0xFFFF || bitmap.Height() > 0xFFFF)
        throw Exception(QStringLiteral("Kann TGA nicht speichern: Das Bild ist zu groß"));

    // Rows the writer cannot take are converted first, so no byte of the
    // file is left to chance.
    auto bitsOf = [](TPixelFormat f) {
        switch (f) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf24bit: return 24;
        default: return 0;
        }
    };
    const TBitmap* source = &bitmap;
    TBitmap converted;
    int sourceBits = bitsOf(bitmap.PixelFormat());
    // A colour-mapped file takes rows of 1, 4 or 8 bits, a true-colour file also 24. Any other
    // format reports 0 bits and is converted.
    const bool fits = mode == tgaColorMapped ? (sourceBits != 0 && sourceBits != 24) : sourceBits != 0;
    if (!fits) {
        // Works on a copy, so the caller's bitmap keeps its format. source points to this copy
        // from here on, so it has to live until the last row is written.
        converted = bitmap;
        converted.SetPixelFormat(mode == tgaColorMapped ? pf8bit : pf24bit);
        source = &converted;
        sourceBits = bitsOf(converted.PixelFormat());
    }

    TImageFileToolkit& tk = TGAToolkit();
    // Has to follow the conversion, since the pixels refer to the palette of the bitmap that is
    // actually written.
    TImageFileToolkit::GetPaletteTable(source->Palette(), tk.PaletteTable);
    const std::size_t width = std::size_t(source->Width());
    const std::size_t height = std::size_t(source->Height());
    std::vector<std::uint8_t> rowBuffer(std::max<std::size_t>(4, width * 4), 0);

    TOutputFile file(fileName);
    std::array<std::uint8_t, TGAHeaderSize> header{};
    const bool mapped = mode == tgaColorMapped;
    header[0] = mapped ? TGAIdentificationSize : 0;
    header[1] = mapped ? 1 : 0;
    header[2] = mapped ? 1 : 2;
    header[5] = mapped ? 0x00 : 0;  // colour-map length 256, little endian
    header[6] = mapped ? 0x01 : 0;
    header[7] = 24;
    // Low byte first: a width of 1000 is stored as 0xE8, 0x03.
    header[12] = std::uint8_t(width & 0xFF);
    header[13] = std::uint8_t(width >> 8);
    header[14] = std::uint8_t(height & 0xFF);
    header[15] = std::uint8_t(height >> 8);
    header[16] = mapped ? 8 : 24;
    header[17] = 0x20;  // first row is the top row
    file.Write(header.data(), header.size());
    if (mapped) file.Write(TGAIdentification, TGAIdentificationSize);

    if (mapped) {
        std::array<std::uint8_t, 256 * 3> map{};
        for (std::size_t i = 0; i < tk.PaletteTable.size(); ++i) {
            const TPaletteEntry& e = tk.PaletteTable[i];
            // The file wants eight bits a channel with blue first, while the table holds six.
            map[3 * i] = TImageFileToolkit::To8Bit(e.Blue);
            map[3 * i + 1] = TImageFileToolkit::To8Bit(e.Green);
            map[3 * i + 2] = TImageFileToolkit::To8Bit(e.Red);
        }
        file.Write(map.data(), map.size());
    }
    const int rowBits = mapped ? 8 : 24;
    for (std::size_t y = 0; y < height; ++y) {
        // Rows go out from the top down, as the descriptor byte in the header promises.
        tk.ConvertBits(source->ScanLine(int(y)), rowBuffer.data(), sourceBits, rowBits, width);
        file.Write(rowBuffer.data(), mapped ? width : width * 3);
    }
    if (!mapped) {
        // The area begins right behind the pixels: 100 × 50 gives 18 + 15000 = 15018. The product
        // is taken in 64 bits because the largest sizes go beyond 32.
        const auto tail = TGAExtensionAndFooter(TGAHeaderSize + std::uint64_t(width) * height * 3);
        file.Write(tail.data(), tail.size());
    }
    // Comes last, so an exception during any write leaves the file uncommitted.
    file.Commit();
}
