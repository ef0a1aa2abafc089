// Reading documents of the older format that came before the chunk container.
#include "core/Setup.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "platform/system/Codec1252.h"
#include "platform/system/LittleEndian.h"
#include "platform/ui/Dialogs.h"

namespace {

// The smallest picture entry: two empty strings, five flags, the colour.
constexpr qint64 MinEntrySize = 17;

// Here, too, %1 in the UTF-8 format text is replaced by the path.
QString Quoted(const char* format, const QString& path) { return QString::fromUtf8(format).arg(path); }

// As in the chunk reader, each value other than zero is true.
bool IsBoolByte(std::uint8_t b) { return b != 0; }

}  // namespace

// Reads, in order, a four-byte tag, a 16-bit version, the pause, six flags, the picture count and
// the entries. A missing file, wrong tag or wrong version has its own message; a failure anywhere
// else leaves "complete" false and ends in the general one.
bool TLumivex::LoadOldFormat(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) {
        MessageDlg(Quoted("Die Datei \"%1\" wurde nicht gefunden.", fileName), mtError, mbOK, 0);
        return false;
    }
    FileName = QFileInfo(fileName).absoluteFilePath();
    Clear();

    QFile file(fileName);
    // -1 marks a file that could not be opened; the whole reading part is then skipped and the
    // general message follows.
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : -1;
    bool complete = false;
    // Reads exactly count bytes or fails; the file bounds every length.
    const auto read = [&](void* buffer, qint64 count) {
        // With 2 bytes left, a request for 4 is refused before anything is read.
        return count >= 0 && count <= size - file.pos() && file.read(static_cast<char*>(buffer), count) == count;
    };
    const auto readInt = [&](std::int32_t& value) {
        std::uint8_t raw[4];
        if (!read(raw, 4)) return false;
        value = LittleEndian::Int32(raw, 0);
        return true;
    };
    const auto readFlag = [&](bool& flag) {
        std::uint8_t b = 0;
        if (!read(&b, 1)) return false;
        flag = IsBoolByte(b);
        return true;
    };
    // ReadOldString: a length and that many bytes, ending at a zero byte.
    const auto readOldString = [&](QString& text) {
        std::int32_t length = 0;
        // The length is checked against the rest of the file before the buffer is allocated, so a
        // damaged length cannot ask for huge memory.
        if (!readInt(length) || length < 0 || length > size - file.pos()) return false;
        QByteArray bytes(length, Qt::Uninitialized);
        if (!read(bytes.data(), length)) return false;
        // All bytes are already consumed, so cutting at the zero does not shift the next field:
        // length 6 with "ab", a zero and "xyz" gives "ab".
        const auto zero = bytes.indexOf('\0');
        if (zero >= 0) bytes.truncate(zero);
        text = Codec1252::Decode(bytes);
        return true;
    };

    std::uint8_t head[6];
    if (size >= 0 && read(head, 6)) {
        if (std::memcmp(head, "TMLV", 4) != 0) {
            MessageDlg(Quoted("Die Datei \"%1\" ist keine Tamo-Software Lumivex-Datei!", fileName), mtError, mbOK, 0);
            return false;
        }
        if (LittleEndian::Uint16(head, 4) != 0x0102) {
            MessageDlg(Quoted("Die Datei \"%1\" ist eine Tamo-Software Lumivex-Datei, hat aber eine falsche Version!",
                              fileName),
                       mtError, mbOK, 0);
            return false;
        }
        std::int32_t pause = 0, count = 0;
        if (readInt(pause)) {
            Pause = pause;
            // The && chain reads in file order and stops at the first failure; values read before
            // it stay set.
            if (readFlag(RandomOrder) && readFlag(ShowFilenameInNavigationBar) && readFlag(ShowNoDescription) &&
                readFlag(StartFullScreen) && readFlag(ShowNavigationBar) && readFlag(ShowCommentsBox) &&
                readInt(count)) {
                complete = true;
                // An entry takes at least 4 + 4 + 5 + 4 = 17 bytes, so 340 bytes left reserve at
                // most 20 records.
                if (count > 0) FItems.reserve(std::size_t(std::min<qint64>(count, (size - file.pos()) / MinEntrySize)));
                // A count of zero or below skips the loop and counts as a complete, empty
                // document.
                for (std::int32_t i = 0; complete && i < count; ++i) {
                    auto item = std::make_unique<TPicInfoObject>();
                    std::int32_t color = 0;
                    complete = readOldString(item->FileName) && readOldString(item->Comment) &&
                               readFlag(item->ShowImage) && readFlag(item->ZoomImage) &&
                               readFlag(item->KeepProportions) && readFlag(item->CenterImage) &&
                               readFlag(item->ShowComment) && readInt(color);
                    // A cut-off entry is dropped whole; those before it are kept even though the
                    // load answers false.
                    if (complete) {
                        item->BgColor = color;
                        FItems.push_back(std::move(item));
                    }
                }
            }
        }
    }
    // The entries read so far stay, with a play order over them.
    SetRandomOrder(RandomOrder);
    if (!complete) {
        ShowMessage(Quoted("Fehler beim Laden der Datei \"%1\".", fileName));
        return false;
    }
    return true;
}
