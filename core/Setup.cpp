#include "core/Setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <variant>

#include "core/QyFile.h"
#include "platform/system/Application.h"
#include "platform/system/Codec1252.h"
#include "platform/system/IniFile.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/Registry.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"

// --- Program settings -------------------------------------------------------

bool ShowPreview = true;
bool KeepPreviewProportions = true;
bool SmoothScale = true;
bool ConfirmExit = true;
bool DoublePicsCheck = true;
bool AnimateLogo = true;
bool HideMouseCursor = false;
int LogoPause = 5000;
bool BackgroundLumivexPrefs = true;
bool BackgroundSaveChange = false;
bool DragFilenames = true;
bool ShowErrorInShow = false;
bool DragManyPicsUseFilenames = false;
bool ConvertDescriptionsTags = true;
bool SpeedUpJPEGPreview = true;
bool HTMLAddCopyright = true;
int StdPause = 5000;
bool StdRandomOrder = false;
bool StdShowFilenameInNavigationBar = true;
bool StdShowNoDescription = false;
bool StdStartFullScreen = true;
bool StdShowNavigationBar = true;
bool StdShowCommentsBox = false;
bool ChooseNewLumivexAfterExit = false;

const QString SettingsKey = QStringLiteral("\\Software\\Tamo-Software\\Lumivex\\2.0 (Shareware)");
const QString PlayerSettingsFile = QStringLiteral("LumivexPlayer.ini");
const QString PlayerSection = QStringLiteral("Player");

namespace {

struct Setting {
    const char* Name;
    std::variant<bool*, int*> Value;
    std::variant<bool, int> Default;
};

// In the order in which they are read and written.
const Setting Settings[] = {
    {"ShowPreview", &ShowPreview, true},
    {"KeepPreviewProportions", &KeepPreviewProportions, true},
    {"SmoothScale", &SmoothScale, true},
    {"ConfirmExit", &ConfirmExit, true},
    {"DoublePicsCheck", &DoublePicsCheck, true},
    {"AnimateLogo", &AnimateLogo, true},
    {"HideMouseCursor", &HideMouseCursor, false},
    {"LogoPause", &LogoPause, 5000},
    {"BackgroundLumivexPrefs", &BackgroundLumivexPrefs, true},
    {"BackgroundSaveChange", &BackgroundSaveChange, false},
    {"DragFilenames", &DragFilenames, true},
    {"ShowErrorInShow", &ShowErrorInShow, false},
    {"DragManyPicsUseFilenames", &DragManyPicsUseFilenames, false},
    {"ConvertDescriptionsTags", &ConvertDescriptionsTags, true},
    {"SpeedUpJPEGPreview", &SpeedUpJPEGPreview, true},
    {"HTMLAddCopyright", &HTMLAddCopyright, true},
    {"StdPause", &StdPause, 5000},
    {"StdRandomOrder", &StdRandomOrder, false},
    {"StdShowFilenameInNavigationBar", &StdShowFilenameInNavigationBar, true},
    {"StdShowNoDescription", &StdShowNoDescription, false},
    {"StdStartFullScreen", &StdStartFullScreen, true},
    {"StdShowNavigationBar", &StdShowNavigationBar, true},
    {"StdShowCommentsBox", &StdShowCommentsBox, false},
};

}  // namespace

void LoadSettings() {
    TRegistry reg;
    reg.OpenKey(SettingsKey, true);  // a failure leaves every setting as it is
    for (const Setting& s : Settings) {
        const auto value = reg.ReadInteger(QString::fromLatin1(s.Name));
        if (!value) continue;
        if (bool* const* b = std::get_if<bool*>(&s.Value))
            **b = *value != 0;
        else
            *std::get<int*>(s.Value) = *value;
    }
    reg.CloseKey();
}

bool SaveSettings() {
    TRegistry reg;
    if (!reg.OpenKey(SettingsKey, true)) return false;
    for (const Setting& s : Settings) {
        const QString name = QString::fromLatin1(s.Name);
        if (bool* const* b = std::get_if<bool*>(&s.Value))
            reg.WriteBool(name, **b);
        else
            reg.WriteInteger(name, *std::get<int*>(s.Value));
    }
    return reg.CloseKey();
}

void ResetSettings() {
    for (const Setting& s : Settings) {
        if (bool* const* b = std::get_if<bool*>(&s.Value))
            **b = std::get<bool>(s.Default);
        else
            *std::get<int*>(s.Value) = std::get<int>(s.Default);
    }
    ChooseNewLumivexAfterExit = false;
}

bool SavePlayerSettings(const QString& fileName) {
    TIniFile ini(fileName);
    return ini.WriteBool(PlayerSection, QStringLiteral("SmoothScale"), SmoothScale) &&
           ini.WriteBool(PlayerSection, QStringLiteral("HideMouseCursor"), HideMouseCursor) &&
           ini.WriteBool(PlayerSection, QStringLiteral("ShowErrorInShow"), ShowErrorInShow) &&
           ini.WriteInteger(PlayerSection, QStringLiteral("LogoPause"), LogoPause) &&
           ini.WriteBool(PlayerSection, QStringLiteral("ChooseNewLumivexAfterExit"), ChooseNewLumivexAfterExit);
}

void LoadPlayerSettings(const QString& fileName) {
    const TIniFile ini(fileName);
    SmoothScale = ini.ReadBool(PlayerSection, QStringLiteral("SmoothScale"), SmoothScale);
    HideMouseCursor = ini.ReadBool(PlayerSection, QStringLiteral("HideMouseCursor"), HideMouseCursor);
    ShowErrorInShow = ini.ReadBool(PlayerSection, QStringLiteral("ShowErrorInShow"), ShowErrorInShow);
    LogoPause = ini.ReadInteger(PlayerSection, QStringLiteral("LogoPause"), LogoPause);
    ChooseNewLumivexAfterExit =
        ini.ReadBool(PlayerSection, QStringLiteral("ChooseNewLumivexAfterExit"), ChooseNewLumivexAfterExit);
}

QString PlayerSettingsPathForWriting() {
    const QString own = Application::ProgramDir() + PlayerSettingsFile;
    const QFileInfo ownFile(own);
    if (QFileInfo(Application::ProgramDir()).isWritable() && (!ownFile.exists() || ownFile.isWritable())) return own;
    QDir().mkpath(SettingsStore::Folder());
    return SettingsStore::Folder() + PlayerSettingsFile;
}

QString PlayerSettingsPathForReading() {
    const QString own = Application::ProgramDir() + PlayerSettingsFile;
    if (QFileInfo(own).isFile()) return own;
    return SettingsStore::Folder() + PlayerSettingsFile;
}

// --- Slide-show document -------------------------------------------------------

namespace {

// The smallest picture entry: two empty strings, five flags, the colour.
constexpr qint64 MinEntrySize = 17;

QString Quoted(const char* format, const QString& path) { return QString::fromUtf8(format).arg(path); }

// One character's weight for the name comparisons: its Windows-1252 byte with
// a to z counting as A to Z; characters outside the code page sort after
// every byte, by their code.
int Weight(char16_t c) {
    int b = Codec1252::FromUnicode(c);
    if (b < 0) return 0x100 + c;
    if (b >= 'a' && b <= 'z') b -= 'a' - 'A';
    return b;
}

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

struct TLumivex::UnicodeStrings {
    bool Present = false;
    QString Music;
    std::vector<std::pair<QString, QString>> Pictures;
};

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
    if (index >= Count()) {
        FItems.reserve(std::size_t(index) + 1);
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

bool TLumivex::NextPicture() {
    ++Position;
    if (Position < Count()) return true;
    Position = 0;
    return false;
}

bool TLumivex::PrevPicture() {
    --Position;
    if (Position >= 0) return true;
    Position = Count() - 1;
    return false;
}

void TLumivex::Sort(const TCompare& compare) {
    std::stable_sort(FItems.begin(), FItems.end(), [&](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
}

int TLumivex::CompareNameUp(const TPicInfoObject& a, const TPicInfoObject& b) {
    return CompareText(a.FileName, b.FileName);
}

int TLumivex::CompareNameDown(const TPicInfoObject& a, const TPicInfoObject& b) { return -CompareNameUp(a, b); }

int TLumivex::CompareExtUp(const TPicInfoObject& a, const TPicInfoObject& b) {
    const int d = CompareText(StoredPath::Extension(a.FileName), StoredPath::Extension(b.FileName));
    return d != 0 ? d : CompareNameUp(a, b);
}

int TLumivex::CompareExtDown(const TPicInfoObject& a, const TPicInfoObject& b) { return -CompareExtUp(a, b); }

// --- Saving ---

namespace {

// Writes one chunk by the container's protocol: body first, then its header
// at the start, then on at the end.
template <typename Body>
void WriteChunk(c_qyfile& file, std::int32_t id, Body&& body) {
    const qint64 start = file.BeginChunk();
    body();
    const qint64 end = file.DataFile.Position();
    const qint64 size = file.SizeSince(start);
    file.DataFile.Seek(start);
    file.WriteChunkHeader(id, size);
    file.IncChunkCount();
    file.DataFile.Seek(end);
}

}  // namespace

bool TLumivex::WriteSettingsChunk(c_qyfile& file) {
    bool fitted = true;
    WriteChunk(file, SettingsChunkId, [&] {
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
    WriteChunk(file, PicturesChunkId, [&] {
        file.WriteInteger(Count());
        for (const auto& item : FItems) {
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
    WriteChunk(file, UnicodeChunkId, [&] {
        file.WriteInteger(Count());
        file.WriteBytes(MusicFileName.toUtf8());
        for (const auto& item : FItems) {
            file.WriteBytes(item->FileName.toUtf8());
            file.WriteBytes(item->Comment.toUtf8());
        }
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
    if (count <= 0) return;
    // Never trust the count for memory: what the file can hold bounds it.
    FItems.reserve(FItems.size() + std::size_t(std::min<qint64>(count, file.DataFile.BytesLeft() / MinEntrySize)));
    std::uint8_t b = 0;
    for (std::int32_t i = 0; i < count; ++i) {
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

void TLumivex::ReadUnicodeChunk(c_qyfile& file, qint64 chunkEnd, UnicodeStrings& strings) {
    // Only an addition: a damaged one is passed over, the code-page strings stay.
    strings = UnicodeStrings{};
    try {
        std::int32_t count = 0;
        file.ReadInteger(count);
        if (count < 0 || qint64(count) * 8 > chunkEnd - file.DataFile.Position()) return;
        QByteArray bytes;
        file.ReadBytes(bytes);
        strings.Music = QString::fromUtf8(bytes);
        strings.Pictures.reserve(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i) {
            file.ReadBytes(bytes);
            QString name = QString::fromUtf8(bytes);
            file.ReadBytes(bytes);
            strings.Pictures.emplace_back(std::move(name), QString::fromUtf8(bytes));
        }
        strings.Present = file.DataFile.Position() <= chunkEnd;
    } catch (const EQyFileError&) {
        strings = UnicodeStrings{};
    }
}

bool TLumivex::ReadChunks(c_qyfile& file, const QString& fileName) {
    if (file.Header.FileType != LumivexFileType) return false;
    FileName = QFileInfo(fileName).absoluteFilePath();
    Clear();
    UnicodeStrings unicode;
    for (std::int32_t i = 0; i < file.Header.ChunkCount; ++i) {
        const qint64 start = file.DataFile.Position();
        TChunkHeader header;
        file.ReadChunkHeader(header);
        switch (header.Id) {
        case SettingsChunkId: ReadSettingsChunk(file); break;
        case PicturesChunkId: ReadPicturesChunk(file); break;
        case UnicodeChunkId: ReadUnicodeChunk(file, start + header.Size, unicode); break;
        default: break;
        }
        file.DataFile.Seek(start + header.Size);
    }
    if (unicode.Present && unicode.Pictures.size() == FItems.size()) {
        MusicFileName = unicode.Music;
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            FItems[i]->FileName = std::move(unicode.Pictures[i].first);
            FItems[i]->Comment = std::move(unicode.Pictures[i].second);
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
        PlayMusic = false;
        MusicFileName.clear();
        AutoRewind = false;
        UseBlendings = true;
        return LoadOldFormat(fileName);
    } catch (const std::exception&) {
        SetRandomOrder(RandomOrder);
        ShowMessage(Quoted("Fehler beim Laden der Datei \"%1\".", fileName));
        return false;
    }
    return result;
}

bool TLumivex::LoadOldFormat(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) {
        MessageDlg(Quoted("Die Datei \"%1\" wurde nicht gefunden.", fileName), mtError, mbOK, 0);
        return false;
    }
    FileName = QFileInfo(fileName).absoluteFilePath();
    Clear();

    QFile file(fileName);
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : -1;
    bool complete = false;
    // Reads exactly count bytes or fails; the file bounds every length.
    const auto read = [&](void* buffer, qint64 count) {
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
        if (!readInt(length) || length < 0 || length > size - file.pos()) return false;
        QByteArray bytes(length, Qt::Uninitialized);
        if (!read(bytes.data(), length)) return false;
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
            if (readFlag(RandomOrder) && readFlag(ShowFilenameInNavigationBar) && readFlag(ShowNoDescription) &&
                readFlag(StartFullScreen) && readFlag(ShowNavigationBar) && readFlag(ShowCommentsBox) &&
                readInt(count)) {
                complete = true;
                if (count > 0) FItems.reserve(std::size_t(std::min<qint64>(count, (size - file.pos()) / MinEntrySize)));
                for (std::int32_t i = 0; complete && i < count; ++i) {
                    auto item = std::make_unique<TPicInfoObject>();
                    std::int32_t color = 0;
                    complete = readOldString(item->FileName) && readOldString(item->Comment) &&
                               readFlag(item->ShowImage) && readFlag(item->ZoomImage) &&
                               readFlag(item->KeepProportions) && readFlag(item->CenterImage) &&
                               readFlag(item->ShowComment) && readInt(color);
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
