/*
 * Keeps picture lines in a vector and answers the picture list's virtual methods from it. A test
 * fills it with chained Add calls and can read the public fields back afterwards. Delete moves the
 * later lines down by one, while RenumberEntries only logs the range it was given and leaves the
 * lines as they are.
 */
#pragma once
// A picture list as the main window would answer it, for the assistant's
// tests: lines with a record and a check symbol, the document and its path.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "core/Setup.h"
#include "publish/CDPictureList.h"

class TTestPictureList : public TCDPictureList {
public:
    struct Line {
        TPicInfoObject Record;
        bool Checked = true;
    };

    TTestPictureList& Add(const QString& fileName, bool checked = true) {
        Line line;
        line.Record.FileName = fileName;
        line.Record.ShowImage = checked;
        line.Checked = checked;
        Lines.push_back(line);
        return *this;
    }
    QStringList FileNames() const {
        QStringList names;
        for (const Line& line : Lines) names << line.Record.FileName;
        return names;
    }

    int Count() const override { return int(Lines.size()); }
    // The index goes unchecked and must lie in 0 to Count() - 1. The reference holds only until
    // Add or Delete changes Lines.
    const TPicInfoObject& Item(int index) const override { return Lines[std::size_t(index)].Record; }
    bool Checked(int index) const override { return Lines[std::size_t(index)].Checked; }
    void Delete(int index) override { Lines.erase(Lines.begin() + index); }
    void RenumberEntries(int first, int last) override { Renumbered.emplace_back(first, last); }
    QString ShowFileName() const override { return FileName; }
    const TLumivex& Show() const override { return Document; }

    std::vector<Line> Lines;
    QString FileName = QStringLiteral("Unbenannt.lvx");
    TLumivex Document;
    std::vector<std::pair<int, int>> Renumbered;
};
