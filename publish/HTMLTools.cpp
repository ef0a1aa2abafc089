/*
 * Builds HTML pages as Windows-1252 bytes and converts text and colours to their HTML forms. The
 * page writer keeps a stack of open blocks: opening one writes its tag and pushes it, closing one
 * pops it and writes the matching end tag. Text passes through the entity tables, then the code
 * page conversion, into a byte buffer that is flushed to an AtomicFile. Write errors are only
 * remembered on the way and raised by Close, which must be called for the page to be committed.
 */
#include "publish/HTMLTools.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "core/Tools.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Codec1252.h"

namespace {

struct THTMLEntity {
    std::uint8_t Letter;
    const char* Entity;
};

// Searched from the first row to the last; the two tables share no letter.
constexpr THTMLEntity LetterEntities[] = {
    {0xE0, "&agrave;"}, {0xE8, "&egrave;"}, {0xEC, "&igrave;"}, {0xF2, "&ograve;"}, {0xF9, "&ugrave;"},
    {0xC0, "&Agrave;"}, {0xC8, "&Egrave;"}, {0xCC, "&Igrave;"}, {0xD2, "&Ograve;"}, {0xD9, "&Ugrave;"},
    {0xE1, "&aacute;"}, {0xE9, "&eacute;"}, {0xED, "&iacute;"}, {0xF3, "&oacute;"}, {0xFA, "&uacute;"},
    {0xC1, "&Aacute;"}, {0xC9, "&Eacute;"}, {0xCD, "&Iacute;"}, {0xD3, "&Oacute;"}, {0xDA, "&Uacute;"},
    {0xE2, "&acirc;"},  {0xEA, "&ecirc;"},  {0xEE, "&icirc;"},  {0xF4, "&ocirc;"},  {0xFB, "&ucirc;"},
    {0xC2, "&Acirc;"},  {0xCA, "&Ecirc;"},  {0xCE, "&Icirc;"},  {0xD4, "&Ocirc;"},  {0xDB, "&Ucirc;"},
    {0xE3, "&atilde;"}, {0xF1, "&ntilde;"}, {0xF5, "&otilde;"}, {0xC3, "&Atilde;"}, {0xD1, "&Ntilde;"},
    {0xD5, "&Otilde;"}, {0xE4, "&auml;"},   {0xEB, "&euml;"},   {0xEF, "&iuml;"},   {0xF6, "&ouml;"},
    {0xFC, "&uuml;"},   {0xC4, "&Auml;"},   {0xCB, "&Euml;"},   {0xCF, "&Iuml;"},   {0xD6, "&Ouml;"},
    {0xDC, "&Uuml;"},   {0xE5, "&aring;"},  {0xC5, "&Aring;"},  {0xE6, "&aelig;"},  {0xDF, "&szlig;"},
    {0xC6, "&AElig;"},  {0xC7, "&Ccedil;"}, {0xD0, "&ETH;"},    {0xD8, "&Oslash;"}, {0xDE, "&THORN;"},
    {0xE7, "&ccedil;"}, {0xF0, "&eth;"},    {0xF8, "&oslash;"}, {0xFE, "&thorn;"},  {0xA9, "&copy;"},
    {0xAE, "&reg;"},
};
// Stops the build when a row is lost or doubled by an edit that changes the count.
static_assert(std::size(LetterEntities) == 61);

constexpr THTMLEntity NamedSpecialEntities[] = {
    {60, "&lt;"}, {62, "&gt;"}, {38, "&amp;"}, {34, "&quot;"}, {173, "&shy;"},
};
// The rest of the special table becomes "&#" byte ";".
constexpr std::uint8_t NumericSpecialEntities[] = {161, 191, 162, 163, 164, 165, 166, 167, 168, 170,
                                                   186, 172, 175, 176, 177, 185, 178, 179, 180, 181,
                                                   182, 183, 184, 171, 187, 188, 189, 190};
static_assert(std::size(NamedSpecialEntities) + std::size(NumericSpecialEntities) == 33);

// The table bytes lie in the range where Windows-1252 agrees with Unicode,
// so a character's code indexes them directly.
struct TEntityIndex {
    // A null string marks a character without an entity, which is what EncodeEntities tests for.
    std::array<QString, 256> Letters;
    std::array<QString, 256> Special;
    TEntityIndex() {
        for (const THTMLEntity& e : LetterEntities) Letters[e.Letter] = QString::fromLatin1(e.Entity);
        for (const THTMLEntity& e : NamedSpecialEntities) Special[e.Letter] = QString::fromLatin1(e.Entity);
        for (std::uint8_t b : NumericSpecialEntities) Special[b] = QStringLiteral("&#%1;").arg(b);
    }
};

// The index is built on the first call and shared by all later ones; it is constant afterwards.
const TEntityIndex& Entities() {
    static const TEntityIndex index;
    return index;
}

// A code of 0 is replaced by EIO, so the message never gives success as its reason. The
// three-argument arg fills all places in one pass, so a file name containing "%2" stays as it is.
[[noreturn]] void RaiseIo(int code, const QString& fileName, const char* what) {
    QString reason = QString::fromLocal8Bit(std::strerror(code ? code : EIO));
    throw EInOutError(code ? code : EIO, QStringLiteral("Die Datei \"%1\" konnte nicht %2 werden (%3).")
                                             .arg(fileName, QString::fromLatin1(what), reason));
}

// In bytes, 65536. Write compares after adding a whole text, so the buffer can grow beyond this
// before it is flushed.
constexpr qsizetype FlushSize = 1 << 16;

}  // namespace

// --- Entities -----------------------------------------------------------------

QString EncodeEntities(const QString& text, bool special, bool letters) {
    // With both switches off the text goes out unchanged, so markup or ready-made entities in it
    // survive.
    if (!special && !letters) return text;
    const TEntityIndex& table = Entities();
    QString out;
    out.reserve(text.size());
    // One pass over the source, never over the output, so the "&" of a new entity is not encoded
    // again. With both switches on, "<ä" becomes "&lt;&auml;".
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 256) {
            if (special && !table.Special[u].isNull()) {
                out += table.Special[u];
                continue;
            }
            if (letters && !table.Letters[u].isNull()) {
                out += table.Letters[u];
                continue;
            }
        }
        // Characters from 256 up also end here; THTML::Write later turns those the code page lacks
        // into numeric references.
        out += c;
    }
    return out;
}

QString EncodeLetters(const QString& text) { return EncodeEntities(text, false, true); }
QString EncodeSpecial(const QString& text) { return EncodeEntities(text, true, false); }

// --- Colours -------------------------------------------------------------------

QString ColorToHTML(TColor color) {
    // The colour is resolved first, as the three macros read plain red, green and blue bytes, red
    // being the lowest: 0x0080FF gives "#FF8000".
    const TColor rgb = ColorToRGB(color);
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Takes exactly seven characters, the first being the place of "#", and puts red in the lowest
// byte: "#FF8000" gives 255 + 128 * 256 + 0 = 33023.
TColor HTMLToColor(const QString& text) {
    if (text.size() != 7)
        throw EConvertError(QStringLiteral("Konnte HTML-Code (%1) nicht als Farbe interpretieren!!!").arg(text));
    const int r = HexToInt(text.mid(1, 2));
    const int g = HexToInt(text.mid(3, 2));
    const int b = HexToInt(text.mid(5, 2));
    return r + g * 256 + b * 65536;
}

// --- THTML ---------------------------------------------------------------------

THTML::THTML(const QString& fileName) : OutputFile(std::make_unique<AtomicFile>(fileName)) {
    if (!OutputFile->Open()) RaiseIo(OutputFile->Error(), fileName, "erstellt");
    // Keeps the first tag at the very start of the file instead of after an empty line. The HTML
    // block opened here stays at the bottom of the stack until Close.
    NoBreak();
    OpenBlock(QStringLiteral("HTML"), QString(), 0);
}

THTML::~THTML() = default;  // an uncommitted page is thrown away

// Ends the remaining blocks innermost first, then flushes, because the end tags are still in the
// buffer. A second call does nothing, since the file object is gone by then, even if the first one
// threw.
void THTML::Close() {
    if (!OutputFile) return;
    while (Blocks.Count > 0) CloseBlock();
    Flush();
    const QString name = OutputFile->FileName();
    // After a failed write Commit is not even tried, so an incomplete page is never committed.
    // Name and error are copied out because reset destroys the object that holds them.
    const bool committed = !FWriteFailed && OutputFile->Commit();
    const int error = FWriteFailed ? FWriteError : OutputFile->Error();
    OutputFile.reset();
    if (!committed) RaiseIo(error, name, "geschrieben");
}

void THTML::Write(const QString& text) {
    // Windows-1252 bytes; what the code page lacks becomes a character
    // reference, so nothing is lost.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        // A surrogate pair counts as one character: D83D DE00 becomes U+1F600 and is written as
        // "&#128512;". A lone half has no valid code and is replaced by U+FFFD.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(code)) {
            code = 0xFFFD;
        }
        const int b = Codec1252::FromUnicode(code);
        if (b >= 0)
            FBuffer.append(char(b));
        else
            FBuffer.append("&#" + QByteArray::number(quint32(code)) + ';');
    }
    if (FBuffer.size() >= FlushSize) Flush();
}

// After the first failure the buffer is still emptied but no longer written, so memory stays
// bounded and no later piece lands behind a gap.
void THTML::Flush() {
    if (FBuffer.isEmpty() || !OutputFile) return;
    if (!FWriteFailed && OutputFile->Device().write(FBuffer) != FBuffer.size()) {
        FWriteFailed = true;
        FWriteError = EIO;
    }
    FBuffer.clear();
}

// Starts a new line before a tag or text unless that is suppressed or inline output is running.
// The suppression holds for one call only, and is used up even when the inline level alone
// prevented the break.
void THTML::NewLine() {
    if (!BreakSuppressed && InlineLevel == 0) {
        FBuffer.append("\r\n");
        if (UseIndent && Indent > 0) FBuffer.append(QByteArray(Indent, ' '));
    }
    BreakSuppressed = false;
}

void THTML::WriteTag(const QString& name, const QString& attributes) {
    NewLine();
    if (attributes.isEmpty())
        Write(QLatin1Char('<') + name + QLatin1Char('>'));
    else
        Write(QLatin1Char('<') + name + QLatin1Char(' ') + attributes + QLatin1Char('>'));
}

void THTML::WriteEndTag(const QString& name) {
    NewLine();
    Write(QStringLiteral("</") + name + QLatin1Char('>'));
}

void THTML::WriteMeta(const QString& name, const QString& content) {
    WriteTag(QStringLiteral("META"), QStringLiteral("NAME=\"%1\" CONTENT=\"%2\"").arg(name, content));
}

void THTML::OpenBody(const QString& backgroundPicture, TColor bgColor, TColor textColor, TColor linkColor,
                     TColor aLinkColor, TColor vLinkColor) {
    OpenBlock(QStringLiteral("BODY"),
              QStringLiteral("BACKGROUND=\"%1\" BGCOLOR=\"%2\" TEXT=\"%3\" LINK=\"%4\" ALINK=\"%5\" VLINK=\"%6\"")
                  .arg(backgroundPicture, ColorToHTML(bgColor), ColorToHTML(textColor), ColorToHTML(linkColor),
                       ColorToHTML(aLinkColor), ColorToHTML(vLinkColor)),
              0);
}

void THTML::WriteLink(const QString& url, const QString& text) {
    // The opening tag comes before BeginInline, so it may still start a new line, while the text
    // and end tag follow without a break. White space there would become part of the visible link.
    OpenBlock(QStringLiteral("A"), QStringLiteral("HREF=\"%1\"").arg(url), IndentStep);
    BeginInline();
    WriteText(text.isEmpty() ? url : text);
    CloseBlock();
    EndInline();
}

void THTML::WriteText(const QString& text) {
    NewLine();
    Write(EncodeEntities(text, ConvertSpecial, ConvertLetters));
}

void THTML::WriteTextLine(const QString& text) {
    WriteText(text);
    // Puts the BR tag directly behind the text, on the same source line.
    NoBreak();
    WriteBR();
}

void THTML::WriteBR() { WriteTag(QStringLiteral("BR")); }

void THTML::OpenBlock(const QString& name, const QString& attributes, int amount) {
    auto block = std::make_unique<TBlockItem>();
    block->Name = name;
    block->Indent = amount;
    Blocks.Add(std::move(block));
    // The tag is written before Indent grows, so it stands at the outer level and only the content
    // moves in.
    WriteTag(name, attributes);
    Indent += amount;
}

void THTML::CloseBlock() {
    auto* block = static_cast<TBlockItem*>(Blocks.Last);
    if (!block) throw EHTMLException(QStringLiteral("CloseBlock: Noch gar kein Block geöffnet"));
    // The indent is taken back first, which lines the end tag up with its opening tag. The block
    // is deleted last because its name is still needed for that tag.
    Indent -= block->Indent;
    WriteEndTag(block->Name);
    Blocks.Delete(block);
}
