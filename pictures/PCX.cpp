/*
 * Decodes run-length coded PCX files into a bitmap and encodes bitmaps in the same scheme. Loading
 * reads the header, prepares format and palette, sizes the bitmap and then fills it row by row as
 * LayoutOf decides. Saving expands each row with ConvertBits, splits it into planes, encodes these
 * and appends a palette of 256 entries. Both directions share the one toolkit of PCXToolkit and
 * overwrite its PaletteTable, so a load and a save must not overlap. Content that cannot be
 * decoded makes LoadPCX return false, while file errors raise exceptions.
 */
#include "pictures/PCX.h"

#include "pictures/ImageFileToolkit.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint8_t PCXManufacturer = 10;
constexpr int PCXHeaderSize = 128;
constexpr int PaletteBlockSize = 769;  // marker 12 and 256 RGB entries
// A run byte has its two top bits set and keeps the count in the lower six, so 63 is the longest
// run.
constexpr int MaxRun = 63;

struct TPCXHeader {
    std::uint16_t Version = 0;
    std::uint16_t Encoding = 0;
    std::uint16_t BitsPerPixel = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint8_t NPlanes = 0;
    // Bytes of one plane in one row; a whole row decodes to NPlanes times as many.
    std::uint16_t BytesPerLine = 0;
    std::uint16_t PaletteInfo = 0;
};

// How the rows of a file reach the bitmap; None: no sound way to fill them.
enum class TPCXLayout { None, Mono, Planes, Indexed, RGB };

// ReadPCXHeader also accepts depths such as 4 or 24 bits, and other plane counts. They end as None
// here, and LoadPCX then returns false.
TPCXLayout LayoutOf(const TPCXHeader& h) {
    if (h.BitsPerPixel == 1) {
        if (h.NPlanes == 1) return TPCXLayout::Mono;
        if (h.NPlanes >= 2 && h.NPlanes <= 4) return TPCXLayout::Planes;
    } else if (h.BitsPerPixel == 8) {
        if (h.NPlanes == 1) return TPCXLayout::Indexed;
        if (h.NPlanes == 3) return TPCXLayout::RGB;
    }
    return TPCXLayout::None;
}

// Entries are in 6-bit units like those of PaletteTable, into which LoadPCX copies them.
constexpr TPaletteEntry EGAPalette[16] = {
    {0, 0, 0},    {0, 0, 32}, {0, 32, 0}, {0, 32, 32}, {32, 0, 0}, {32, 0, 32}, {32, 32, 0}, {42, 42, 42},
    {21, 21, 21}, {0, 0, 63}, {0, 63, 0}, {0, 63, 63}, {63, 0, 0}, {63, 0, 63}, {63, 63, 0}, {63, 63, 63},
};

std::uint8_t ScaleTo6Bit(std::uint8_t v) { return std::uint8_t(v >> 2); }

// Overwrites the first entries of the shared table and leaves the rest alone; entries must not
// exceed 256.
void ReadPCXPalette(TImageFileToolkit& tk, const TPCXHeader& h, std::size_t entries) {
    for (std::size_t i = 0; i < entries; ++i) {
        std::uint8_t c[3];
        for (std::uint8_t& v : c) {
            v = tk.BufReadByte();
            // Version 2 files store 2-bit components.
            if (h.Version == 2 && v < 4) v = std::uint8_t(v * 85);
        }
        // Everything ends in 6-bit units. In a version 2 file a stored 2 becomes 170 above and 42
        // here; in other files 255 becomes 63.
        tk.PaletteTable[i] = {ScaleTo6Bit(c[0]), ScaleTo6Bit(c[1]), ScaleTo6Bit(c[2])};
    }
}

bool ReadPCXHeader(TImageFileToolkit& tk, TPCXHeader& h) {
    if (tk.BufReadByte() != PCXManufacturer) return false;
    h.Version = tk.BufReadByte();
    h.Encoding = tk.BufReadByte();
    h.BitsPerPixel = tk.BufReadByte();
    const std::uint16_t xMin = tk.BufReadWord();
    const std::uint16_t yMin = tk.BufReadWord();
    const std::uint16_t xMax = tk.BufReadWord();
    const std::uint16_t yMax = tk.BufReadWord();
    // The corners are inclusive: 0 and 639 give 640. The result wraps at 16 bits, so 0 and 65535
    // give 0, which LoadPCX turns away as a picture without pixels.
    h.Width = std::uint16_t(xMax - xMin + 1);
    h.Height = std::uint16_t(yMax - yMin + 1);
    tk.BufReadWord();  // resolution
    tk.BufReadWord();
    // Version has to be known by now, because it decides how the components are scaled.
    ReadPCXPalette(tk, h, 16);
    tk.BufReadByte();  // reserved
    h.NPlanes = tk.BufReadByte();
    h.BytesPerLine = tk.BufReadWord();
    h.PaletteInfo = tk.BufReadWord();
    // Skips the filler so that exactly 128 bytes are consumed. Apart from the indexed layout,
    // LoadPCX decodes pixel data from here without seeking.
    for (int i = 0; i < 58; ++i) tk.BufReadByte();
    switch (h.BitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
    }
    // A plane line too short for the width cannot be decoded soundly: such
    // files are damaged or crafted, and are refused before anything is sized.
    if (std::uint64_t(h.BytesPerLine) * 8 < std::uint64_t(h.Width) * h.BitsPerPixel) return false;
    // From here on each plane row covers the full width. With 8 bits per pixel this means
    // BytesPerLine is at least Width, which the RGB loop in LoadPCX relies on when it indexes the
    // planes by x.
    return true;
}

void SetupPCXBitmap(TImageFileToolkit& tk, const TPCXHeader& h, TBitmap& bitmap) {
    if (h.BitsPerPixel == 1 && h.NPlanes == 1) {
        bitmap.SetPixelFormat(pf1bit);
        TImageFileToolkit::SetMonoPalette(bitmap);
    } else if (h.BitsPerPixel == 1) {
        bitmap.SetPixelFormat(pf8bit);
        QList<QRgb> palette;
        for (std::size_t i = 0; i <= 16; ++i) {
            const TPaletteEntry& e = tk.PaletteTable[i];
            // Spreads 6-bit values so that 63 reaches 255; 42 becomes 171.
            palette << qRgb(e.Red * 4 + 3, e.Green * 4 + 3, e.Blue * 4 + 3);
        }
        bitmap.SetPalette(palette);
    } else if (h.BitsPerPixel == 8 && h.NPlanes == 1) {
        bitmap.SetPixelFormat(pf8bit);
        // LoadPCX has already filled all 256 entries from the end of the file.
        tk.SetTablePalette(bitmap);
    } else if (h.BitsPerPixel == 8) {
        bitmap.SetPixelFormat(pf24bit);
        // Replaces the header's colours in the shared table; RGB rows take their colours from the
        // file and do not look them up.
        tk.Make332Palette();
        tk.SetTablePalette(bitmap);
    }
}

// Decodes one scan line of total bytes. Bytes of a run past the end of the
// line are dropped; nothing carries into the next line.
void DecodeBytes(TImageFileToolkit& tk, std::uint8_t* line, std::size_t total) {
    std::size_t counted = 0;
    while (counted < total) {
        if (tk.Exhausted()) {  // the rest are zero bytes, each standing for itself
            std::memset(line + counted, 0, total - counted);
            return;
        }
        // Straight from the buffer while a run header and its value are both in it.
        const std::size_t avail = tk.BufferRemaining();
        if (avail >= 2) {
            const std::uint8_t* in = tk.BufferData();
            std::size_t i = 0;
            // i + 1 < avail guarantees that a value byte can follow the run byte inside the
            // buffer. A single byte left over goes to the slower path below, where BufReadByte
            // refills between the two if necessary.
            while (counted < total && i + 1 < avail) {
                const std::uint8_t b = in[i++];
                if ((b & 0xC0) == 0xC0) {
                    // The bytes 0xC5 0x07 stand for five bytes of 7. A count of 0 takes up two
                    // bytes and yields nothing.
                    const std::size_t count = b & 0x3F;
                    const std::uint8_t v = in[i++];
                    std::memset(line + counted, v, std::min(count, total - counted));
                    // counted may pass total when a run is too long; that ends the loop, and the
                    // min above has kept the write inside the line.
                    counted += count;
                } else {
                    line[counted++] = b;
                }
            }
            // The bytes were read behind the toolkit's back, so its position has to catch up
            // before any other buffer call.
            tk.Consume(std::uint16_t(i));
            continue;
        }
        const std::uint8_t b = tk.BufReadByte();
        if ((b & 0xC0) == 0xC0) {
            const std::size_t count = b & 0x3F;
            const std::uint8_t v = tk.BufReadByte();
            const std::size_t n = std::min(count, total - counted);
            std::memset(line + counted, v, n);
            counted += count;
        } else {
            line[counted++] = b;
        }
    }
}

// Bit planes: each pixel becomes one byte whose bit q is its bit in plane q.
// Positions past the width are counted but not stored: nothing copies them.
void DecodePlanes(TImageFileToolkit& tk, const TPCXHeader& h, std::uint8_t* line) {
    const std::size_t total = std::size_t(h.NPlanes) * h.BytesPerLine;
    const std::size_t planeEnd = std::size_t(h.BytesPerLine) * 8;
    const std::size_t width = h.Width;
    std::size_t counted = 0;
    std::size_t p = 0;
    int plane = 0;
    auto store = [&](std::uint8_t v) {
        // A run can go on past the last plane; without this test its bits would land above those
        // of the real planes.
        if (plane >= h.NPlanes) return;
        // p is the pixel position of the byte's highest bit. For width 10 and two bytes per line,
        // the first byte fills pixels 0 to 7, the second gives n = 2, and p reaches 16, which
        // starts the next plane.
        const std::size_t n = p < width ? std::min<std::size_t>(8, width - p) : 0;
        // Bits are only added, so the caller has to clear the line first. A pixel set in planes 0
        // and 2 ends up as index 5.
        for (std::size_t k = 0; k < n; ++k) line[p + k] |= std::uint8_t(((v >> (7 - k)) & 1) << plane);
        p += 8;
        if (p == planeEnd) {
            p = 0;
            ++plane;
        }
    };
    while (counted < total) {
        if (tk.Exhausted()) return;  // zero bytes add no bits
        const std::uint8_t b = tk.BufReadByte();
        if ((b & 0xC0) == 0xC0) {
            const int count = b & 0x3F;
            const std::uint8_t v = tk.BufReadByte();
            // Storing byte by byte lets a run cross from one plane into the next.
            for (int i = 0; i < count; ++i) store(v);
            counted += std::size_t(count);
        } else {
            store(b);
            ++counted;
        }
    }
}

// ---------------------------------------------------------------- writing

struct TPCXWriter {
    int Mode = 0;
    std::size_t Width = 0;
    std::size_t Height = 0;
    std::size_t BytesPerLine = 0;
    int NPlanes = 0;
    // Pixels covered by one encoded byte: 8 for bit planes, otherwise 1.
    std::size_t Step = 1;
    std::vector<std::uint8_t> RowBuffer;
    // Sized by SavePCX for the worst case of two bytes for every plane byte; Encode does not check
    // the room.
    std::vector<std::uint8_t> EncodedLine;
    // Used for true colour only: Width bytes of red, then green, then blue.
    std::vector<std::uint8_t> PlanesBuffer;

    // The byte of plane q at pixel position p of row (one byte per pixel).
    std::uint8_t PlaneByte(const std::uint8_t* row, std::size_t p, int q) const {
        if (Mode == pcxMono || Mode == pcx16Colors) {
            const int bit = Mode == pcxMono ? 0 : q;
            std::uint8_t v = 0;
            // Gathers eight pixels with the leftmost in the highest bit: 1, 0, 1, 1, 0, 0, 0, 0
            // gives 0xB0. The last group of a row may reach past Width, where RowBuffer holds
            // zeros. Mono takes the lowest bit of the index.
            for (std::size_t i = 0; i < 8; ++i) v = std::uint8_t((v << 1) | ((row[p + i] >> bit) & 1));
            return v;
        }
        return row[p];
    }

    // Encodes planes planes of row into EncodedLine; returns the byte count.
    std::size_t Encode(const std::uint8_t* row, int planes) {
        std::size_t out = 0;
        for (int q = 0; q < planes; ++q) {
            std::size_t pos = 0;
            // Counting starts afresh for each plane, so no run crosses a plane's end.
            std::size_t emitted = 0;
            while (emitted < BytesPerLine) {
                const std::uint8_t v = PlaneByte(row, pos, q);
                std::size_t run = 1;
                // The limit on run + emitted is tested before PlaneByte looks ahead, which keeps
                // the read within the row's last byte.
                while (pos + 1 < Width && run < MaxRun && run + emitted < BytesPerLine &&
                       PlaneByte(row, pos + Step, q) == v) {
                    ++run;
                    pos += Step;
                }
                // A lone byte from 0xC0 up needs a count, or the decoder would take it for a run.
                // The bytes 7, 7, 7, 0x90 become 0xC3 0x07 0x90, while a lone 7 becomes 0xC1 0x07.
                if (run > 1 || v < 0x80 || v >= 0xC0) {
                    EncodedLine[out++] = std::uint8_t(0xC0 + run);
                    EncodedLine[out++] = v;
                } else {
                    EncodedLine[out++] = v;
                }
                pos += Step;
                emitted += run;
            }
        }
        return out;
    }
};

bool SourceFits(int bits, int mode) {
    // ConvertBits has no way from 24 bits to 8, so 24-bit rows fit the true colour mode alone.
    if (mode == pcxTrueColor) return bits == 1 || bits == 4 || bits == 8 || bits == 24;
    return bits == 1 || bits == 4 || bits == 8;
}

int BitsOfFormat(TPixelFormat f) {
    switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    // 0 fits no mode, so SavePCX converts bitmaps of the remaining formats first.
    default: return 0;
    }
}

}  // namespace

TImageFileToolkit& PCXToolkit() {
    static TImageFileToolkit toolkit;
    return toolkit;
}

bool LoadPCX(const QString& fileName, TBitmap& bitmap) {
    TImageFileToolkit& tk = PCXToolkit();
    tk.OpenReadFile(fileName);
    // Placed after the open, the guard closes the file on each return and exception below.
    TReadFileGuard guard(tk);
    TPCXHeader h;
    if (!ReadPCXHeader(tk, h)) return false;

    // The format is set while the bitmap is small, so no full-size
    // conversion runs; the end result is the same.
    TImageFileToolkit::SizeBitmap(bitmap, 1, 1);
    // Has to come after the header, whose colours it replaces, and before SetupPCXBitmap copies
    // the table into the bitmap.
    if (h.Version == 3) std::copy(std::begin(EGAPalette), std::end(EGAPalette), tk.PaletteTable.begin());
    if (h.BitsPerPixel == 8 && h.NPlanes == 1) {
        // The marker byte is not enforced: the last 768 bytes are the palette.
        tk.SeekReadFile(std::max<std::int64_t>(0, tk.ReadFileSize() - PaletteBlockSize));
        // Bytes buffered while reading the header would otherwise be taken for the palette.
        tk.ResetReadBuffer();
        tk.BufReadByte();
        ReadPCXPalette(tk, h, 256);
        // Back to the pixel data behind the header. The seek also clears the end-of-file state
        // that reading the palette has brought about.
        tk.SeekReadFile(PCXHeaderSize);
        tk.ResetReadBuffer();
    }
    SetupPCXBitmap(tk, h, bitmap);
    TImageFileToolkit::SizeBitmap(bitmap, h.Width, h.Height);

    const TPCXLayout layout = LayoutOf(h);
    // The bitmap has its new format and size by now, so false from here does not leave it as it
    // was; a refused header does.
    if (layout == TPCXLayout::None || h.Width == 0 || h.Height == 0) return false;

    const std::size_t width = h.Width;
    const std::size_t bpl = h.BytesPerLine;
    const std::size_t total = std::size_t(h.NPlanes) * bpl;
    // Bit planes are merged into one byte per pixel, so that layout needs width bytes instead of
    // the raw plane bytes.
    std::vector<std::uint8_t> line(std::max<std::size_t>(1, layout == TPCXLayout::Planes ? width : total));
    const std::size_t stride = std::size_t(bitmap.BytesPerScanLine());

    // Bytes of each scan line that decoded rows fill.
    std::size_t rowBytes = width * 3;
    // These rows are copied as stored. A file's line may be padded beyond the scan line, or be
    // shorter than it, so the smaller size limits the copy.
    if (layout == TPCXLayout::Mono || layout == TPCXLayout::Indexed) rowBytes = std::min(bpl, stride);
    if (layout == TPCXLayout::Planes) rowBytes = width;

    for (int y = 0; y < h.Height; ++y) {
        std::uint8_t* scan = bitmap.ScanLine(y);
        if (tk.Exhausted()) {
            // Past the end of the file every line decodes from zero bytes.
            std::memset(scan, 0, rowBytes);
            continue;
        }
        switch (layout) {
        case TPCXLayout::Mono:
            DecodeBytes(tk, line.data(), total);
            std::memcpy(scan, line.data(), rowBytes);
            break;
        case TPCXLayout::Planes:
            std::fill(line.begin(), line.begin() + std::ptrdiff_t(width), 0);
            DecodePlanes(tk, h, line.data());
            std::memcpy(scan, line.data(), rowBytes);
            break;
        case TPCXLayout::Indexed:
            DecodeBytes(tk, line.data(), total);
            std::memcpy(scan, line.data(), rowBytes);
            break;
        case TPCXLayout::RGB: {
            DecodeBytes(tk, line.data(), total);
            const std::uint8_t* red = line.data();
            // A row holds its planes one after the other, each bpl bytes long including padding,
            // while the bitmap wants the components interleaved with blue first.
            const std::uint8_t* green = red + bpl;
            const std::uint8_t* blue = green + bpl;
            for (std::size_t x = 0; x < width; ++x) {
                scan[3 * x] = blue[x];
                scan[3 * x + 1] = green[x];
                scan[3 * x + 2] = red[x];
            }
            break;
        }
        case TPCXLayout::None: break;
        }
    }
    return true;
}

void SavePCX(const QString& fileName, const TBitmap& bitmap, int mode) {
    if (mode < pcxMono || mode > pcxTrueColor)
        throw Exception(QStringLiteral("Kann PCX nicht speichern: Unbekannter Modus %1").arg(mode));
    // The header has 16-bit fields for the dimensions.
    if (bitmap.Width() > 0xFFFF || bitmap.Height() > 0xFFFF)
        throw Exception(QStringLiteral("Kann PCX nicht speichern: Das Bild ist zu groß"));

    // Rows the encoder cannot take are converted first, so no byte of the
    // file is left to chance.
    const TBitmap* source = &bitmap;
    TBitmap converted;
    int sourceBits = BitsOfFormat(bitmap.PixelFormat());
    if (!SourceFits(sourceBits, mode)) {
        converted = bitmap;
        converted.SetPixelFormat(mode == pcxTrueColor ? pf24bit : pf8bit);
        source = &converted;
        sourceBits = BitsOfFormat(converted.PixelFormat());
    }

    TImageFileToolkit& tk = PCXToolkit();
    // Taken from source, not bitmap, since a conversion may have brought a different palette.
    // ConvertBits, the header and the closing block all draw on this table.
    TImageFileToolkit::GetPaletteTable(source->Palette(), tk.PaletteTable);

    TPCXWriter w;
    w.Mode = mode;
    w.Width = std::size_t(source->Width());
    w.Height = std::size_t(source->Height());
    const bool bitPlanes = mode == pcxMono || mode == pcx16Colors;
    // Rounds up to whole bytes: 10 pixels need 2.
    w.BytesPerLine = bitPlanes ? (w.Width + 7) / 8 : w.Width;
    w.NPlanes = mode == pcx16Colors ? 4 : (mode == pcxTrueColor ? 3 : 1);
    w.Step = bitPlanes ? 8 : 1;
    // Leaves room for 24-bit pixels and for complete groups of eight, with zeros behind the last
    // pixel for PlaneByte.
    w.RowBuffer.assign(std::max(w.Width * 4, w.BytesPerLine * 8 + 8), 0);
    w.EncodedLine.assign(2 * std::size_t(w.NPlanes) * w.BytesPerLine + 2, 0);
    w.PlanesBuffer.assign(w.Width * 3 + 8, 0);

    // Opened only after the checks and the conversion, so a refused picture creates no output
    // file.
    TOutputFile file(fileName);

    std::array<std::uint8_t, PCXHeaderSize> header{};
    auto put16 = [&](std::size_t at, std::size_t v) {
        header[at] = std::uint8_t(v & 0xFF);
        header[at + 1] = std::uint8_t((v >> 8) & 0xFF);
    };
    header[0] = PCXManufacturer;
    header[1] = 5;
    header[2] = 1;
    header[3] = bitPlanes ? 1 : 8;
    put16(4, 0);
    put16(6, 0);
    // The last column is stored, 639 for a width of 640, and ReadPCXHeader adds the 1 again. A
    // width of 0 wraps to 0xFFFF and is read back as 0.
    put16(8, w.Width - 1);
    put16(10, w.Height - 1);
    put16(12, w.Width);
    put16(14, w.Height);
    for (std::size_t i = 0; i < 16; ++i) {
        const TPaletteEntry& e = tk.PaletteTable[i];
        // The reader's shift restores the table value: 32 is written as 129, and 129 >> 2 is 32.
        header[16 + 3 * i] = TImageFileToolkit::To8Bit(e.Red);
        header[17 + 3 * i] = TImageFileToolkit::To8Bit(e.Green);
        header[18 + 3 * i] = TImageFileToolkit::To8Bit(e.Blue);
    }
    header[65] = std::uint8_t(w.NPlanes);
    put16(66, w.BytesPerLine);
    put16(68, 1);
    file.Write(header.data(), header.size());

    // Smaller depths stay indices even for true colour, so the loop below can look them up in
    // PaletteTable; going straight to 24 bits would turn 1-bit pixels into black and white.
    const int rowBits = sourceBits == 24 ? 24 : 8;
    for (std::size_t y = 0; y < w.Height; ++y) {
        tk.ConvertBits(source->ScanLine(int(y)), w.RowBuffer.data(), sourceBits, rowBits, w.Width);
        if (mode != pcxTrueColor) {
            // Encode fills EncodedLine in place without resizing it, so the pointer holds
            // whichever argument is evaluated first.
            file.Write(w.EncodedLine.data(), w.Encode(w.RowBuffer.data(), w.NPlanes));
            continue;
        }
        std::uint8_t* red = w.PlanesBuffer.data();
        std::uint8_t* green = red + w.Width;
        std::uint8_t* blue = green + w.Width;
        for (std::size_t x = 0; x < w.Width; ++x) {
            if (rowBits == 24) {
                blue[x] = w.RowBuffer[3 * x];
                green[x] = w.RowBuffer[3 * x + 1];
                red[x] = w.RowBuffer[3 * x + 2];
            } else {
                const TPaletteEntry& e = tk.PaletteTable[w.RowBuffer[x]];
                red[x] = std::uint8_t(e.Red * 4);
                green[x] = std::uint8_t(e.Green * 4);
                blue[x] = std::uint8_t(e.Blue * 4);
            }
        }
        // Red, green, blue is the order in which LoadPCX splits the row. Each plane is encoded on
        // its own, hence the plane count of 1.
        for (const std::uint8_t* plane : {red, green, blue}) file.Write(w.EncodedLine.data(), w.Encode(plane, 1));
    }

    // Written in every mode, though LoadPCX reads it back only for the indexed layout. One marker
    // byte and 256 * 3 components make up the 769 bytes.
    std::array<std::uint8_t, PaletteBlockSize> block{};
    block[0] = 12;
    for (std::size_t i = 0; i < tk.PaletteTable.size(); ++i) {
        const TPaletteEntry& e = tk.PaletteTable[i];
        block[1 + 3 * i] = TImageFileToolkit::To8Bit(e.Red);
        block[2 + 3 * i] = TImageFileToolkit::To8Bit(e.Green);
        block[3 + 3 * i] = TImageFileToolkit::To8Bit(e.Blue);
    }
    file.Write(block.data(), block.size());
    // Any exception before this point leaves the file uncommitted, and the destructor of file
    // throws it away.
    file.Commit();
}
