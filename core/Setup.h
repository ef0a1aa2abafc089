#pragma once
// The program settings, the player settings file, the picture record and the
// slide-show document with its file format.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Colors.h"

class c_qyfile;
class TRegistry;

// --- Program settings -------------------------------------------------------
// Process-wide values, named after their values in the settings store.
extern bool ShowPreview;
extern bool KeepPreviewProportions;
extern bool SmoothScale;
extern bool ConfirmExit;
extern bool DoublePicsCheck;
extern bool AnimateLogo;
extern bool HideMouseCursor;
extern int LogoPause;  // milliseconds
extern bool BackgroundLumivexPrefs;
extern bool BackgroundSaveChange;
extern bool DragFilenames;
extern bool ShowErrorInShow;
extern bool DragManyPicsUseFilenames;
extern bool ConvertDescriptionsTags;
extern bool SpeedUpJPEGPreview;
extern bool HTMLAddCopyright;
extern int StdPause;  // milliseconds
extern bool StdRandomOrder;
extern bool StdShowFilenameInNavigationBar;
extern bool StdShowNoDescription;
extern bool StdStartFullScreen;
extern bool StdShowNavigationBar;
extern bool StdShowCommentsBox;
// Not in the settings store; the editor writes it to the player settings
// file as it stands.
extern bool ChooseNewLumivexAfterExit;

// Defaults of every new picture record.
constexpr bool DefaultShowImage = true;
constexpr bool DefaultZoomImage = true;
constexpr bool DefaultKeepProportions = true;
constexpr bool DefaultCenterImage = true;
constexpr bool DefaultShowComment = true;
constexpr TColor DefaultBgColor = 0;

// The key of the program settings (also holds the tip-of-the-day values).
extern const QString SettingsKey;
extern const QString PlayerSettingsFile;  // "LumivexPlayer.ini"
extern const QString PlayerSection;       // "Player"

// Reads the 23 values one by one; a missing value or one of another type
// leaves its setting as it is. Creates the key when it is missing.
void LoadSettings();
// Writes the 23 values; a failed write is skipped. False when the store
// could not be written.
bool SaveSettings();
// The same into a key the caller has open and closes: one write of the store.
void SaveSettings(TRegistry& reg);
// Back to the built-in defaults (start of the program, tests).
void ResetSettings();

// Writes the five player keys in order; stops at the first failure, without
// a message. True when all five were written.
bool SavePlayerSettings(const QString& fileName);
// Reads the five player keys; each setting's current value is its default.
void LoadPlayerSettings(const QString& fileName);

// Where the editor writes the player settings file: the program folder when
// it can be written there and is no installed one (PREFIX/lib/lumivex),
// otherwise the settings store's folder.
QString PlayerSettingsPathForWriting();
// The one file the player reads: the program folder's when it exists (a CD
// or portable kit keeps its own) and is no installed one, otherwise the
// settings store's.
QString PlayerSettingsPathForReading();

// --- Picture record ----------------------------------------------------------

class TPicInfoObject {
public:
    QString FileName;  // as stored in the document, resolved at each use
    QString Comment;
    bool ShowImage = DefaultShowImage;
    bool ZoomImage = DefaultZoomImage;
    bool KeepProportions = DefaultKeepProportions;
    bool CenterImage = DefaultCenterImage;
    bool ShowComment = DefaultShowComment;
    TColor BgColor = DefaultBgColor;

    void Assign(const TPicInfoObject& source) { *this = source; }
};

// --- Slide-show document -------------------------------------------------------

constexpr std::uint32_t LumivexFileType = 0x501;
constexpr std::uint32_t LumivexFileVersion = 0x00000100;
constexpr std::int32_t SettingsChunkId = 0x100;
constexpr std::int32_t PicturesChunkId = 0x101;
// The UTF-8 form of every string, written when one did not fit Windows-1252.
// Older readers skip it as an unknown chunk.
constexpr std::int32_t UnicodeChunkId = 0x102;

class TLumivex {
public:
    TLumivex();
    ~TLumivex();
    TLumivex(const TLumivex&) = delete;
    TLumivex& operator=(const TLumivex&) = delete;

    int Count() const { return int(FItems.size()); }
    // Frees every record; the show settings and FileName stay.
    void Clear();
    // Hands the records over to the caller and leaves the document empty, as
    // Clear does: a reader that keeps them need not copy and free each one.
    std::vector<std::unique_ptr<TPicInfoObject>> TakeItems();
    TPicInfoObject* GetItem(int index) const;  // nullptr outside 0..Count-1
    // Grows the list to index+1 with default records when needed (and then
    // rebuilds the play order), then copies item into the record at index.
    // A negative index does nothing.
    void SetItem(int index, const TPicInfoObject& item);
    int Add(const TPicInfoObject& item);
    // Between these, growing the list does not rebuild the play order;
    // EndUpdate rebuilds it once (adding many pictures stays linear).
    void BeginUpdate();
    void EndUpdate();

    int GetOrder(int index) const;  // -1 outside 0..Count-1
    void SetOrder(int index, int value);
    const std::vector<int>& Order() const { return FOrder; }
    // Sets RandomOrder and makes a new play order: shuffled or 0..Count-1.
    void SetRandomOrder(bool random);
    void Shuffle();
    TPicInfoObject* CurrentPicture() const;
    bool NextPicture();  // false when the order wrapped to the start
    bool PrevPicture();  // false when it wrapped to the end

    using TCompare = std::function<int(const TPicInfoObject&, const TPicInfoObject&)>;
    // Ascending by the comparison; records it deems equal keep their order.
    // Order and Position are not touched.
    void Sort(const TCompare& compare);
    static int CompareNameUp(const TPicInfoObject& a, const TPicInfoObject& b);
    static int CompareNameDown(const TPicInfoObject& a, const TPicInfoObject& b);
    static int CompareExtUp(const TPicInfoObject& a, const TPicInfoObject& b);
    static int CompareExtDown(const TPicInfoObject& a, const TPicInfoObject& b);

    // Writes the document; FileName is not changed. A file that cannot be
    // created raises EQyFileError (-7); later failures are shown and answer
    // false, leaving the previous file as it was.
    bool SaveToFile(const QString& fileName);
    // Reads a document, or one of the older format; shows its own messages.
    bool LoadFromFile(const QString& fileName);
    bool LoadOldFormat(const QString& fileName);

    bool RandomOrder = false;
    int Position = -1;
    int Pause = 5000;
    bool ShowFilenameInNavigationBar = true;
    bool ShowNoDescription = false;
    bool StartFullScreen = true;
    bool ShowNavigationBar = true;
    bool ShowCommentsBox = false;
    bool PlayMusic = false;
    QString MusicFileName;
    bool AutoRewind = true;
    bool UseBlendings = true;
    QString FileName;

private:
    void Grown();
    bool ReadChunks(c_qyfile& file, const QString& fileName);
    void ReadSettingsChunk(c_qyfile& file);
    void ReadPicturesChunk(c_qyfile& file);
    bool WriteSettingsChunk(c_qyfile& file);
    bool WritePicturesChunk(c_qyfile& file);
    void WriteUnicodeChunk(c_qyfile& file);
    std::vector<int> FOrder;
    std::vector<std::unique_ptr<TPicInfoObject>> FItems;
    int FUpdating = 0;
};
