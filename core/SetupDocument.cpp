// The slide-show document: its picture records, play order and sorting, and
// its file in the chunk container.
#include "core/Setup.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include "core/QyFile.h"
#include "core/Utf8Chunk.h"
#include "platform/system/Codec1252.h"
#include "platform/system/Logging.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"

// --- Slide-show document -------------------------------------------------------

namespace {

// The smallest picture entry: two empty strings, five flags, the colour.
constexpr qint64 MinEntrySize = 17;

QString Quoted(const char* format, const QString& path) { return QString::fromUtf8(format).arg(path); }

// One character's weight for the name comparisons: its Windows-1252 byte with
// a to z counting as A to Z; characters outside the code page sort after
// every byte, by their code.
int Weight(char16_t c) {
    // For example, a and A both weigh 65, while U+0142, which the code page lacks, weighs 256 +
    // 322 = 578.
    int b = Codec1252::FromUnicode(c);
    if (b < 0) return 0x100 + c;
    if (b >= 'a' && b <= 'z') b -= 'a' - 'A';
    return b;
}

// Negative, zero or positive, like strcmp. The first differing weight decides; when one text is
// the beginning of the other, the shorter comes first, so AB sorts before abc. Names that differ
// only in the case of a to z compare equal, though accented letters keep their case distinct.
int CompareText(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = Weight(a[i].unicode()) - Weight(b[i].unicode());
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool IsBoolByte(std::uint8_t b) { return b != 0; }

}  // namespace

// Copies the Std values of the moment: a later change to them does not reach documents that exist
// already. The list is still empty here, so SetRandomOrder only sets the flag; the order is made
// when records arrive.
TLumivex::TLumivex() {
    SetRandomOrder(StdRandomOrder);
    Pause = StdPause;
    ShowFilenameInNavigationBar = StdShowFilenameInNavigationBar;
    ShowNoDescription = StdShowNoDescription;
    StartFullScreen = StdStartFullScreen;
    ShowNavigationBar = StdShowNavigationBar;
    ShowCommentsBox = StdShowCommentsBox;
}

TLumivex::~TLumivex() = default;

void TLumivex::Clear() {
    FItems.clear();
    FOrder.clear();
    Position = -1;
}

std::vector<std::unique_ptr<TPicInfoObject>> TLumivex::TakeItems() {
    std::vector<std::unique_ptr<TPicInfoObject>> items = std::move(FItems);
    // The move has emptied the list; this drops the play order and the position that referred to
    // it.
    Clear();
    return items;
}

TPicInfoObject* TLumivex::GetItem(int index) const {
    return index >= 0 && index < Count() ? FItems[std::size_t(index)].get() : nullptr;
}

void TLumivex::Grown() {
    if (FUpdating > 0) return;
    if (!RandomOrder && FOrder.size() < FItems.size()) {
        // In list order the rebuilt order is the old one extended.
        for (int i = int(FOrder.size()); i < Count(); ++i) FOrder.push_back(i);
        return;
    }
    SetRandomOrder(RandomOrder);
}

void TLumivex::SetItem(int index, const TPicInfoObject& item) {
    if (index < 0) return;
    // With 2 records and index 4, default records are added at 2, 3 and 4 and the last is
    // overwritten. Since the list holds pointers, item may itself be a record of this list:
    // growing moves the pointers, not the records.
    if (index >= Count()) {
        while (Count() <= index) FItems.push_back(std::make_unique<TPicInfoObject>());
        Grown();
    }
    FItems[std::size_t(index)]->Assign(item);
}

int TLumivex::Add(const TPicInfoObject& item) {
    const int index = Count();
    SetItem(index, item);
    return index;
}

void TLumivex::BeginUpdate() { ++FUpdating; }

void TLumivex::EndUpdate() {
    // Calls may be nested; only the outermost one rebuilds the order, and a call without a
    // BeginUpdate does nothing.
    if (FUpdating > 0 && --FUpdating == 0) SetRandomOrder(RandomOrder);
}

int TLumivex::GetOrder(int index) const {
    return index >= 0 && index < int(FOrder.size()) ? FOrder[std::size_t(index)] : -1;
}

void TLumivex::SetOrder(int index, int value) {
    if (index >= 0 && index < int(FOrder.size())) FOrder[std::size_t(index)] = value;
}

void TLumivex::SetRandomOrder(bool random) {
    RandomOrder = random;
    FOrder.assign(FItems.size(), 0);
    if (RandomOrder) {
        Shuffle();
    } else {
        for (int i = 0; i < Count(); ++i) FOrder[std::size_t(i)] = i;
    }
}

// Draws without repetition: each pick is replaced by the last entry still left, and the range
// shrinks by one. With work 0 1 2 and k = 0, the order starts with 0, work becomes 2 1 2 and the
// next draw covers only 2 and 1. Each picture therefore comes exactly once in the order. An empty
// list draws nothing.
void TLumivex::Shuffle() {
    const int count = Count();
    std::vector<int> work(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) work[std::size_t(i)] = i;
    FOrder.assign(std::size_t(count), 0);
    int remaining = count;
    for (int i = 0; i < count; ++i) {
        const int k = int(QRandomGenerator::global()->bounded(quint32(remaining)));
        FOrder[std::size_t(i)] = work[std::size_t(k)];
        work[std::size_t(k)] = work[std::size_t(remaining - 1)];
        --remaining;
    }
}

TPicInfoObject* TLumivex::CurrentPicture() const {
    // An order entry set from outside may point anywhere.
    return GetItem(GetOrder(Position));
}

// Position is a place in the play order, not a record index. From the start value -1 it goes to 0;
// with 3 pictures, 2 wraps to 0. An empty list ends at 0 too, where CurrentPicture answers
// nullptr.
bool TLumivex::NextPicture() {
    ++Position;
    if (Position < Count()) return true;
    Position = 0;
    return false;
}

// From -1 or 0 it goes to the last place; in an empty list that is -1.
bool TLumivex::PrevPicture() {
    --Position;
    if (Position >= 0) return true;
    Position = Count() - 1;
    return false;
}

void TLumivex::Sort(const TCompare& compare) {
    // stable_sort needs a strict ordering, hence the < 0: records that compare equal must answer
    // false both ways round.
    std::stable_sort(FItems.begin(), FItems.end(), [&](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
}

int TLumivex::CompareNameUp(const TPicInfoObject& a, const TPicInfoObject& b) {
    return CompareText(a.FileName, b.FileName);
}

int TLumivex::CompareNameDown(const TPicInfoObject& a, const TPicInfoObject& b) { return -CompareNameUp(a, b); }

int TLumivex::CompareExtUp(const TPicInfoObject& a, const TPicInfoObject& b) {
    // The name decides among equal extensions. CompareExtDown turns the sign of both, so names run
    // downwards there too.
    const int d = CompareText(StoredPath::Extension(a.FileName), StoredPath::Extension(b.FileName));
    return d != 0 ? d : CompareNameUp(a, b);
}

int TLumivex::CompareExtDown(const TPicInfoObject& a, const TPicInfoObject& b) { return -CompareExtUp(a, b); }

// --- Saving ---

bool TLumivex::WriteSettingsChunk(c_qyfile& file) {
    bool fitted = true;
    // The order and width of these writes are the file format; ReadSettingsChunk has to follow
    // them exactly.
    file.WriteChunk(SettingsChunkId, [&] {
        file.WriteInteger(Pause);
        file.WriteByte(RandomOrder);
        file.WriteByte(ShowFilenameInNavigationBar);
        file.WriteByte(ShowNoDescription);
        file.WriteByte(StartFullScreen);
        file.WriteByte(ShowNavigationBar);
        file.WriteByte(ShowCommentsBox);
        file.WriteByte(PlayMusic);
        fitted = file.WriteString(MusicFileName);
        file.WriteByte(AutoRewind);
        file.WriteByte(UseBlendings);
    });
    return fitted;
}

bool TLumivex::WritePicturesChunk(c_qyfile& file) {
    bool fitted = true;
    file.WriteChunk(PicturesChunkId, [&] {
        file.WriteInteger(Count());
        for (const auto& item : FItems) {
            // The operator is &= and not &&, because each string must be written even after an
            // earlier one did not fit; otherwise the entry would lack a field and the reader would
            // lose its place.
            fitted &= file.WriteString(item->FileName);
            fitted &= file.WriteString(item->Comment);
            file.WriteByte(item->ShowImage);
            file.WriteByte(item->ZoomImage);
            file.WriteByte(item->KeepProportions);
            file.WriteByte(item->CenterImage);
            file.WriteByte(item->ShowComment);
            file.WriteInteger(item->BgColor);
        }
    });
    return fitted;
}

void TLumivex::WriteUnicodeChunk(c_qyfile& file) {
    file.WriteChunk(UnicodeChunkId, [&] {
        // The number of pictures, not of strings: 2 pictures give 5 strings, the music file and
        // two for each picture.
        file.WriteInteger(Count());
        QStringList strings;
        strings.reserve(qsizetype(FItems.size()) * 2 + 1);
        strings.append(MusicFileName);
        for (const auto& item : FItems) strings << item->FileName << item->Comment;
        WriteUtf8Strings(file, strings);
    });
}

bool TLumivex::SaveToFile(const QString& fileName) {
    c_qyfile file(fileName, qmCreate);  // a file that cannot be created reaches the caller
    try {
        file.Header.Version = LumivexFileVersion;
        file.SetFileType(LumivexFileType);
        bool fitted = WriteSettingsChunk(file);
        fitted &= WritePicturesChunk(file);
        if (!fitted) WriteUnicodeChunk(file);
        file.close();
        return true;
    } catch (const std::exception&) {
        LogCurrentException(lcCore, QStringLiteral("Datei %1 nicht gespeichert").arg(fileName));
        ShowMessage(Quoted("Fehler beim Speichern der Datei \"%1\"", fileName));
        return false;
    }
}

// --- Loading ---

void TLumivex::ReadSettingsChunk(c_qyfile& file) {
    std::uint8_t b = 0;
    std::int32_t pause = 0;
    file.ReadInteger(pause);
    Pause = pause;
    file.ReadByte(b);
    RandomOrder = IsBoolByte(b);
    file.ReadByte(b);
    ShowFilenameInNavigationBar = IsBoolByte(b);
    file.ReadByte(b);
    ShowNoDescription = IsBoolByte(b);
    file.ReadByte(b);
    StartFullScreen = IsBoolByte(b);
    file.ReadByte(b);
    ShowNavigationBar = IsBoolByte(b);
    file.ReadByte(b);
    ShowCommentsBox = IsBoolByte(b);
    file.ReadByte(b);
    PlayMusic = IsBoolByte(b);
    file.ReadString(MusicFileName);
    file.ReadByte(b);
    AutoRewind = IsBoolByte(b);
    file.ReadByte(b);
    UseBlendings = IsBoolByte(b);
}

void TLumivex::ReadPicturesChunk(c_qyfile& file) {
    std::int32_t count = 0;
    file.ReadInteger(count);
    // A second pictures chunk would add to the list, not replace it. The reservation below is at
    // most the bytes left divided by 17: 1700 bytes give room for 100 entries, whatever count
    // claims.
    if (count <= 0) return;
    // Never trust the count for memory: what the file can hold bounds it.
    FItems.reserve(FItems.size() + std::size_t(std::min<qint64>(count, file.DataFile.BytesLeft() / MinEntrySize)));
    std::uint8_t b = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Added to the list only when complete: if a read throws, the half-read record is freed
        // and the ones before it stay.
        auto item = std::make_unique<TPicInfoObject>();
        file.ReadString(item->FileName);
        file.ReadString(item->Comment);
        file.ReadByte(b);
        item->ShowImage = IsBoolByte(b);
        file.ReadByte(b);
        item->ZoomImage = IsBoolByte(b);
        file.ReadByte(b);
        item->KeepProportions = IsBoolByte(b);
        file.ReadByte(b);
        item->CenterImage = IsBoolByte(b);
        file.ReadByte(b);
        item->ShowComment = IsBoolByte(b);
        std::int32_t color = 0;
        file.ReadInteger(color);
        item->BgColor = color;
        FItems.push_back(std::move(item));
    }
}

namespace {

// The UTF-8 chunk's strings: the music file, then each picture's name and
// comment. Only an addition: a damaged one answers none, and the code-page
// strings stay.
QStringList ReadUnicodeChunk(c_qyfile& file, qint64 chunkEnd) {
    QStringList strings;
    try {
        std::int32_t count = 0;
        file.ReadInteger(count);
        // The count is widened before doubling, because 1500000000 pictures would overflow 32
        // bits. A failure answers an empty list rather than the strings read so far; ReadChunks
        // then finds that the size does not match, as even a document without pictures has one
        // string.
        if (count < 0 || !ReadUtf8Strings(file, chunkEnd, qsizetype(count) * 2 + 1, strings)) return {};
    } catch (const EQyFileError&) {
        return {};
    }
    return strings;
}

}  // namespace

bool TLumivex::ReadChunks(c_qyfile& file, const QString& fileName) {
    if (file.Header.FileType != LumivexFileType) return false;
    FileName = QFileInfo(fileName).absoluteFilePath();
    Clear();
    QStringList unicode;
    for (std::int32_t i = 0; i < file.Header.ChunkCount; ++i) {
        // header.Size counts from the start of the header. The seek to start + Size after each
        // chunk skips unknown ones and whatever a reader left unread.
        const qint64 start = file.DataFile.Position();
        TChunkHeader header;
        file.ReadChunkHeader(header);
        switch (header.Id) {
        case SettingsChunkId: ReadSettingsChunk(file); break;
        case PicturesChunkId: ReadPicturesChunk(file); break;
        case UnicodeChunkId: unicode = ReadUnicodeChunk(file, start + header.Size); break;
        default: break;
        }
        file.DataFile.Seek(start + header.Size);
    }
    // Done after the loop, so the place of this chunk in the file does not matter. Strings whose
    // number does not match the list are ignored as a whole, since names would otherwise land on
    // the wrong records.
    if (unicode.size() == qsizetype(FItems.size()) * 2 + 1) {
        MusicFileName = unicode[0];
        for (qsizetype i = 0; i < qsizetype(FItems.size()); ++i) {
            FItems[std::size_t(i)]->FileName = unicode[2 * i + 1];
            FItems[std::size_t(i)]->Comment = unicode[2 * i + 2];
        }
    }
    return true;
}

bool TLumivex::LoadFromFile(const QString& fileName) {
    Clear();
    bool result = true;
    try {
        c_qyfile file(fileName, qmRead);
        try {
            result = ReadChunks(file, fileName);
        } catch (...) {
            // The order must cover what was read, whatever happens next.
            SetRandomOrder(RandomOrder);
            throw;
        }
        // Once for the whole list, after every chunk: the settings chunk
        // may come after the pictures.
        SetRandomOrder(RandomOrder);
        file.close();
    } catch (const EQyFileError&) {
        // The failed attempt may already have read a settings chunk, so these four are set to
        // fixed values before the older format is tried.
        PlayMusic = false;
        MusicFileName.clear();
        AutoRewind = false;
        UseBlendings = true;
        return LoadOldFormat(fileName);
    } catch (const std::exception&) {
        LogCurrentException(lcCore, QStringLiteral("Datei %1 nicht geladen").arg(fileName));
        SetRandomOrder(RandomOrder);
        ShowMessage(Quoted("Fehler beim Laden der Datei \"%1\".", fileName));
        return false;
    }
    return result;
}
