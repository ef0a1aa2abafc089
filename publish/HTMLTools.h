#pragma once
// The HTML page writer and the colour conversions to and from "#RRGGBB";
// the link formats' formatter and the presets are in HTMLPreset.h.
//
// Pages are Windows-1252 with CR LF line ends and no charset declared, which
// browsers then read as windows-1252; a character the code page lacks is
// written as a numeric character reference.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Colors.h"
#include "platform/system/Exceptions.h"
#include "publish/HTMLPreset.h"
#include "publish/ListUnit.h"

class AtomicFile;

class EHTMLException : public Exception {
public:
    using Exception::Exception;
};

class TBlockItem : public ListUnit::TListItem {
public:
    QString Name;
    int Indent = 0;  // the amount this block added
};

// Writes one page. Every write starts with NewLine: a line break and the
// indentation of the open blocks, unless a break is suppressed once
// (NoBreak) or the writer is inside an inline stretch.
//
// The page goes to a temporary file: Close() closes the open blocks and
// puts the page in place; a writer destroyed without Close() leaves no half
// page behind.
class THTML {
public:
    // Opens the page and its HTML block; EInOutError when it cannot be made.
    explicit THTML(const QString& fileName);
    ~THTML();
    THTML(const THTML&) = delete;
    THTML& operator=(const THTML&) = delete;

    // Closes every open block and commits the page; EInOutError when a
    // write or the commit failed.
    void Close();

    void NewLine();
    void WriteTag(const QString& name, const QString& attributes = QString());
    void WriteEndTag(const QString& name);
    void WriteMeta(const QString& name, const QString& content);
    // BACKGROUND is written also when empty.
    void OpenBody(const QString& backgroundPicture, TColor bgColor, TColor textColor, TColor linkColor,
                  TColor aLinkColor, TColor vLinkColor);
    // Start tag, text (the URL when empty) and end tag on one line. The URL
    // is written as it is, the text converted.
    void WriteLink(const QString& url, const QString& text);
    void WriteText(const QString& text);
    void WriteTextLine(const QString& text);  // the text and <BR> on one line
    void WriteBR();
    void NoBreak() { BreakSuppressed = true; }
    void ResetNoBreak() { BreakSuppressed = false; }
    void BeginInline() { ++InlineLevel; }
    void EndInline() {
        if (InlineLevel > 0) --InlineLevel;
    }
    void OpenBlock(const QString& name, const QString& attributes, int amount);
    void OpenBlock(const QString& name, const QString& attributes) { OpenBlock(name, attributes, IndentStep); }
    void OpenBlock(const QString& name) { OpenBlock(name, QString(), IndentStep); }
    // EHTMLException when no block is open.
    void CloseBlock();

    bool UseIndent = true;
    int IndentStep = 2;
    bool ConvertLetters = true;
    bool ConvertSpecial = true;

    int Depth() const { return Blocks.Count; }

private:
    void Write(const QString& text);
    void Flush();
    std::unique_ptr<AtomicFile> OutputFile;
    ListUnit::TList Blocks;
    int Indent = 0;
    bool BreakSuppressed = false;
    int InlineLevel = 0;
    QByteArray FBuffer;
    bool FWriteFailed = false;
    int FWriteError = 0;
};

// The characters of the letter table (accented letters, © and ®) and of the
// special table (< > & " soft hyphen and the signs of 161..191) replaced by
// their entities, in one pass.
QString EncodeLetters(const QString& text);
QString EncodeSpecial(const QString& text);
QString EncodeEntities(const QString& text, bool special, bool letters);

// "#RRGGBB" in upper-case digits; system colours are resolved first.
QString ColorToHTML(TColor color);
// EConvertError for a text that is not 7 characters or has a bad digit;
// the first character is not examined.
TColor HTMLToColor(const QString& text);
