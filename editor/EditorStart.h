#pragma once
// The editor's ways of running besides its main window: present a document
// at once (-s) or set the wallpaper from one and end (-b). Both answer the
// program's exit code: 1 when the document is missing or cannot be read,
// or no wallpaper was set, else 0.
#include <QString>

// Presents the document in the presentation window as the main window,
// with the program settings' built-in defaults; a missing file is named in
// an error message.
int RunShow(const QString& FileName);
// ChangeWallpaperFromShow, without a window.
int RunWallpaperChange(const QString& FileName);
// From the parameters: -s before -b before the editor's own windows.
int RunEditor();
