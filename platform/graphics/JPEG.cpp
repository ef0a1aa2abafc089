/*
 * Decodes and encodes JPEG through libjpeg and keeps a picture as compressed data, as a bitmap, or
 * both. Loading parses just the header; DIBNeeded and JPEGNeeded produce the missing form when it
 * is asked for. FDataFromBitmap tells which form is the original: when set, it is the bitmap, and
 * the data can be rebuilt from it. Each run fills a job on the caller's stack, installs the
 * handlers and calls a phase function that returns false on error, after which RaiseJobError
 * throws. Decoding takes two phases, so that the size can be checked and the rows allocated in
 * between.
 */
#include "platform/graphics/JPEG.h"

#include "platform/graphics/ReadLimit.h"
#include "platform/system/Exceptions.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which must not return.
// We leave it with longjmp back to the function that called setjmp; those
// functions ("phases" below) hold nothing with a destructor and call only
// libjpeg, so no C++ object is skipped and no exception crosses libjpeg's
// frames. The error is raised once the phase has returned.

namespace {

// Legitimate progressive files have a dozen scans or so; thousands of tiny
// scans each make the decoder walk the whole coefficient buffer again.
constexpr int MaxScans = 1000;

// pub must stay the first member: libjpeg hands back a pointer to it, and ErrorExit casts that to
// the whole struct to reach jump. ProgressManager below relies on the same layout.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct Job;

struct ProgressManager {
    jpeg_progress_mgr pub;
    Job* job;
};

// Everything a phase touches lives here, in the caller's frame.
struct Job {
    ErrorManager err{};
    ProgressManager progress{};
    TJPEGImage* owner = nullptr;
    const TProgressEvent* callback = nullptr;
    int lastPercent = -1;
    bool tooManyScans = false;
    std::exception_ptr callbackError;  // thrown by OnProgress, raised later
};

// libjpeg's working memory belongs to cinfo, so the destructor also releases it when a phase was
// left by longjmp. created guards against destroying a struct that was never handed to
// jpeg_create_decompress.
struct DecodeJob : Job {
    jpeg_decompress_struct cinfo{};
    bool created = false;
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    ~DecodeJob() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

struct EncodeJob : Job {
    jpeg_compress_struct cinfo{};
    bool created = false;
    unsigned char* buffer = nullptr;  // malloc'ed by jpeg_mem_dest
    unsigned long bufferSize = 0;
    ~EncodeJob() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt or truncated entropy data) are not fatal: the decoder
// goes on and fills what is missing, as every viewer shows such files.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

// Calls OnProgress without letting an exception escape into libjpeg.
bool ReportProgress(Job* job, int percent) noexcept {
    // A missing callback or an unchanged percentage is no reason to stop, so both count as
    // success. lastPercent starts at -1, which lets 0 through as the first report.
    if (!job->callback || !*job->callback || percent == job->lastPercent) return true;
    job->lastPercent = percent;
    try {
        (*job->callback)(*job->owner, psRunning, percent);
        return true;
    } catch (...) {
        // The exception is parked here; false makes ProgressMonitor jump out of libjpeg, and
        // RaiseJobError rethrows it once no libjpeg frame is left.
        job->callbackError = std::current_exception();
        return false;
    }
}

// libjpeg calls this repeatedly while it works, which makes it the place to stop a decode: scan
// 1000 still passes, scan 1001 jumps back to the phase.
void ProgressMonitor(j_common_ptr cinfo) {
    Job* job = reinterpret_cast<ProgressManager*>(cinfo->progress)->job;
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxScans) {
        job->tooManyScans = true;
        std::longjmp(job->err.jump, 1);
    }
    const jpeg_progress_mgr* p = cinfo->progress;
    int percent = 0;
    if (p->total_passes > 0 && p->pass_limit > 0) {
        // Example: one of two passes complete and the second at 50 of 200 gives 100 + 25 = 125,
        // which divided by 2 passes is 62 percent.
        const long long done = 100LL * p->completed_passes + 100LL * p->pass_counter / p->pass_limit;
        percent = int(std::clamp<long long>(done / p->total_passes, 0, 100));
    }
    if (!ReportProgress(job, percent)) std::longjmp(job->err.jump, 1);
}

// The progress manager is hooked in after jpeg_create_*, which clears it.
void InstallHandlers(Job& job, jpeg_error_mgr*& err) {
    // jpeg_std_error fills in the whole error struct, so our handlers must be set after it. err
    // has to be in place before jpeg_create_*, which can already fail and keeps that pointer.
    err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = ErrorExit;
    job.err.pub.emit_message = EmitMessage;
    job.err.pub.output_message = OutputMessage;
    job.progress.pub.progress_monitor = ProgressMonitor;
    job.progress.job = &job;
}

struct HeaderInfo {
    int width = 0;
    int height = 0;
    bool progressive = false;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int components = 0;
    bool adobe = false;
};

struct DecodeSettings {
    bool headerOnly = false;
    int scaleDenom = 1;
    bool fast = false;
    bool grayscale = false;
    long memoryLimit = 0;
};

// Later steps read four components as CMYK and otherwise ask for grey or BGR output, which works
// for these pairs; a file with, say, two components is turned away here.
bool SupportedSpace(J_COLOR_SPACE space, int components) {
    switch (space) {
    case JCS_GRAYSCALE: return components == 1;
    case JCS_YCbCr:
    case JCS_RGB: return components == 3;
    case JCS_CMYK:
    case JCS_YCCK: return components == 4;
    default: return false;
    }
}

// libjpeg gives BGR straight from grey, YCbCr and RGB; CMYK and YCCK come
// as CMYK, and grey output of colour files as one byte, both converted here.
J_COLOR_SPACE OutputSpace(const HeaderInfo& info, bool grayscale) {
    if (info.components == 4) return JCS_CMYK;
    return grayscale ? JCS_GRAYSCALE : JCS_EXT_BGR;
}

// Phase 1: header and output size. Returns false on a libjpeg error.
bool ReadHeaderPhase(DecodeJob* job, const DecodeSettings* settings, HeaderInfo* info) {
    // Comes first, so that an error in a later call has somewhere to land: ErrorExit jumps here,
    // setjmp returns 1 and the phase ends with false.
    if (setjmp(job->err.jump)) return false;
    job->created = true;
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.progress = &job->progress.pub;  // create clears it
    job->cinfo.mem->max_memory_to_use = settings->memoryLimit;
    jpeg_mem_src(&job->cinfo, job->data, job->size);
    jpeg_read_header(&job->cinfo, TRUE);
    info->width = int(job->cinfo.image_width);
    info->height = int(job->cinfo.image_height);
    info->progressive = job->cinfo.progressive_mode != 0;
    info->space = job->cinfo.jpeg_color_space;
    info->components = job->cinfo.num_components;
    info->adobe = job->cinfo.saw_Adobe_marker != 0;
    // An unsupported space also returns true, because libjpeg reported no error; the callers test
    // the space again and throw their own message.
    if (settings->headerOnly || !SupportedSpace(info->space, info->components)) return true;
    job->cinfo.scale_num = 1;
    job->cinfo.scale_denom = unsigned(settings->scaleDenom);
    job->cinfo.out_color_space = OutputSpace(*info, settings->grayscale);
    job->cinfo.dct_method = settings->fast ? JDCT_IFAST : JDCT_ISLOW;
    job->cinfo.do_fancy_upsampling = settings->fast ? FALSE : TRUE;
    // Computes output_width and output_height without starting to decode, so DecodeInto can check
    // the size and allocate rows before phase 2.
    jpeg_calc_output_dimensions(&job->cinfo);
    return true;
}

enum class RowMode { Direct, Gray, Cmyk, CmykInverted };

// src holds one line with 1 byte per pixel (Gray) or 4 (CMYK); dst receives 3 bytes per pixel in
// the order blue, green, red. Direct has nothing to do, as libjpeg wrote the row itself.
void ConvertRow(RowMode mode, const unsigned char* src, unsigned char* dst, int width, bool gray) {
    switch (mode) {
    case RowMode::Direct: break;
    case RowMode::Gray:
        for (int x = 0; x < width; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
        break;
    case RowMode::Cmyk:
    case RowMode::CmykInverted: {
        // Adobe's writers store CMYK inverted (0 = full ink); others do not.
        const bool inverted = mode == RowMode::CmykInverted;
        for (int x = 0; x < width; ++x) {
            int c = src[4 * x], m = src[4 * x + 1], y = src[4 * x + 2], k = src[4 * x + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            // By now 255 means no ink in both modes. Non-inverted ink 0, 255, 255, 0 has become
            // 255, 0, 0, 255 and gives r = 255, g = b = 0, pure red.
            int r = c * k / 255, g = m * k / 255, b = y * k / 255;
            // The weights add up to 256, so the shift keeps white at 255; pure red gives 255 * 77
            // >> 8 = 76.
            if (gray) r = g = b = (r * 77 + g * 150 + b * 29) >> 8;
            dst[3 * x] = std::uint8_t(b);
            dst[3 * x + 1] = std::uint8_t(g);
            dst[3 * x + 2] = std::uint8_t(r);
        }
        break;
    }
    }
}

// Phase 2: the pixels, straight into rows (or through scratch for the
// spaces libjpeg cannot give as BGR).
bool DecodePhase(DecodeJob* job, unsigned char* const* rows, unsigned char* scratch, RowMode mode, bool gray) {
    // Phase 1's jump target died with its stack frame, so this phase needs its own before the
    // first libjpeg call.
    if (setjmp(job->err.jump)) return false;
    jpeg_decompress_struct& c = job->cinfo;
    jpeg_start_decompress(&c);
    const int width = int(c.output_width);
    // libjpeg advances output_scanline by the number of rows it delivered, which may be fewer than
    // asked; the next round resumes there. A return of 0 must end the loop, or it would spin on
    // one line.
    while (c.output_scanline < c.output_height) {
        const unsigned y = c.output_scanline;
        if (mode == RowMode::Direct) {
            const unsigned count = std::min<unsigned>(16, c.output_height - y);
            if (jpeg_read_scanlines(&c, const_cast<JSAMPARRAY>(rows + y), count) == 0) return false;
        } else {
            JSAMPROW row = scratch;
            if (jpeg_read_scanlines(&c, &row, 1) == 0) return false;
            ConvertRow(mode, scratch, rows[y], width, gray);
        }
    }
    return true;
}

struct EncodeSettings {
    int width = 0;
    int height = 0;
    int quality = 90;
    bool progressive = false;
};

bool EncodePhase(EncodeJob* job, const EncodeSettings* s, unsigned char* const* rows) {
    if (setjmp(job->err.jump)) return false;
    job->created = true;
    jpeg_create_compress(&job->cinfo);
    jpeg_compress_struct& c = job->cinfo;
    c.progress = &job->progress.pub;  // create clears it
    jpeg_mem_dest(&c, &job->buffer, &job->bufferSize);
    c.image_width = JDIMENSION(s->width);
    c.image_height = JDIMENSION(s->height);
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so that comes first; quality and progression change
    // what the defaults set up, so they come after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, s->quality, TRUE);  // <= 0 becomes 1 in libjpeg
    if (s->progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        const unsigned count = std::min<unsigned>(16, c.image_height - c.next_scanline);
        jpeg_write_scanlines(&c, const_cast<JSAMPARRAY>(rows + c.next_scanline), count);
    }
    // Writes the last bytes and stores the final address and length in buffer and bufferSize;
    // before this they do not describe a whole file.
    jpeg_finish_compress(&c);
    return true;
}

[[noreturn]] void RaiseJobError(const Job& job) {
    // These two cases leave libjpeg through a direct longjmp without setting msg_code, so they
    // must be tested before the codes.
    if (job.callbackError) std::rethrow_exception(job.callbackError);
    if (job.tooManyScans) throw EInvalidGraphic(QStringLiteral("JPEG-Fehler: zu viele Scans"));
    // Over max_memory_to_use libjpeg asks for a backing store it lacks.
    if (job.err.pub.msg_code == JERR_NO_BACKING_STORE || job.err.pub.msg_code == JERR_OUT_OF_MEMORY)
        throw EOutOfMemory();
    throw EInvalidGraphic(QStringLiteral("JPEG-Fehler #%1").arg(job.err.pub.msg_code));
}

// Relies on the order of TJPEGScale: jsFullSize to jsEighth are 0 to 3 and give 1, 2, 4 and 8.
int ScaleDenom(TJPEGScale scale) { return 1 << int(scale); }

// Rounds up to match libjpeg's output size: 1001 pixels at jsQuarter are (1001 + 3) / 4 = 251.
int ScaledSize(int size, TJPEGScale scale) {
    const int d = ScaleDenom(scale);
    return (size + d - 1) / d;
}

}  // namespace

// ---------------------------------------------------------------- TJPEGImage

TJPEGImage::TJPEGImage() = default;

TJPEGImage::TJPEGImage(const TJPEGImage& other) : TGraphic(other) { *this = other; }

TJPEGImage& TJPEGImage::operator=(const TJPEGImage& other) {
    if (this == &other) return *this;
    Transparent = other.Transparent;
    FData = other.FData;
    FBitmap = other.FBitmap ? std::make_unique<TBitmap>(*other.FBitmap) : nullptr;
    FDataFromBitmap = other.FDataFromBitmap;
    FImageWidth = other.FImageWidth;
    FImageHeight = other.FImageHeight;
    FProgressive = other.FProgressive;
    FScale = other.FScale;
    FBitmapScale = other.FBitmapScale;
    FBitmapGrayscale = other.FBitmapGrayscale;
    FPerformance = other.FPerformance;
    FGrayscale = other.FGrayscale;
    FQuality = other.FQuality;
    FProgressiveEncoding = other.FProgressiveEncoding;
    return *this;  // OnProgress belongs to the owner of each object
}

TJPEGImage::~TJPEGImage() = default;

// A picture made from a bitmap (FData empty or compressed from it) is sized
// by that bitmap; one made from data by the header at the current scale.
int TJPEGImage::Width() const {
    if (FBitmap && (FData.isEmpty() || FDataFromBitmap)) return FBitmap->Width();
    return ScaledSize(FImageWidth, FScale);
}

int TJPEGImage::Height() const {
    if (FBitmap && (FData.isEmpty() || FDataFromBitmap)) return FBitmap->Height();
    return ScaledSize(FImageHeight, FScale);
}

void TJPEGImage::SetScale(TJPEGScale scale) {
    if (scale == FScale) return;
    FScale = scale;
    // Pixels are dropped only when the data can bring them back at the new scale. A bitmap that is
    // the original stays, and the scale does not apply to it.
    if (FBitmap && !FData.isEmpty() && !FDataFromBitmap) FBitmap.reset();
}

void TJPEGImage::SetPerformance(TJPEGPerformance performance) { FPerformance = performance; }

void TJPEGImage::SetGrayscale(bool grayscale) {
    if (grayscale == FGrayscale) return;
    FGrayscale = grayscale;
    if (FBitmap && !FData.isEmpty() && !FDataFromBitmap) FBitmap.reset();
}

void TJPEGImage::SetCompressionQuality(int quality) {
    quality = std::clamp(quality, 0, 100);
    if (quality == FQuality) return;
    FQuality = quality;
    if (FDataFromBitmap) DropData();  // compressed with the old setting
}

void TJPEGImage::SetProgressiveEncoding(bool progressive) {
    if (progressive == FProgressiveEncoding) return;
    FProgressiveEncoding = progressive;
    if (FDataFromBitmap) DropData();
}

// Call this only while FBitmap holds the original (FDataFromBitmap set), otherwise the picture
// would be lost. The next JPEGNeeded compresses again.
void TJPEGImage::DropData() {
    FData.clear();
    FDataFromBitmap = false;
}

void TJPEGImage::Progress(TProgressStage stage, int percent) {
    if (OnProgress) OnProgress(*this, stage, percent);
}

// Fills the size and progressive fields from FData. They are written after the last check, so a
// throw leaves them unchanged.
void TJPEGImage::ReadHeader() {
    DecodeJob job;
    job.data = reinterpret_cast<const unsigned char*>(FData.constData());
    job.size = static_cast<unsigned long>(FData.size());
    InstallHandlers(job, job.cinfo.err);
    DecodeSettings settings;
    settings.headerOnly = true;
    settings.memoryLimit = long(GraphicsLimits::MemoryCap());
    HeaderInfo info;
    if (!ReadHeaderPhase(&job, &settings, &info)) RaiseJobError(job);
    if (!SupportedSpace(info.space, info.components))
        throw EInvalidGraphic(QStringLiteral("JPEG-Fehler: nicht unterstützter Farbraum"));
    FImageWidth = info.width;
    FImageHeight = info.height;
    FProgressive = info.progressive;
}

void TJPEGImage::LoadFromStream(QIODevice& stream) {
    QByteArray data = ReadAtMost(stream, GraphicsLimits::MemoryCap() * 2);
    // Parsed in a temporary, so data that libjpeg refuses throws before this picture is touched.
    TJPEGImage loaded;
    loaded.FData = std::move(data);
    loaded.ReadHeader();
    // Keep the settings; only the picture changes.
    FData = std::move(loaded.FData);
    FImageWidth = loaded.FImageWidth;
    FImageHeight = loaded.FImageHeight;
    FProgressive = loaded.FProgressive;
    FDataFromBitmap = false;
    FBitmap.reset();
}

void TJPEGImage::SaveToStream(QIODevice& stream) {
    JPEGNeeded();
    if (FData.isEmpty()) return;
    if (stream.write(FData) != FData.size())
        throw EInOutError(EIO, QStringLiteral("Fehler beim Schreiben des JPEG-Bildes."));
}

void TJPEGImage::Assign(const TGraphic& source) {
    if (&source == this) return;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
        TProgressEvent keep = std::move(OnProgress);
        *this = *jpeg;
        OnProgress = std::move(keep);
        return;
    }
    if (const auto* bmp = dynamic_cast<const TBitmap*>(&source)) {
        auto copy = std::make_unique<TBitmap>();
        copy->TBitmap::Assign(*bmp);
        AssignBitmap(std::move(copy));
        return;
    }
    TGraphic::Assign(source);
}

void TJPEGImage::AssignBitmap(std::unique_ptr<TBitmap> bitmap) {
    // Null is replaced by an empty bitmap, because the lines below and Width() read from FBitmap.
    FBitmap = bitmap ? std::move(bitmap) : std::make_unique<TBitmap>();
    FData.clear();
    FDataFromBitmap = false;
    FImageWidth = FBitmap->Width();
    FImageHeight = FBitmap->Height();
    FProgressive = false;
    FBitmapScale = FScale;
    FBitmapGrayscale = FGrayscale;
    Transparent = false;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return std::make_unique<TJPEGImage>(*this); }

void TJPEGImage::FreeBitmap() {
    if (!FBitmap) return;
    if (FData.isEmpty()) JPEGNeeded();  // keep the picture
    FBitmap.reset();
    // The size now follows the header and FScale: a bitmap 100 pixels wide at jsHalf reports 100
    // before this and 50 after.
    if (FDataFromBitmap) {
        // From now on the picture is what the data decodes to.
        FDataFromBitmap = false;
        ReadHeader();
    }
}

void TJPEGImage::DIBNeeded() {
    if (FBitmap) {
        if (FData.isEmpty() || FDataFromBitmap) return;
        if (FBitmapScale == FScale && FBitmapGrayscale == FGrayscale) return;
    }
    if (FData.isEmpty()) return;
    // Decoded into a local bitmap, so an exception leaves FBitmap as it was.
    auto bmp = std::make_unique<TBitmap>();
    DecodeInto(*bmp);
    FBitmap = std::move(bmp);
    FBitmapScale = FScale;
    FBitmapGrayscale = FGrayscale;
}

const TBitmap& TJPEGImage::Bitmap() {
    DIBNeeded();
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->SetPixelFormat(pf24bit);
    }
    return *FBitmap;
}

void TJPEGImage::DecodeInto(TBitmap& target) {
    if (FBitmap && (FData.isEmpty() || FDataFromBitmap || (FBitmapScale == FScale && FBitmapGrayscale == FGrayscale))) {
        target.TBitmap::Assign(*FBitmap);
        target.SetPixelFormat(pf24bit);
        return;
    }
    if (FData.isEmpty()) {
        target.SetSize(0, 0);
        target.SetPixelFormat(pf24bit);
        return;
    }

    DecodeJob job;
    job.owner = this;
    job.callback = &OnProgress;
    job.data = reinterpret_cast<const unsigned char*>(FData.constData());
    job.size = static_cast<unsigned long>(FData.size());
    InstallHandlers(job, job.cinfo.err);

    DecodeSettings settings;
    settings.scaleDenom = ScaleDenom(FScale);
    settings.fast = FPerformance == jpBestSpeed;
    settings.grayscale = FGrayscale;
    settings.memoryLimit = long(GraphicsLimits::MemoryCap());
    HeaderInfo info;
    if (!ReadHeaderPhase(&job, &settings, &info)) RaiseJobError(job);
    if (!SupportedSpace(info.space, info.components))
        throw EInvalidGraphic(QStringLiteral("JPEG-Fehler: nicht unterstützter Farbraum"));
    const bool cmyk = info.components == 4;
    RowMode mode = RowMode::Direct;
    if (cmyk)
        mode = info.adobe ? RowMode::CmykInverted : RowMode::Cmyk;
    else if (FGrayscale)
        mode = RowMode::Gray;

    const int width = int(job.cinfo.output_width);
    const int height = int(job.cinfo.output_height);
    // The size comes from the file, so it is tested before SetSize allocates the pixels.
    GraphicsLimits::CheckPictureSize(width, height);
    target.SetSize(0, 0);
    target.SetPixelFormat(pf24bit);
    target.SetSize(width, height);
    // Filled after the last SetSize, since the pointers go into target's pixel memory. The vectors
    // live here and not in DecodePhase, where a longjmp would skip their destructors.
    std::vector<unsigned char*> rows(std::size_t(height), nullptr);
    for (int y = 0; y < height; ++y) rows[std::size_t(y)] = target.ScanLine(y);
    std::vector<unsigned char> scratch;
    if (mode != RowMode::Direct) scratch.resize(std::size_t(width) * std::size_t(cmyk ? 4 : 1));

    Progress(psStarting, 0);
    if (!DecodePhase(&job, rows.data(), scratch.data(), mode, FGrayscale)) RaiseJobError(job);
    Progress(psEnding, 100);
}

void TJPEGImage::JPEGNeeded() {
    // An empty bitmap leaves FData empty, as there is nothing to encode at zero size; callers must
    // cope with that.
    if (!FData.isEmpty() || !FBitmap || FBitmap->Width() == 0 || FBitmap->Height() == 0) return;
    const TBitmap* source = FBitmap.get();
    TBitmap converted;
    // The encoder is set up for 3-byte BGR rows. Other formats are converted in a copy, so FBitmap
    // keeps its own format.
    if (source->PixelFormat() != pf24bit) {
        converted = *source;
        converted.SetPixelFormat(pf24bit);
        source = &converted;
    }
    std::vector<unsigned char*> rows(std::size_t(source->Height()), nullptr);
    for (int y = 0; y < source->Height(); ++y) rows[std::size_t(y)] = const_cast<unsigned char*>(source->ScanLine(y));

    EncodeJob job;
    job.owner = this;
    job.callback = &OnProgress;
    InstallHandlers(job, job.cinfo.err);
    EncodeSettings settings;
    settings.width = source->Width();
    settings.height = source->Height();
    settings.quality = FQuality;
    settings.progressive = FProgressiveEncoding;
    Progress(psStarting, 0);
    if (!EncodePhase(&job, &settings, rows.data())) RaiseJobError(job);
    // QByteArray copies the bytes, because job frees its buffer on return.
    FData = QByteArray(reinterpret_cast<const char*>(job.buffer), qsizetype(job.bufferSize));
    FDataFromBitmap = true;
    Progress(psEnding, 100);
}

// The reference shows FData itself, so a later load, assignment or change of an encoding setting
// can alter what it holds.
const QByteArray& TJPEGImage::Data() {
    JPEGNeeded();
    return FData;
}

void TJPEGImage::Draw(TCanvas& canvas, const QRect& rect) {
    if (Empty() || rect.isEmpty()) return;
    DIBNeeded();
    if (FBitmap) FBitmap->Draw(canvas, rect);
}
