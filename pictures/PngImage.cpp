/*
 * Decodes PNG files through libpng into reference-counted pixel stores, writes such stores back,
 * and draws them on a canvas. Loading opens a regular file, lets libpng turn it into 8-bit rows of
 * 3 or 4 bytes per pixel in a temporary store, and swaps the result in once the last row has been
 * read. Saving passes the rows to libpng, whose output goes through a sink into a temporary target
 * that is committed last. Picture objects hold one counted reference to a store each, so copying,
 * cloning and assigning share pixels, and loading into a shared store changes what its other
 * holders show. libpng errors travel as long jumps inside the small step functions and become
 * exceptions only after those have returned false.
 */
#include "pictures/PngImage.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Exceptions.h"

#include <QFile>
#include <QImage>

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>

namespace {

// Counts the temporary stores made during a load too, because the constructor and destructor
// themselves change it.
int gInstances = 0;

QString ReadErrorText() { return QStringLiteral("Error Reading File!"); }
QString WriteErrorText() { return QStringLiteral("Error Writing File!"); }
QString OpenErrorText(const QString& fileName) {
    return QStringLiteral("Error Opening File ") + fileName + QLatin1Char('!');
}

// libpng reports errors by calling this; it must not return. The jump lands
// in one of the C-style step functions below, whose frames hold no C++
// objects, so no destructor is skipped.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and libpng carries on, so a file with a minor irregularity still loads.
void PngWarning(png_structp, png_const_charp) {}

// Describes the rows as libpng will deliver them after the transformations, not as the file stores
// them.
struct PngHeader {
    png_uint_32 Width;
    png_uint_32 Height;
    int BitDepth;
    int ColorType;
    png_size_t RowBytes;
};

// Reads the header and sets the transformations that turn every PNG into
// 8-bit RGB or RGBA with inverted alpha. Only C objects live here.
bool ReadPngHeader(png_structp png, png_infop info, std::FILE* file, PngHeader* header) {
    // Each step function arms its own jump target, because a target set in a function that has
    // already returned must not be jumped to.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_read_status_fn(png, nullptr);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
    png_set_invert_alpha(png);
    if (type == PNG_COLOR_TYPE_PALETTE && depth <= 8) png_set_expand(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand(png);
    // A transparency chunk is expanded into a full alpha channel, which makes such a picture 4
    // bytes per pixel instead of 3.
    if (png_get_valid(png, info, PNG_INFO_tRNS) == PNG_INFO_tRNS) png_set_expand(png);
    if (depth < 8) png_set_packing(png);
    // 16-bit samples are rounded to 8 bits, grey becomes RGB: the pixels are
    // always 3 or 4 bytes, which is all Draw and the bitmap conversion know.
    if (depth == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // The transformations have to be requested before this call, which recalculates the info for
    // the converted output.
    png_read_update_info(png, info);
    // Asked a second time because the values have changed: a 4-bit palette picture now reports
    // depth 8 and RGB, or RGBA if it had a transparency chunk.
    png_get_IHDR(png, info, &header->Width, &header->Height, &header->BitDepth, &header->ColorType, nullptr, nullptr,
                 nullptr);
    header->RowBytes = png_get_rowbytes(png, info);
    return true;
}

// The rows must already have the size ReadPngHeader reported, since libpng writes into them
// without knowing their length. A false return can leave some rows filled, so the caller has to
// discard them.
bool ReadPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// Carries the output device through libpng's untyped pointer and remembers a failed write until
// SaveToFile looks at it.
struct PngSink {
    QIODevice* Device;
    bool Failed;
};

// Called by libpng for each piece of output. A short write or an exception is only recorded, as a
// C++ exception must not pass through libpng's C frames; later pieces are then skipped.
void WritePngData(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->Failed) return;
    try {
        if (sink->Device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
            sink->Failed = true;
    } catch (...) {
        sink->Failed = true;
    }
}

// Given explicitly because libpng's default flush would treat the sink pointer as a stdio stream.
void FlushPngData(png_structp) {}

// Returns false for errors libpng raises itself. A device failure does not show here, so the
// caller must check the sink's flag as well, even after true.
bool WritePng(png_structp png, png_infop info, PngSink* sink, png_uint_32 width, png_uint_32 height, int depth,
              int type, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, WritePngData, FlushPngData);
    png_set_write_status_fn(png, nullptr);
    png_set_IHDR(png, info, width, height, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (depth == 16) png_set_swap(png);
    // Turns the stored alpha back into the PNG meaning: a stored 0, which is opaque here, is
    // written as 255.
    png_set_invert_alpha(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Owns libpng's two read structures and frees them on every way out, including exceptions.
// Creation can fail, so both pointers must be tested before use; copying is forbidden because two
// owners would free them twice.
class ReadStructs {
public:
    ReadStructs() {
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
        if (Png) Info = png_create_info_struct(Png);
    }
    ~ReadStructs() {
        if (Png) png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

// The writing counterpart of ReadStructs, with the same rules; it needs libpng's separate create
// and destroy calls.
class WriteStructs {
public:
    WriteStructs() {
        Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
        if (Png) Info = png_create_info_struct(Png);
    }
    ~WriteStructs() {
        if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    }
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Opens read-only without blocking on a FIFO; only regular files count.
std::unique_ptr<std::FILE, FileCloser> OpenForReading(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    // The check is made on the open descriptor, not on the path, so the file examined is the one
    // that will be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and closes it; on failure it is still ours and
    // must be closed by hand.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return std::unique_ptr<std::FILE, FileCloser>(file);
}

}  // namespace

// ---------------------------------------------------------------- TPngImage

void TPngImageReleaser::operator()(TPngImage* image) const {
    if (image) image->Release();
}

TPngImage::TPngImage() { ++gInstances; }
TPngImage::~TPngImage() { --gInstances; }

// The returned reference takes over the count of 1 the object is born with, so no AddRef is
// needed.
TPngImageRef TPngImage::Create() { return TPngImageRef(new TPngImage); }

int TPngImage::Instances() { return gInstances; }

TPngImage* TPngImage::AddRef() {
    ++FRefCount;
    return this;
}

// The object may be gone when this returns, so the caller must not touch it afterwards.
void TPngImage::Release() {
    if (--FRefCount <= 0) delete this;
}

void TPngImage::AllocateBuffers() {
    FPixels.clear();
    FRows.clear();
    // With no area to hold, both buffers stay empty and Pixels() returns null.
    if (Width <= 0 || Height <= 0 || BytesPerPixel <= 0) return;
    GraphicsLimits::CheckPictureSize(Width, Height);
    // Widened before multiplying: 30000 × 30000 pixels of 4 bytes are 3,600,000,000 bytes, more
    // than a 32-bit int can hold.
    const std::size_t rowBytes = std::size_t(Width) * std::size_t(BytesPerPixel);
    try {
        FPixels.assign(rowBytes * std::size_t(Height), 0);
        FRows.resize(std::size_t(Height));
    } catch (const std::bad_alloc&) {
        FPixels.clear();
        FRows.clear();
        throw EOutOfMemory();
    }
    // Rows follow each other without padding. At 5 pixels of 3 bytes a row takes 15 bytes, so row
    // 2 starts at byte 30.
    for (int i = 0; i < Height; ++i) FRows[std::size_t(i)] = FPixels.data() + rowBytes * std::size_t(i);
}

void TPngImage::LoadFromFile(const QString& fileName) {
    const auto file = OpenForReading(fileName);
    if (!file) throw Exception(OpenErrorText(fileName));
    LoadFromStdio(file.get());
}

void TPngImage::LoadFromStdio(std::FILE* stream) {
    // The pixels are decoded into a fresh store and taken over only when the
    // whole picture was read: a damaged file leaves the old picture intact.
    try {
        ReadStructs png;
        if (!png.Png || !png.Info) throw Exception(ReadErrorText());
        PngHeader header{};
        if (!ReadPngHeader(png.Png, png.Info, stream, &header)) throw Exception(ReadErrorText());
        if (header.Width == 0 || header.Height == 0 || header.Width > png_uint_32(INT_MAX) ||
            header.Height > png_uint_32(INT_MAX) || header.BitDepth != 8)
            throw Exception(ReadErrorText());
        // The row length must be a whole number of pixels: 10 pixels in 30 bytes give 3 bytes
        // each, in 40 bytes 4. This keeps AllocateBuffers' row size equal to what libpng writes.
        if (header.RowBytes % header.Width != 0) throw Exception(ReadErrorText());
        const png_size_t bytesPerPixel = header.RowBytes / header.Width;
        if (bytesPerPixel != 3 && bytesPerPixel != 4) throw Exception(ReadErrorText());

        TPngImageRef fresh = Create();
        fresh->Width = int(header.Width);
        fresh->Height = int(header.Height);
        fresh->BitDepth = header.BitDepth;
        fresh->ColorType = header.ColorType;
        fresh->BytesPerPixel = int(bytesPerPixel);
        fresh->AllocateBuffers();
        if (!ReadPngRows(png.Png, fresh->FRows.data())) throw Exception(ReadErrorText());

        BitDepth = fresh->BitDepth;
        BytesPerPixel = fresh->BytesPerPixel;
        ColorType = fresh->ColorType;
        Height = fresh->Height;
        Width = fresh->Width;
        // Swapping vectors keeps their memory in place, so the row pointers still point into the
        // pixels they came with. The old pixels leave with the temporary store, while this
        // object's reference count and holders are untouched.
        FPixels.swap(fresh->FPixels);
        FRows.swap(fresh->FRows);
    } catch (const EOutOfMemory&) {
        throw;  // too large for the memory cap: lack of memory, not a damaged file
    } catch (...) {
        throw Exception(ReadErrorText());
    }
}

void TPngImage::SaveToFile(const QString& fileName) const {
    AtomicFile out(fileName);
    if (!out.Open()) throw Exception(OpenErrorText(fileName));
    // Nothing reaches the target unless the whole file was written.
    try {
        WriteStructs png;
        if (!png.Png || !png.Info) throw Exception(WriteErrorText());
        // The size fields are public, so they are compared with the rows that really exist before
        // libpng walks Height of them.
        if (FPixels.empty() || FRows.size() != std::size_t(Height) || Width <= 0) throw Exception(WriteErrorText());
        PngSink sink{&out.Device(), false};
        if (!WritePng(png.Png, png.Info, &sink, png_uint_32(Width), png_uint_32(Height), BitDepth, ColorType,
                      const_cast<png_bytepp>(FRows.data())))
            throw Exception(WriteErrorText());
        // The flag is tested first, so an incomplete output is never committed.
        if (sink.Failed || !out.Commit()) throw Exception(WriteErrorText());
    } catch (...) {
        throw Exception(WriteErrorText());
    }
}

// Only rect's corner is used. The picture is composed in a 3-byte RGB image and then drawn in one
// go.
void TPngImage::Draw(TCanvas& canvas, const QRect& rect) const {
    if (Width <= 0 || Height <= 0 || FRows.size() != std::size_t(Height)) return;
    const QRect area(rect.topLeft(), QSize(Width, Height));
    QImage picture;
    if (BytesPerPixel == 4) {
        // The background under the picture, which transparent pixels keep.
        picture = canvas.Snapshot(area).convertToFormat(QImage::Format_RGB888);
        // If the canvas cannot deliver a background of the full size, white stands in for it.
        if (picture.size() != area.size()) {
            picture = QImage(area.size(), QImage::Format_RGB888);
            picture.fill(Qt::white);
        }
    } else {
        // Left unfilled because opaque rows overwrite each pixel.
        picture = QImage(area.size(), QImage::Format_RGB888);
    }
    if (picture.isNull()) throw EOutOfMemory();
    for (int y = 0; y < Height; ++y) {
        const std::uint8_t* src = FRows[std::size_t(y)];
        // Copied row by row because QImage pads its lines to 4 bytes, unlike the store: 5 pixels
        // take 15 bytes there and 16 here.
        std::uint8_t* dst = picture.scanLine(y);
        if (BytesPerPixel == 3) {
            std::memcpy(dst, src, std::size_t(Width) * 3);
            continue;
        }
        for (int x = 0; x < Width; ++x, src += 4, dst += 3) {
            const int a = src[3];
            if (a == 0) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            } else if (a != 255) {
                // The inverted alpha weighs the background. With a = 51, background 200 and
                // picture 100 this gives (51 × 200 + 204 × 100) / 255 = 120. At 255 the background
                // stays, so that case needs no code.
                for (int k = 0; k < 3; ++k) dst[k] = std::uint8_t((a * dst[k] + (255 - a) * src[k]) / 255);
            }
        }
    }
    canvas.DrawImage(area.x(), area.y(), picture);
}

// ---------------------------------------------------------------- TPngGraphic

TPngGraphic::TPngGraphic() { Transparent = true; }

// Takes its own reference, since each picture's Image releases one when it is destroyed.
TPngGraphic::TPngGraphic(const TPngGraphic& other) : TGraphic(other) {
    if (other.Image) Image.reset(other.Image->AddRef());
}

TPngGraphic::~TPngGraphic() = default;

void TPngGraphic::Draw(TCanvas& canvas, const QRect& rect) {
    if (Image) Image->Draw(canvas, rect);
}

void TPngGraphic::LoadFromFile(const QString& fileName) {
    if (Image) {
        // Shared pixels are loaded in place: every sharer shows the new picture.
        Image->LoadFromFile(fileName);
        return;
    }
    // Image is set only after a successful load, so a failed first load leaves the picture empty.
    TPngImageRef fresh = TPngImage::Create();
    fresh->LoadFromFile(fileName);
    Image = std::move(fresh);
}

void TPngGraphic::SaveToFile(const QString& fileName) {
    if (Image) Image->SaveToFile(fileName);
}

void TPngGraphic::LoadFromStream(QIODevice&) {
    throw Exception(QStringLiteral("Cannot load a TPngGraphic from a Stream"));
}

void TPngGraphic::SaveToStream(QIODevice&) { throw Exception(QStringLiteral("Cannot save a TPngGraphic to a Stream")); }

void TPngGraphic::Assign(const TGraphic& source) {
    const auto* png = dynamic_cast<const TPngGraphic*>(&source);
    if (!png) {
        TGraphic::Assign(source);
        return;
    }
    // Nothing changes hands when both already share one store or both are empty.
    if (png == this || png->Image == Image) return;
    Image.reset(png->Image ? png->Image->AddRef() : nullptr);
}

// Costs no pixel copy; a later load through the clone or the original shows in both.
std::unique_ptr<TGraphic> TPngGraphic::Clone() const { return std::make_unique<TPngGraphic>(*this); }

void TPngGraphic::SetWidth(int) { throw Exception(QStringLiteral("Cannot set width on a TPngGraphic")); }

void TPngGraphic::SetHeight(int) { throw Exception(QStringLiteral("Cannot set height on a TPngGraphic")); }

void TPngGraphic::LoadFromClipboardFormat() {
    throw Exception(QStringLiteral("Cannot load a TPngGraphic from the Clipboard"));
}

void TPngGraphic::SaveToClipboardFormat() const {
    throw Exception(QStringLiteral("Cannot save a TPngGraphic to the Clipboard"));
}

void RegisterPngGraphic() {
    // The factory makes a picture without a store; its first LoadFromFile creates one.
    TPicture::RegisterFileFormat(QStringLiteral("PNG"), QStringLiteral("Portable Network Graphics"),
                                 QStringLiteral("TPngGraphic"), [] { return std::make_unique<TPngGraphic>(); });
}
