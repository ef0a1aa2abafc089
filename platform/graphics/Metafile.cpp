#include "platform/graphics/Metafile.h"

#include "platform/graphics/Isolated.h"
#include "platform/graphics/ReadLimit.h"
#include "platform/system/Codec1252.h"
#include "platform/system/Exceptions.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/Logging.h"

#include <QFileInfo>
#include <QIODevice>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>
#include <libwmf/svg.h>

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
constexpr quint32 EmfSignature = 0x464D4520u;  // " EMF"
constexpr quint32 EmrHeader = 1;
constexpr quint32 EmrEof = 14;
constexpr int ScreenDpi = 96;
constexpr int HundredthMmPerInch = 2540;

QString InvalidMetafileText() { return QStringLiteral("Metadatei ist ungültig"); }

[[noreturn]] void Invalid() { throw EInvalidGraphic(InvalidMetafileText()); }

using LittleEndian::Int16;
using LittleEndian::Int32;
using LittleEndian::Uint16;
using LittleEndian::Uint32;

void Put16(QByteArray& b, qsizetype at, quint32 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(QByteArray& b, qsizetype at, quint32 v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
void Append32(QByteArray& b, quint32 v) {
    const qsizetype at = b.size();
    b.resize(at + 4);
    Put32(b, at, v);
}

// Windows' MulDiv: a × b / c rounded half away from zero.
qint64 MulDiv(qint64 a, qint64 b, qint64 c) {
    if (c == 0) return 0;
    const long double q = static_cast<long double>(a) * b / c;
    return static_cast<qint64>(q < 0 ? q - 0.5L : q + 0.5L);
}

bool IsEmf(const QByteArray& d) { return d.size() >= 88 && Uint32(d, 0) == EmrHeader && Uint32(d, 40) == EmfSignature; }

bool IsPlaceable(const QByteArray& d) { return d.size() >= 22 && Uint32(d, 0) == PlaceableKey; }

bool IsWmfHeader(const QByteArray& d, qsizetype at) {
    return d.size() >= at + 18 && (Uint16(d, at) == 1 || Uint16(d, at) == 2) && Uint16(d, at + 2) == 9;
}

// ---------------------------------------------------------------- bitmaps

// Whether a device-independent bitmap inside a record is one the converters
// can read without running past its data, looping or allocating beyond the
// cap. header..headerEnd holds BITMAPINFO, bits..bitsEnd the pixels (for
// WMF they follow the colour table). Records with other bitmaps are left
// out: the rest of the picture still shows.
bool SaneDib(const QByteArray& d, qsizetype header, qsizetype headerEnd, qsizetype bits, qsizetype bitsEnd) {
    if (header < 0 || headerEnd > d.size() || header + 12 > headerEnd) return false;
    const quint32 size = Uint32(d, header);
    qint64 width = 0, height = 0;
    int bitCount = 0;
    quint32 compression = 0, colorsUsed = 0;
    qsizetype entry = 4;
    if (size == 12) {  // BITMAPCOREHEADER
        width = Uint16(d, header + 4);
        height = Uint16(d, header + 6);
        if (Uint16(d, header + 8) != 1) return false;
        bitCount = Uint16(d, header + 10);
        entry = 3;
    } else {
        if (size < 40 || size > quint32(headerEnd - header)) return false;
        width = Int32(d, header + 4);
        height = std::abs(qint64(Int32(d, header + 8)));
        if (Uint16(d, header + 12) != 1) return false;
        bitCount = Uint16(d, header + 14);
        compression = Uint32(d, header + 16);
        colorsUsed = Uint32(d, header + 32);
    }
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    if (!GraphicsLimits::PictureFits(width, height)) return false;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
    }
    const bool rle = (compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4);
    if (compression > 3 || (compression != 0 && !rle && compression != 3)) return false;
    if (compression == 3 && bitCount != 16 && bitCount != 32) return false;
    const qint64 maxColors = bitCount <= 8 ? (qint64(1) << bitCount) : 0;
    if (colorsUsed > 256 || (maxColors && colorsUsed > maxColors)) return false;
    const qint64 colors = colorsUsed ? colorsUsed : maxColors;
    const qint64 masks = compression == 3 && size == 40 ? 12 : 0;
    if (header + qint64(size) + masks + colors * entry > headerEnd) return false;
    if (bits < 0) bits = header + qsizetype(size) + qsizetype(masks + colors * entry);
    if (bits > bitsEnd || bitsEnd > d.size()) return false;
    if (rle) return bitsEnd > bits;
    const qint64 stride = ((width * bitCount + 31) / 32) * 4;
    return stride * height <= bitsEnd - bits;
}

// Where the bitmap of a WMF record starts (past the record's fixed
// parameters), or -1 for records without one.
qsizetype WmfDibOffset(quint16 function, quint32 words) {
    switch (function) {
    case 0x0142: return 6 + 4;                     // DIBCREATEPATTERNBRUSH
    case 0x0F43: return 6 + 22;                    // STRETCHDIB
    case 0x0B41: return words > 14 ? 6 + 20 : -1;  // DIBSTRETCHBLT
    case 0x0940: return words > 12 ? 6 + 16 : -1;  // DIBBITBLT
    case 0x0D33: return 6 + 18;                    // SETDIBTODEV
    default: return -1;
    }
}

// The bitmaps of an EMF record: each is four fields (offBmi, cbBmi,
// offBits, cbBits) at a position that depends on the record type.
bool EmfBitmapsSane(const QByteArray& d, qsizetype record, quint32 size, quint32 type) {
    qsizetype fields[2] = {-1, -1};
    switch (type) {
    case 76:   // BITBLT
    case 77:   // STRETCHBLT
    case 114:  // ALPHABLEND
    case 116:  // TRANSPARENTBLT
        fields[0] = 84;
        break;
    case 78:  // MASKBLT
        fields[0] = 84;
        fields[1] = 112;
        break;
    case 79:  // PLGBLT
        fields[0] = 96;
        fields[1] = 124;
        break;
    case 80:  // SETDIBITSTODEVICE
    case 81:  // STRETCHDIBITS
        fields[0] = 48;
        break;
    case 93:  // CREATEMONOBRUSH
    case 94:  // CREATEDIBPATTERNBRUSHPT
        fields[0] = 16;
        break;
    default: return true;
    }
    for (const qsizetype f : fields) {
        if (f < 0) continue;
        if (f + 16 > qsizetype(size)) return false;
        const qint64 offBmi = Uint32(d, record + f), cbBmi = Uint32(d, record + f + 4);
        const qint64 offBits = Uint32(d, record + f + 8), cbBits = Uint32(d, record + f + 12);
        if (cbBmi == 0) continue;
        if (offBmi + cbBmi > size || offBits + cbBits > size) return false;
        if (!SaneDib(d, record + offBmi, record + offBmi + cbBmi, record + offBits, record + offBits + cbBits))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- WMF input

struct WmfInput {
    QByteArray Data;  // what the converter gets
    bool Placeable = false;
    int Width = 0;  // from the placeable header, else from the converter
    int Height = 0;
    bool Liberation = false;  // fonts for libwmf's text metrics (see below)
};

// The records from the meta header on, cut after the last complete record
// and closed by an EOF record, with header counts that match what is there:
// the converter then never reads past the data.
QByteArray NormalizedWmfRecords(const QByteArray& file, qsizetype start) {
    if (!IsWmfHeader(file, start)) Invalid();
    QByteArray out = file.mid(start, 18);
    qsizetype p = start + 18;
    quint32 maxRecord = 3;
    while (p + 6 <= file.size()) {
        const quint32 words = Uint32(file, p);
        const quint16 function = Uint16(file, p + 4);
        if (words < 3 || words > quint32((file.size() - p) / 2)) break;
        if (function == 0) break;
        const qsizetype end = p + qsizetype(words) * 2;
        const qsizetype dib = WmfDibOffset(function, words);
        if (dib < 0 || SaneDib(file, p + dib, end, -1, end)) {
            out.append(file.constData() + p, end - p);
            maxRecord = std::max(maxRecord, words);
        }
        p = end;
    }
    Append32(out, 3);  // EOF record
    out.append(2, '\0');
    Put32(out, 6, quint32(out.size() / 2));
    Put32(out, 12, maxRecord);
    return out;
}

WmfInput PrepareWmf(const QByteArray& file) {
    WmfInput in;
    if (IsPlaceable(file)) {
        const int left = Int16(file, 6), top = Int16(file, 8), right = Int16(file, 10), bottom = Int16(file, 12);
        const int inch = Uint16(file, 14);
        if (inch == 0) Invalid();
        in.Placeable = true;
        in.Width = int(MulDiv(std::abs(right - left), ScreenDpi, inch));
        in.Height = int(MulDiv(std::abs(bottom - top), ScreenDpi, inch));
        if (in.Width <= 0 || in.Height <= 0) Invalid();
        QByteArray header = file.left(22);
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2) sum ^= Uint16(header, i);
        Put16(header, 20, sum);
        in.Data = header + NormalizedWmfRecords(file, 22);
    } else {
        in.Data = NormalizedWmfRecords(file, 0);
    }
    return in;
}

// ---------------------------------------------------------------- EMF input

struct EmfInput {
    QByteArray Data;
    int Width = 0;
    int Height = 0;
    QRectF Frame;  // the picture's area in device units
    QPointF BoundsOrigin;
};

bool IsTextRecord(quint32 type) { return type == 83 || type == 84 || type == 96 || type == 97; }

// libemf2svg puts text into CDATA sections unescaped: a "]]>" in a string
// would end the section and spoil the document. Its '>' becomes '›'.
void DefuseCdataEnd(QByteArray& d, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i + 2 < to; ++i) {
        if (d[i] == ']' && d[i + 1] == ']' && d[i + 2] == '>') d[i + 2] = char(0x9B);  // ANSI strings
        if (i + 5 < to && d[i] == ']' && d[i + 1] == 0 && d[i + 2] == ']' && d[i + 3] == 0 && d[i + 4] == '>' &&
            d[i + 5] == 0) {
            d[i + 4] = char(0x3A);  // UTF-16: U+203A
            d[i + 5] = char(0x20);
        }
    }
}

QByteArray NormalizedEmfRecords(const QByteArray& file) {
    const quint32 headerSize = Uint32(file, 4);
    if (headerSize < 88 || headerSize % 4 != 0 || headerSize > quint32(file.size())) Invalid();
    QByteArray out = file.left(qsizetype(headerSize));
    // Optional header parts that point outside the header record go.
    const quint32 nDescription = Uint32(out, 64), offDescription = Uint32(out, 68);
    if (quint64(offDescription) + quint64(nDescription) * 2 > headerSize || (nDescription && offDescription < 88)) {
        Put32(out, 64, 0);
        Put32(out, 68, 0);
    }
    if (headerSize >= 100) {
        const quint32 cbPixelFormat = Uint32(out, 88), offPixelFormat = Uint32(out, 92);
        if (quint64(offPixelFormat) + cbPixelFormat > headerSize || (cbPixelFormat && offPixelFormat < 100)) {
            Put32(out, 88, 0);
            Put32(out, 92, 0);
        }
    }
    quint32 records = 1;
    bool closed = false;
    qsizetype p = qsizetype(headerSize);
    while (p + 8 <= file.size()) {
        const quint32 type = Uint32(file, p);
        const quint32 size = Uint32(file, p + 4);
        if (size < 8 || size % 4 != 0 || size > quint32(file.size() - p)) break;
        if (type == EmrHeader) break;  // a second header is not a record
        if (!EmfBitmapsSane(file, p, size, type)) {
            p += qsizetype(size);
            continue;
        }
        const qsizetype at = out.size();
        out.append(file.constData() + p, qsizetype(size));
        if (IsTextRecord(type)) DefuseCdataEnd(out, at + 8, at + qsizetype(size));
        ++records;
        p += qsizetype(size);
        if (type == EmrEof) {
            closed = true;
            break;
        }
    }
    if (!closed) {
        Append32(out, EmrEof);
        Append32(out, 20);
        Append32(out, 0);   // nPalEntries
        Append32(out, 16);  // offPalEntries
        Append32(out, 20);  // nSizeLast
        ++records;
    }
    Put32(out, 48, quint32(out.size()));
    Put32(out, 52, records);
    return out;
}

EmfInput PrepareEmf(const QByteArray& file) {
    EmfInput in;
    in.Data = NormalizedEmfRecords(file);
    const qint64 bLeft = Int32(file, 8), bTop = Int32(file, 12), bRight = Int32(file, 16), bBottom = Int32(file, 20);
    const qint64 fLeft = Int32(file, 24), fTop = Int32(file, 28), fRight = Int32(file, 32), fBottom = Int32(file, 36);
    const qint64 devW = Int32(file, 72), devH = Int32(file, 76), mmW = Int32(file, 80), mmH = Int32(file, 84);
    const qint64 frameW = fRight - fLeft, frameH = fBottom - fTop;
    const qint64 boundsW = bRight - bLeft + 1, boundsH = bBottom - bTop + 1;
    const bool deviceKnown = devW > 0 && devH > 0 && mmW > 0 && mmH > 0;
    in.BoundsOrigin = QPointF(double(bLeft), double(bTop));
    if (frameW > 0 && frameH > 0) {
        in.Width = int(std::clamp<qint64>(MulDiv(frameW, ScreenDpi, HundredthMmPerInch), 1, qint64(1) << 30));
        in.Height = int(std::clamp<qint64>(MulDiv(frameH, ScreenDpi, HundredthMmPerInch), 1, qint64(1) << 30));
    } else if (boundsW > 0 && boundsH > 0) {
        in.Width = int(std::min<qint64>(boundsW, qint64(1) << 30));
        in.Height = int(std::min<qint64>(boundsH, qint64(1) << 30));
    } else {
        Invalid();
    }
    if (deviceKnown && frameW > 0 && frameH > 0) {
        const double sx = double(devW) / (double(mmW) * 100.0), sy = double(devH) / (double(mmH) * 100.0);
        in.Frame = QRectF(double(fLeft) * sx, double(fTop) * sy, double(frameW) * sx, double(frameH) * sy);
    } else if (boundsW > 0 && boundsH > 0) {
        in.Frame = QRectF(double(bLeft), double(bTop), double(boundsW), double(boundsH));
    } else {
        in.Frame = QRectF(0, 0, in.Width, in.Height);
    }
    return in;
}

// ---------------------------------------------------------------- in the child

// Output of the converters, buffered so that the pipe sees few writes.
// Nothing here allocates or throws: it runs inside the libraries' frames.
struct SvgSink {
    int Fd = -1;
    bool Failed = false;
    std::size_t Used = 0;
    char Buffer[1 << 16];

    void Put(const char* s, std::size_t n) noexcept {
        while (n > 0) {
            if (Used == sizeof Buffer) Flush();
            const std::size_t k = std::min(n, sizeof Buffer - Used);
            std::memcpy(Buffer + Used, s, k);
            Used += k;
            s += k;
            n -= k;
        }
    }
    void Put(const char* s) noexcept { Put(s, std::strlen(s)); }
    void Flush() noexcept {
        if (!Failed && Used > 0) Failed = !WriteAll(Fd, Buffer, Used);
        Used = 0;
    }
};

int SinkPuts(char* s, void* context) {
    auto* sink = static_cast<SvgSink*>(context);
    if (s) sink->Put(s);
    return sink->Failed ? EOF : 0;
}

int SinkReset(void*) { return 0; }

void PutHeader(SvgSink& sink, qint32 width, qint32 height) {
    sink.Put(reinterpret_cast<const char*>(&width), sizeof width);
    sink.Put(reinterpret_cast<const char*>(&height), sizeof height);
}

// Text as XML character data: Windows-1252 bytes to UTF-8, markup
// characters escaped, characters XML does not allow dropped.
void AppendEscaped(std::string& out, const char* bytes) {
    for (const char* p = bytes; *p; ++p) {
        const char16_t c = Codec1252::ToUnicode(std::uint8_t(*p));
        switch (c) {
        case u'&': out += "&amp;"; continue;
        case u'<': out += "&lt;"; continue;
        case u'>': out += "&gt;"; continue;
        case u'"': out += "&quot;"; continue;
        case u'\'': out += "&apos;"; continue;
        default: break;
        }
        if (c < 0x20 && c != u'\t') continue;
        if (c >= 0x7F && c < 0xA0) continue;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// libwmf's own SVG text writer neither escapes the text nor converts it to
// UTF-8, so a '<', an '&' or an umlaut would spoil the whole document.
// Same placement as libwmf's, proper character data.
void SvgDrawText(wmfAPI* API, wmfDrawText_t* text) {
    wmf_svg_t* ddata = WMF_SVG_GetData(API);
    if (!ddata->out || !text->str || !text->dc) return;
    auto* sink = static_cast<SvgSink*>(ddata->out->context);
    const double bw = double(ddata->bbox.BR.x) - double(ddata->bbox.TL.x);
    const double bh = double(ddata->bbox.BR.y) - double(ddata->bbox.TL.y);
    if (!(bw > 0) || !(bh > 0)) return;
    const double x = Finite((double(text->pt.x) - ddata->bbox.TL.x) / bw * ddata->width);
    const double y = Finite((double(text->pt.y) - ddata->bbox.TL.y) / bh * ddata->height);
    const double size = Finite(text->font_height * ddata->height / bh);
    wmfFont* font = WMF_DC_FONT(text->dc);
    const double theta = font ? -WMF_TEXT_ANGLE(font) : 0.0;
    const double c = Finite(std::cos(theta)), s = Finite(std::sin(theta));
    const wmfRGB* color = WMF_DC_TEXTCOLOR(text->dc);
    try {
        std::string face;
        if (font && WMF_FONT_NAME(font)) AppendEscaped(face, WMF_FONT_NAME(font));
        std::string body;
        AppendEscaped(body, text->str);
        char head[512];
        std::snprintf(head, sizeof head,
                      "<text x=\"0\" y=\"0\" style=\"font-size:%f; font-style:%s; font-weight:%s; fill:#%02x%02x%02x",
                      size, font && WMF_FONT_ITALIC(font) ? "italic" : "normal",
                      font && WMF_FONT_WEIGHT(font) > 550 ? "bold" : "normal", color->r, color->g, color->b);
        sink->Put(head);
        if (!face.empty()) {
            sink->Put("; font-family:");
            sink->Put(face.data(), face.size());
        }
        std::snprintf(head, sizeof head, "\" transform=\"matrix(%f %f %f %f %f %f)\">", c, s, -s, c, x, y);
        sink->Put(head);
        sink->Put(body.data(), body.size());
        sink->Put("</text>\n");
    } catch (...) {
        // out of memory in the child: the text is left out
    }
}

// libwmf needs a font for text metrics; its default set (the URW fonts) is
// often not installed, Liberation (metric twins of Arial, Times New Roman
// and Courier New) is part of our dependencies.
constexpr const char* LiberationDir = "/usr/share/fonts/truetype/liberation";
constexpr const char* DejaVuDir = "/usr/share/fonts/truetype/dejavu";

struct PsFont {
    const char* Name;
    const char* File;
};
constexpr PsFont LiberationFonts[] = {
    {"Times-Roman", "LiberationSerif-Regular.ttf"},
    {"Times-Italic", "LiberationSerif-Italic.ttf"},
    {"Times-Bold", "LiberationSerif-Bold.ttf"},
    {"Times-BoldItalic", "LiberationSerif-BoldItalic.ttf"},
    {"Helvetica", "LiberationSans-Regular.ttf"},
    {"Helvetica-Oblique", "LiberationSans-Italic.ttf"},
    {"Helvetica-Bold", "LiberationSans-Bold.ttf"},
    {"Helvetica-BoldOblique", "LiberationSans-BoldItalic.ttf"},
    {"Courier", "LiberationMono-Regular.ttf"},
    {"Courier-Oblique", "LiberationMono-Italic.ttf"},
    {"Courier-Bold", "LiberationMono-Bold.ttf"},
    {"Courier-BoldOblique", "LiberationMono-BoldItalic.ttf"},
    {"Symbol", "DejaVuSans.ttf"},
};

// Checked in the parent: the child touches nothing of Qt's file engine.
bool LiberationInstalled() {
    static const bool installed =
        QFileInfo::exists(QString::fromLatin1(LiberationDir) + QStringLiteral("/LiberationSans-Regular.ttf"));
    return installed;
}

bool WmfToSvg(int fd, QByteArray data, const WmfInput& in) {
    auto sink = std::make_unique<SvgSink>();
    sink->Fd = fd;

    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    std::string dir1 = LiberationDir, dir2 = DejaVuDir;
    char* fontDirs[] = {dir1.data(), dir2.data(), nullptr};
    std::vector<std::string> names, files;
    std::vector<wmfMapping> psMap;
    if (in.Liberation) {
        names.reserve(std::size(LiberationFonts));
        files.reserve(std::size(LiberationFonts));
        for (const PsFont& f : LiberationFonts) {
            names.emplace_back(f.Name);
            files.emplace_back(f.File);
            psMap.push_back(wmfMapping{names.back().data(), files.back().data(), FT_ENCODING_UNICODE});
        }
        psMap.push_back(wmfMapping{nullptr, nullptr, FT_ENCODING_NONE});
        options.fontdirs = fontDirs;
        options.font.ps = psMap.data();
        flags |= WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP;
    }

    wmfAPI* API = nullptr;
    if (wmf_api_create(&API, flags, &options) != wmf_E_None || !API) return false;
    static_cast<wmfFunctionReference*>(API->function_reference)->draw_text = SvgDrawText;
    if (wmf_mem_open(API, reinterpret_cast<unsigned char*>(data.data()), long(data.size())) != wmf_E_None) return false;
    wmfD_Rect bbox;
    if (wmf_scan(API, 0, &bbox) != wmf_E_None) return false;
    if (!std::isfinite(bbox.TL.x) || !std::isfinite(bbox.TL.y) || !std::isfinite(bbox.BR.x) ||
        !std::isfinite(bbox.BR.y))
        return false;
    // A drawing of one line or none has no area; libwmf refuses that.
    if (bbox.BR.x - bbox.TL.x <= 0) {
        bbox.TL.x -= 0.5f;
        bbox.BR.x += 0.5f;
    }
    if (bbox.BR.y - bbox.TL.y <= 0) {
        bbox.TL.y -= 0.5f;
        bbox.BR.y += 0.5f;
    }
    unsigned int width = unsigned(in.Width), height = unsigned(in.Height);
    if (!in.Placeable) {
        if (wmf_display_size(API, &width, &height, ScreenDpi, ScreenDpi) != wmf_E_None) return false;
        if (width == 0 || height == 0 || width > (1u << 30) || height > (1u << 30)) return false;
    }

    wmfStream stream{sink.get(), SinkPuts, SinkReset};
    wmf_svg_t* ddata = WMF_SVG_GetData(API);
    ddata->out = &stream;
    ddata->Description = nullptr;
    ddata->bbox = bbox;
    ddata->width = width;
    ddata->height = height;
    ddata->flags |= WMF_SVG_INLINE_IMAGES;
    PutHeader(*sink, qint32(width), qint32(height));
    if (wmf_play(API, 0, &bbox) != wmf_E_None) return false;
    sink->Flush();
    return !sink->Failed;
}

bool gInEmfConverter = false;

}  // namespace

// libemf2svg shuts fontconfig down after looking up fonts (FcFini). In the
// converter child that state is the parent's, still in use by Qt's font
// database, and fontconfig aborts on it. The child skips the shutdown
// (it ends right after); everyone else gets the real one.
extern "C" void FcFini() {
    if (gInEmfConverter) return;
    using Shutdown = void (*)();
    static const auto real = reinterpret_cast<Shutdown>(dlsym(RTLD_NEXT, "FcFini"));
    if (real) real();
}

namespace {

bool EmfToSvg(int fd, QByteArray data) {
    gInEmfConverter = true;
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    // With a prefix libemf2svg closes some elements without it (clipPath,
    // defs), which is not XML.
    char nameSpace[] = "";
    options.nameSpace = nameSpace;
    options.svgDelimiter = true;
    options.emfplus = false;  // the EMF records of dual files draw more reliably
    char* out = nullptr;
    size_t length = 0;
    if (emf2svg(data.data(), std::size_t(data.size()), &out, &length, &options) == 0 || !out) return false;
    auto sink = std::make_unique<SvgSink>();
    sink->Fd = fd;
    PutHeader(*sink, 0, 0);
    sink->Put(out, length);
    sink->Flush();
    return !sink->Failed;
}

// ---------------------------------------------------------------- in the parent

QByteArray Convert(const std::function<bool(int)>& work, qint32& width, qint32& height) {
    QByteArray output;
    const TIsolatedOutcome outcome = RunIsolated(work, output);
    if (outcome == TIsolatedOutcome::NoProcess) throw EOutOfMemory();
    if (outcome == TIsolatedOutcome::Crashed) qCWarning(lcPlatform, "Metadatei: Konverter abgestürzt");
    if (outcome == TIsolatedOutcome::TimedOut) qCWarning(lcPlatform, "Metadatei: Konverter abgebrochen (Zeitlimit)");
    if (outcome != TIsolatedOutcome::Ok || output.size() <= 8) Invalid();
    std::memcpy(&width, output.constData(), sizeof width);
    std::memcpy(&height, output.constData() + 4, sizeof height);
    return output.mid(8);
}

// Mends three faults of libwmf's SVG writer:
// - it writes "fill-opacity:0.5" for every fill drawn in transparent
//   background mode; in GDI that mode never makes a solid brush see-through;
// - it uses xlink:href for its bitmaps without declaring the namespace;
// - it places and sizes each bitmap with x, y, width and height and then
//   scales and moves it once more with a transform.
QByteArray MendWmfSvg(QByteArray svg) {
    svg.replace("fill-opacity:0.5;", "fill-opacity:1.0;");
    const qsizetype root = svg.indexOf("<svg ");
    if (root >= 0 && !svg.left(svg.indexOf('>', root)).contains("xmlns:xlink"))
        svg.insert(root + 5, "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ");
    for (qsizetype at = svg.indexOf("<image "); at >= 0; at = svg.indexOf("<image ", at + 1)) {
        const qsizetype end = svg.indexOf('>', at);
        const qsizetype t = svg.indexOf("transform=\"", at);
        if (end < 0 || t < 0 || t > end) continue;
        const qsizetype close = svg.indexOf('"', t + 11);
        if (close < 0 || close > end) continue;
        svg.remove(t, close + 1 - t);
    }
    return svg;
}

// Pens narrower than a pixel (GDI's cosmetic pens of width 0, and libwmf's
// pen scaling, which ignores the window mapping) become one-pixel pens at
// any drawing size, as GDI draws them: SVG Tiny's non-scaling stroke.
QByteArray WidenThinStrokes(const QByteArray& svg, double minimum) {
    static const QByteArray key("stroke-width");
    QByteArray out;
    out.reserve(svg.size() + 1024);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = svg.indexOf(key, from);
        if (at < 0) break;
        qsizetype p = at + key.size();
        while (p < svg.size() && svg[p] == ' ') ++p;
        const bool attribute = p < svg.size() && svg[p] == '=';  // else a style property
        while (p < svg.size() && (svg[p] == ':' || svg[p] == '=' || svg[p] == '"' || svg[p] == ' ')) ++p;
        qsizetype e = p;
        while (e < svg.size() && (std::isdigit(static_cast<unsigned char>(svg[e])) || svg[e] == '.' || svg[e] == '-' ||
                                  svg[e] == '+' || svg[e] == 'e' || svg[e] == 'E'))
            ++e;
        bool ok = false;
        const double value = QByteArray(svg.constData() + p, e - p).toDouble(&ok);
        if (ok && value < minimum) {
            out.append(svg.constData() + from, at - from);
            if (attribute && e < svg.size() && svg[e] == '"') {
                out.append("stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"");
                ++e;
            } else {
                out.append("stroke-width:1; vector-effect:non-scaling-stroke");
            }
        } else {
            out.append(svg.constData() + from, e - from);
        }
        from = e;
    }
    out.append(svg.constData() + from, svg.size() - from);
    return out;
}

// libemf2svg shifts the drawing by the negated bounds' origin with a
// translate() around everything; the first such transform tells by how much.
QPointF EmfShift(const QByteArray& svg, QPointF boundsOrigin) {
    const qsizetype at = svg.indexOf("translate(");
    if (at < 0 || at > 4096) return -boundsOrigin;
    const QByteArray tail = svg.mid(at + 10, 80);
    const qsizetype close = tail.indexOf(')');
    if (close < 0) return -boundsOrigin;
    const QList<QByteArray> parts = tail.left(close).replace(',', ' ').simplified().split(' ');
    if (parts.size() < 2) return -boundsOrigin;
    bool okX = false, okY = false;
    const double x = parts[0].toDouble(&okX), y = parts[1].toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y)) return -boundsOrigin;
    return QPointF(x, y);
}

bool UsableRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()) &&
           r.width() > 0 && r.height() > 0;
}

}  // namespace

// ---------------------------------------------------------------- TMetafile

TMetafile::TMetafile() { Transparent = true; }
TMetafile::~TMetafile() = default;
TMetafile::TMetafile(const TMetafile& other) = default;
TMetafile& TMetafile::operator=(const TMetafile& other) = default;

void TMetafile::LoadFromStream(QIODevice& stream) {
    const std::int64_t cap = GraphicsLimits::MemoryCap();
    const QByteArray data = ReadAtMost(stream, cap);

    QByteArray svg;
    QRectF viewBox;
    int width = 0, height = 0;
    const bool enhanced = IsEmf(data);
    if (enhanced) {
        const EmfInput in = PrepareEmf(data);
        GraphicsLimits::CheckPictureSize(in.Width, in.Height);
        qint32 w = 0, h = 0;
        svg = Convert([&in](int fd) { return EmfToSvg(fd, in.Data); }, w, h);
        width = in.Width;
        height = in.Height;
        viewBox = in.Frame.translated(EmfShift(svg, in.BoundsOrigin));
    } else if (IsPlaceable(data) || IsWmfHeader(data, 0)) {
        WmfInput in = PrepareWmf(data);
        in.Liberation = LiberationInstalled();
        if (in.Placeable) GraphicsLimits::CheckPictureSize(in.Width, in.Height);
        qint32 w = 0, h = 0;
        svg = Convert([&in](int fd) { return WmfToSvg(fd, in.Data, in); }, w, h);
        if (w <= 0 || h <= 0) Invalid();
        GraphicsLimits::CheckPictureSize(w, h);
        width = w;
        height = h;
        viewBox = QRectF(0, 0, w, h);
        svg = MendWmfSvg(std::move(svg));
    } else {
        Invalid();
    }
    if (!UsableRect(viewBox)) viewBox = QRectF(0, 0, width, height);
    svg = WidenThinStrokes(svg, viewBox.width() / width);

    auto renderer = std::make_shared<QSvgRenderer>();
    if (!renderer->load(svg) || !renderer->isValid()) Invalid();
    renderer->setViewBox(viewBox);

    FData = data;
    FSvg = std::move(svg);
    FRenderer = std::move(renderer);
    FViewBox = viewBox;
    FWidth = width;
    FHeight = height;
    FEnhanced = enhanced;
}

void TMetafile::SaveToStream(QIODevice& stream) {
    if (FData.isEmpty()) return;
    if (stream.write(FData) != FData.size())
        throw EInOutError(EIO, QStringLiteral("Fehler beim Schreiben der Metadatei."));
}

void TMetafile::Draw(TCanvas& canvas, const QRect& rect) {
    if (!FRenderer || rect.isEmpty()) return;
    QPainter& p = canvas.Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    FRenderer->render(&p, QRectF(rect));
    p.restore();
}

void TMetafile::Assign(const TGraphic& source) {
    if (&source == this) return;
    if (const auto* mf = dynamic_cast<const TMetafile*>(&source)) {
        *this = *mf;
        return;
    }
    TGraphic::Assign(source);
}

std::unique_ptr<TGraphic> TMetafile::Clone() const { return std::make_unique<TMetafile>(*this); }
