#pragma once
// What the CD, copy and delete assistant needs of the editor's picture list:
// its lines with their check symbols and records, the current document and
// its path. The main window answers it; tests and benchmarks use a list of
// their own.
#include <QString>

class TLumivex;
class TPicInfoObject;

// The selection modes of the assistant's actions.
enum TPictureMode { pmAll = 0, pmChecked = 1, pmUnchecked = 2 };

class TCDPictureList {
public:
    virtual ~TCDPictureList() = default;

    virtual int Count() const = 0;
    // The record of line index, 0..Count()-1.
    virtual const TPicInfoObject& Item(int index) const = 0;
    // The line's check symbol (green tick), not the record's flag.
    virtual bool Checked(int index) const = 0;
    // Removes line index together with its record; later lines move up.
    virtual void Delete(int index) = 0;
    // Writes number, text and symbol of lines first..last from their records.
    virtual void RenumberEntries(int first, int last) = 0;
    // The path of the current document ("Unbenannt.lvx", without folder,
    // while untitled): the reference for finding the pictures.
    virtual QString ShowFileName() const = 0;
    // The current document: its show settings and music.
    virtual const TLumivex& Show() const = 0;

    // Lines of the mode: all (0), checked (1), unchecked (2); 0 for others.
    virtual int CountPictures(int mode) const;
    bool Selected(int index, int mode) const;
};
