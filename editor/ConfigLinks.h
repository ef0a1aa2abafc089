#pragma once
// Where the main window reaches the dialogs, assistants and components of
// other units: one call each. An entry whose unit is not in the program yet
// says so to the user; these are the only places to change when one comes.
class QString;
class TPicInfoObject;
class TPicture;
class TQxForm;

namespace ConfigLinks {
// The show-settings dialog over the window's document (form.FShow).
void ShowShowOptions(TQxForm& form);
// The program-settings dialog.
void ShowProgramOptions(TQxForm& form);
// The CD, copy and delete assistant; it reads the window's list.
void ShowCDAssistent(TQxForm& form);
// The web-album wizard; it reads the window's list.
void ShowHTMLAssistent(TQxForm& form);
// The wallpaper set-up dialog.
void ShowWallpaperSetup(TQxForm& form);
// Sets the desktop wallpaper from the record; true on success.
bool SetAsWallpaper(TQxForm& form, const TPicInfoObject& record);
// The print dialog for a loaded picture (the print component's Execute).
void PrintPicture(TQxForm& form, TPicture& picture);
// The tip of the day; force shows it also when tips at start are off.
void ShowTipOfTheDay(TQxForm& form, bool force);
}  // namespace ConfigLinks
