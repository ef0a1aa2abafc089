// The program settings in the settings store and the player settings file.
#include "core/Setup.h"

#include <QDir>
#include <QFileInfo>

#include <variant>

#include "core/Tools.h"
#include "platform/system/Application.h"
#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"

// --- Program settings -------------------------------------------------------

// In the settings unit, which every program and tool links without widgets.
const char* const PictureExtensions[9] = {"BMP", "JPG", "JPEG", "PNG", "PCX", "TGA", "WMF", "EMF", "ICO"};

// These initial values repeat the defaults in the Settings table below, so the program behaves the
// same before LoadSettings as after ResetSettings. Whoever changes one has to change the other.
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

// One row ties a stored name to its variable and its default. The pointer type in Value decides
// how the row is read, written and reset, and Default has to hold the matching type: an int*
// beside a bool default would make std::get in ResetSettings throw std::bad_variant_access.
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

// Every value is read as an integer, flags too: a stored 0 turns a flag off, while 1 or 2 turns it
// on. Numbers such as LogoPause are taken over as they are stored.
void LoadSettings() {
    TRegistry reg;
    reg.OpenKey(SettingsKey, true);  // a failure leaves every setting as it is
    for (const Setting& s : Settings) {
        const auto value = reg.ReadInteger(QString::fromLatin1(s.Name));
        // A missing value keeps what the variable holds now, so a setting added to the table later
        // simply starts from its current value.
        if (!value) continue;
        if (bool* const* b = std::get_if<bool*>(&s.Value))
            **b = *value != 0;
        else
            *std::get<int*>(s.Value) = *value;
    }
    reg.CloseKey();
}

// Walks the same table as LoadSettings and ResetSettings, so a new row is loaded, saved and reset
// without further code. The caller must have opened the key for writing.
void SaveSettings(TRegistry& reg) {
    for (const Setting& s : Settings) {
        const QString name = QString::fromLatin1(s.Name);
        if (bool* const* b = std::get_if<bool*>(&s.Value))
            reg.WriteBool(name, **b);
        else
            reg.WriteInteger(name, *std::get<int*>(s.Value));
    }
}

bool SaveSettings() {
    TRegistry reg;
    if (!reg.OpenKey(SettingsKey, true)) return false;
    SaveSettings(reg);
    return reg.CloseKey();
}

void ResetSettings() {
    for (const Setting& s : Settings) {
        if (bool* const* b = std::get_if<bool*>(&s.Value))
            **b = std::get<bool>(s.Default);
        else
            *std::get<int*>(s.Value) = std::get<int>(s.Default);
    }
    // Has no row in the table, so the loop above does not reach it.
    ChooseNewLumivexAfterExit = false;
}

// Takes the values from the global variables at the time of the call. The key names are spelled
// out again in LoadPlayerSettings and have to match there: a name changed on one side only would
// go unread, and the setting would silently keep its old value.
bool SavePlayerSettings(const QString& fileName) {
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // One replacement of the file: a reader never sees some keys new and
    // others old.
    return TIniFile(fileName).WriteStrings(
        PlayerSection, {
                           {QStringLiteral("SmoothScale"), flag(SmoothScale)},
                           {QStringLiteral("HideMouseCursor"), flag(HideMouseCursor)},
                           {QStringLiteral("ShowErrorInShow"), flag(ShowErrorInShow)},
                           {QStringLiteral("LogoPause"), QString::number(LogoPause)},
                           {QStringLiteral("ChooseNewLumivexAfterExit"), flag(ChooseNewLumivexAfterExit)},
                       });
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

namespace {

// An installed program folder (PREFIX/lib/lumivex) belongs to the system,
// even when root can write it: settings live per user then.
bool InstalledProgramFolder() {
    // The canonical path has links resolved and no trailing slash, so a link to /usr/lib/lumivex
    // counts as installed as well. For a folder that does not exist it is empty, and the answer is
    // false.
    const QString dir = QFileInfo(Application::ProgramDir()).canonicalFilePath();
    return dir.endsWith(QLatin1String("/lib/lumivex"));
}

}  // namespace

QString PlayerSettingsPathForWriting() {
    const QString own = Application::ProgramDir() + PlayerSettingsFile;
    const QFileInfo ownFile(own);
    // Access to the folder is needed to create the file, and an existing file must be writable
    // itself; if it is absent, the folder alone decides.
    if (!InstalledProgramFolder() && QFileInfo(Application::ProgramDir()).isWritable() &&
        (!ownFile.exists() || ownFile.isWritable()))
        return own;
    QDir().mkpath(SettingsStore::Folder());
    return SettingsStore::Folder() + PlayerSettingsFile;
}

QString PlayerSettingsPathForReading() {
    const QString own = Application::ProgramDir() + PlayerSettingsFile;
    // Unlike the choice for writing, this asks only whether the file exists, so one on a read-only
    // medium is still used. isFile turns down a folder of that name.
    if (!InstalledProgramFolder() && QFileInfo(own).isFile()) return own;
    return SettingsStore::Folder() + PlayerSettingsFile;
}
