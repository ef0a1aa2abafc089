/*
 * Lets tests build a web album without the wizard's window and look at the result on disk. SetUp
 * points the preset at a folder inside a temporary directory; Jpeg, Bmp and Png write source
 * pictures next to that folder, and Add puts them on the list. Generator joins list, document
 * path, preset and view into a TWebAlbumGenerator, whose calls to the view end up in FakeView's
 * public fields. Album, Read, Files and HtmlProblems then work on the album folder, so they make
 * sense after a run.
 */
#pragma once
// The web-album tests' common ground: a view that records what the run
// shows, a temporary album folder, pictures written by the project's own
// writers, and the HTML check.
#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "TestSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "publish/HtmlAssistentRun.h"

// Readable texts in the test reports.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Both progress bars are null unless a test sets them, and the view does not delete them. Busy
// holds the latest state, BusyChanges the whole sequence.
class FakeView : public TWebAlbumView {
public:
    void SetBusy(bool busy) override {
        Busy = busy;
        BusyChanges.push_back(busy);
    }
    void SetFileName(const QString& fileName) override { FileNames << fileName; }
    void SetProgressText(const QString& text) override { Texts << text; }
    TProgressBar* WholeProgressBar() override { return Whole; }
    TProgressBar* FileProgressBar() override { return File; }
    void ProcessMessages() override {
        // Counted before the callback runs, so OnPump sees 1 on the first call and can act at a
        // chosen point of the run.
        ++Pumps;
        if (OnPump) OnPump();
    }
    bool ShowExitDialog(const QString& firstPageName) override {
        ExitDialogs << firstPageName;
        return Answer;
    }

    bool Busy = false;
    std::vector<bool> BusyChanges;
    QStringList FileNames, Texts, ExitDialogs;
    int Pumps = 0;
    std::function<void()> OnPump;
    bool Answer = true;
    TProgressBar* Whole = nullptr;
    TProgressBar* File = nullptr;
};

class WebAlbumFixture : public ::testing::Test {
protected:
    // The default main folder lies in the user's home, so it is replaced before a test can write
    // an album there.
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        preset.MainDir = dir.filePath("album");
        document = dir.filePath("show.lvx");
    }

    std::unique_ptr<TWebAlbumGenerator> Generator(TWebAlbumSettings settings = {}) {
        return std::make_unique<TWebAlbumGenerator>(lines, document, preset, settings, view);
    }

    // A smooth colour picture of w × h, written by the project's writers.
    static TBitmap Smooth(int w, int h) {
        TBitmap bmp;
        bmp.SetPixelFormat(pf24bit);
        bmp.SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
                // Multiplying before dividing keeps the integer steps fine. The values stay within
                // a byte: at w = 100 the last column gives 40 + 158 = 198.
                p[0] = std::uint8_t(40 + 160 * x / w);
                p[1] = std::uint8_t(200 - 150 * y / h);
                p[2] = std::uint8_t(90 + 60 * (x + y) / (w + h));
            }
        return bmp;
    }
    QString Jpeg(const QString& name, int w, int h) {
        TJPEGImage jpeg;
        jpeg.SetCompressionQuality(90);
        jpeg.Assign(Smooth(w, h));
        const QString path = dir.filePath(name);
        jpeg.SaveToFile(path);
        return path;
    }
    QString Bmp(const QString& name, int w, int h) {
        const QString path = dir.filePath(name);
        Smooth(w, h).SaveToFile(path);
        return path;
    }
    QString Png(const QString& name, int w, int h) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(Smooth(w, h).ToQImage().save(path, "PNG"));
        return path;
    }
    void Add(const QString& fileName, bool checked = true, const QString& comment = QString()) {
        TWebAlbumLine line;
        line.Checked = checked;
        line.Picture.FileName = fileName;
        line.Picture.Comment = comment;
        lines.push_back(line);
    }
    QString Album(const QString& relative) const { return dir.filePath("album/" + relative); }
    QByteArray Read(const QString& relative) const { return ReadFileBytes(Album(relative)); }
    QStringList Files(const QString& relative) const {
        // Plain files sorted by name, without subfolders; a folder that does not exist gives an
        // empty list.
        return QDir(Album(relative)).entryList(QDir::Files, QDir::Name);
    }

    // The HTML check of every page below the album folder: its report,
    // empty when all is well.
    QString HtmlProblems(int expectedPages) const {
        QProcess python;
        python.start("/usr/bin/python3", {QStringLiteral(LUMIVEX_FIXTURES "/../publish/check_html.py"), Album("")});
        if (!python.waitForFinished(30000)) {
            python.kill();
            return "html check timed out";
        }
        const QString out = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
        if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) return out;
        // A clean exit is not enough. The report must end with the expected number of pages, so an
        // album that lacks a page does not pass as being without problems.
        if (!out.endsWith(QStringLiteral("pages: %1\n").arg(expectedPages))) return out;
        return QString();
    }

    // Declared first and therefore destroyed last, after the members that may refer to files in
    // it.
    QTemporaryDir dir;
    TMyHTMLPreset preset;
    FakeView view;
    MessageRecorder messages;
    std::vector<TWebAlbumLine> lines;
    QString document;
};
