#pragma once
// The print component of the editor's main window: it holds the picture to
// print and opens the print dialog for it.
#include <QString>

#include "platform/graphics/Graphics.h"

class QWidget;

class TTamoPrinter {
public:
    TTamoPrinter();
    ~TTamoPrinter();
    TTamoPrinter(const TTamoPrinter&) = delete;
    TTamoPrinter& operator=(const TTamoPrinter&) = delete;

    // The picture to print. SetPicture borrows the caller's picture, which
    // must outlive the use; null gives the component its own empty one
    // again. A borrowed picture is never freed here.
    TPicture* Picture() const { return FPicture; }
    void SetPicture(TPicture* picture) { FPicture = picture ? picture : &FOwn; }

    // Opens the print dialog for the picture, over owner. False, after a
    // message, when there is no printer; otherwise true once the dialog has
    // closed. Errors reading the printer leave it.
    bool Execute(QWidget* owner = nullptr);

private:
    TPicture FOwn;
    TPicture* FPicture = &FOwn;
};

// The main window's "Bild drucken...": loads the picture file named in a
// document (storedName, as LoadPicture locates it from referenceFile) and
// opens the print dialog for it. A picture that cannot be loaded and lack
// of memory are reported here; other errors go on to the caller's default
// error message. The printer holds the picture only during the call.
void PrintPictureFile(TTamoPrinter& printer, const QString& storedName, const QString& referenceFile, QWidget* owner);
