#pragma once
// Where the main window reaches the dialogs, assistants and components of
// other units: one call each. The long-lived dialogs are those made at start
// (TEditorWindows); they exist while the main window does.
class TPicInfoObject;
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
// Loads the record's picture and opens the print dialog for it.
void PrintPicture(TQxForm& form, const TPicInfoObject& record);
// The tip of the day; force shows it also when tips at start are off.
void ShowTipOfTheDay(TQxForm& form, bool force);
}  // namespace ConfigLinks
