// The compression record applied to the encoder, read back from the JPEG
// markers, and the compression dialog answered through its own widgets.
#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "pictures/BitmapTools.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "publish/JPEGCompressionDlg.h"
#include "publish/JPEGCompressionDlgForm.h"

namespace {

// Draws a picture with enough detail for the quality to show in the encoded bytes: blue grows to
// the right, green downwards, and red is x XOR y. The 24-bit format has to be set because the loop
// steps 3 bytes per pixel, in the order blue, green, red.
TBitmap Gradient(int w, int h) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(x * 255 / w);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x ^ y) & 0xFF);
        }
    return bmp;
}

// The picture is the same for each call, so a difference between two results comes from the
// compression. The record is applied before Data asks for the stream.
QByteArray Encoded(const TJPEGCompression& c) {
    TJPEGImage jpeg;
    jpeg.Assign(Gradient(64, 48));
    SetCompression(jpeg, c);
    return jpeg.Data();
}

// The markers of a JPEG stream up to the first scan: the frame marker and
// every quantisation value.
struct Markers {
    int frame = 0;  // 0xC0 baseline, 0xC2 progressive
    std::vector<int> quantisation;
};

// Walks from segment to segment. A segment's length counts its own two bytes but not the two of
// the marker, so the next one starts at i + 2 + length. The walk ends at 0xDA, because the
// compressed data behind it is not divided by such lengths.
Markers ReadMarkers(const QByteArray& data) {
    Markers m;
    int i = 2;  // after SOI
    while (i + 4 <= data.size() && quint8(data[i]) == 0xFF) {
        const int marker = quint8(data[i + 1]);
        const int length = quint8(data[i + 2]) << 8 | quint8(data[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) m.frame = marker;
        if (marker == 0xDB) {
            // One 0xDB segment may hold several tables, each a byte followed by 64 values. The
            // high half of that byte tells whether a value takes one or two bytes. Two 8-bit
            // tables give a length of 2 + 2 * 65 = 132.
            for (int at = i + 4; at < i + 2 + length;) {
                const bool sixteen = (quint8(data[at]) >> 4) != 0;
                ++at;
                for (int k = 0; k < 64; ++k, at += sixteen ? 2 : 1)
                    m.quantisation.push_back(sixteen ? (quint8(data[at]) << 8 | quint8(data[at + 1]))
                                                     : quint8(data[at]));
            }
        }
        if (marker == 0xDA) break;
        i += 2 + length;
    }
    return m;
}

// Runs Execute; `act` gets the form once it is up and should end it. A
// form that is still open after five seconds is closed with Cancel.
bool ExecuteWith(TJPEGCompressionDlg& dlg, const std::function<void(TJPEGCompressPrefsForm&)>& act,
                 bool* seen = nullptr) {
    // Has to be queued before Execute, which blocks in the dialog's own event loop; the timer
    // fires inside that loop, when the form is the active modal widget.
    QTimer::singleShot(0, [act, seen] {
        auto* form = qobject_cast<TJPEGCompressPrefsForm*>(QApplication::activeModalWidget());
        if (seen) *seen = form != nullptr;
        if (form) act(*form);
    });
    // A local timer, so it is gone once Execute has returned and cannot cancel a later dialog.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* form = qobject_cast<TJPEGCompressPrefsForm*>(QApplication::activeModalWidget()))
            form->CancelBtn->click();
    });
    guard.start(5000);
    return dlg.Execute();
}

}  // namespace

TEST(JPEGCompression, TheRecordReachesTheEncoder) {
    // The record holds the progressive flag, then the quality. Quality 100 makes each quantisation
    // value 1, and 128 values are two tables of 64.
    const Markers best = ReadMarkers(Encoded({0, 100}));
    EXPECT_EQ(best.frame, 0xC0);
    ASSERT_EQ(best.quantisation.size(), 128u);  // luma and chroma
    for (int q : best.quantisation) EXPECT_EQ(q, 1);

    EXPECT_EQ(ReadMarkers(Encoded({1, 40})).frame, 0xC2);
    // Quality 0 encodes like 1, but 2 gives other bytes, so the equality comes from the lower
    // limit and not from an ignored quality.
    EXPECT_EQ(Encoded({1, 0}), Encoded({1, 1}));
    EXPECT_NE(Encoded({1, 1}), Encoded({1, 2}));
}

TEST(JPEGCompressionDialog, OpensWithTheRecordAndOKKeepsIt) {
    TJPEGCompressionDlg dlg;
    dlg.Compression = {1, 40};
    bool seen = false;
    EXPECT_TRUE(ExecuteWith(
        dlg,
        [](TJPEGCompressPrefsForm& f) {
            // The track bar shows compression, the reverse of quality: 100 - 40 = 60. OK has to
            // turn it back, or the record would not come out as {1, 40}.
            EXPECT_EQ(f.TrackBar->value(), 60);
            EXPECT_EQ(f.PercentLabel->text(), "60%");
            EXPECT_TRUE(f.ProgressiveCheck->isChecked());
            EXPECT_EQ(f.width(), 337);
            EXPECT_EQ(f.height(), 356);
            EXPECT_TRUE(f.PreviewBtn->isEnabled());  // automatic preview is off
            QTest::keyClick(&f, Qt::Key_Escape);     // no cancel button: nothing happens
            EXPECT_TRUE(f.isVisible());
            QTest::keyClick(f.TrackBar, Qt::Key_Return);
        },
        &seen));
    EXPECT_TRUE(seen);
    EXPECT_EQ(dlg.Compression, (TJPEGCompression{1, 40}));
    // No picture was given, so the dialog has one of its own, and it carries the chosen quality.
    ASSERT_TRUE(dlg.OwnsJPEG());
    EXPECT_EQ(dlg.JPEG()->CompressionQuality(), 40);
}

TEST(JPEGCompressionDialog, ChoicesReachTheRecordOnlyOnOK) {
    struct Case {
        const char* name;
        bool autoSet;
        bool ok;
        TJPEGCompression expected;
        int jpegQuality;  // of the picture afterwards
    };
    // The track bar at 100 means quality 0. OK writes {0, 0} to the record, and to the picture
    // just with AutoSetCompression; otherwise the picture stays at 55. Cancel leaves both at the
    // values set before.
    for (const Case& c : {Case{"OK", true, true, {0, 0}, 0}, Case{"OK, record only", false, true, {0, 0}, 55},
                          Case{"Cancel", true, false, {1, 55}, 55}}) {
        SCOPED_TRACE(c.name);
        TJPEGImage own;
        own.Assign(Gradient(40, 30));
        own.SetCompressionQuality(55);
        own.SetProgressiveEncoding(true);
        TJPEGCompressionDlg dlg;
        dlg.SetJPEG(&own);  // takes its values
        dlg.AutoSetCompression = c.autoSet;
        EXPECT_EQ(dlg.Compression, (TJPEGCompression{1, 55}));
        const bool ok = c.ok;
        EXPECT_EQ(ExecuteWith(dlg,
                              [ok](TJPEGCompressPrefsForm& f) {
                                  f.TrackBar->setValue(100);
                                  f.ProgressiveCheck->setChecked(false);
                                  (ok ? f.OKBtn : f.CancelBtn)->click();
                              }),
                  c.ok);
        EXPECT_EQ(dlg.Compression, c.expected);
        EXPECT_EQ(own.CompressionQuality(), c.jpegQuality);
        EXPECT_EQ(own.ProgressiveEncoding(), !(c.ok && c.autoSet));
        // The picture belongs to the test; a dialog that took it over would destroy a local
        // object.
        EXPECT_FALSE(dlg.OwnsJPEG());
    }
}

TEST(JPEGCompressionDialog, PreviewOnRequestAutomaticallyOrNotAtAll) {
    TJPEGCompressionDlg dlg;
    dlg.Compression = {0, 90};
    EXPECT_TRUE(ExecuteWith(dlg, [](TJPEGCompressPrefsForm& f) {
        EXPECT_TRUE(f.KBLabel->text().isEmpty());
        f.TrackBar->setValue(50);
        EXPECT_TRUE(f.KBLabel->text().isEmpty());  // automatic preview off: nothing computed
        EXPECT_EQ(f.JPEGImage->Picture().Graphic(), nullptr);
        f.PreviewBtn->click();
        const QString first = f.KBLabel->text();
        EXPECT_TRUE(first.endsWith(" % kleiner")) << first.toStdString();
        ASSERT_NE(f.JPEGImage->Picture().Graphic(), nullptr);
        EXPECT_EQ(f.PreviewPicture().CompressionQuality(), 50);
        f.PreviewCheck->setChecked(true);
        EXPECT_FALSE(f.PreviewBtn->isEnabled());
        f.TrackBar->setValue(95);  // computed at once now
        EXPECT_NE(f.KBLabel->text(), first);
        f.OKBtn->click();
    }));
    EXPECT_EQ(dlg.Compression, (TJPEGCompression{0, 5}));

    // Without the preview area nothing is computed, even with the automatic preview ticked. The
    // record is still set: 100 - 20 = 80.
    dlg.Preview = false;
    EXPECT_TRUE(ExecuteWith(dlg, [](TJPEGCompressPrefsForm& f) {
        EXPECT_EQ(f.height(), 162);
        EXPECT_FALSE(f.PreviewPanel->isVisible());
        // bottom() of a QRect is the last row inside it, hence the + 1: the buttons end exactly at
        // the lower edge of the shortened form.
        EXPECT_EQ(f.ButtonPanel->geometry().bottom() + 1, 162);
        f.PreviewCheck->setChecked(true);
        f.TrackBar->setValue(20);
        EXPECT_TRUE(f.KBLabel->text().isEmpty());
        f.OKBtn->click();
    }));
    EXPECT_EQ(dlg.Compression, (TJPEGCompression{0, 80}));
}

TEST(JPEGCompressionDialog, SavingIsMeasuredAgainstThe24BitBitmapFile) {
    auto form = MakeForm<TJPEGCompressPrefsForm>();
    TJPEGImage jpeg;
    DrawTestPicture(*form, jpeg);
    form->SetImage(jpeg);
    form->PreviewBtnClick();
    auto* original = dynamic_cast<TBitmap*>(form->OrgImage->Picture().Graphic());
    ASSERT_NE(original, nullptr);
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    original->SaveToStream(bmp);
    // 54 bytes of headers and 109 rows: 93 pixels take 279 bytes, padded to 280, so 54 + 109 * 280
    // = 30574.
    EXPECT_EQ(bmp.size(), 30574);
    TJPEGImage& preview = const_cast<TJPEGImage&>(form->PreviewPicture());
    EXPECT_EQ(form->KBLabel->text(), TJPEGCompressPrefsForm::SavingText(30574, preview.Data().size()));

    // The saving is 100 * (b - j) / b, with two decimals and a decimal comma: 3 and 1 give 66,67.
    // A JPEG larger than the bitmap gives a negative value and not 0.
    const struct {
        qint64 b, j;
        const char* text;
    } cases[] = {{30574, 3057, "90,00 % kleiner"},
                 {1000, 1000, "0,00 % kleiner"},
                 {3, 1, "66,67 % kleiner"},
                 {100, 150, "-50,00 % kleiner"}};
    for (const auto& c : cases) EXPECT_EQ(TJPEGCompressPrefsForm::SavingText(c.b, c.j), c.text);
}

TEST(JPEGCompressionDialog, TestPictureIsAColourWheelWithItsText) {
    auto form = MakeForm<TJPEGCompressPrefsForm>();
    TJPEGImage jpeg;
    DrawTestPicture(*form, jpeg);
    TBitmap bmp(jpeg.Bitmap());
    bmp.SetPixelFormat(pf24bit);
    ASSERT_EQ(bmp.Width(), 93);
    ASSERT_EQ(bmp.Height(), 109);
    // The first triangle, (0, 0) to (6, 0) and the centre, has the hue 90 + 5.
    const TColor first = HSVToColor({95, 255, 255});
    // Pixel (3, 1), just below the middle of the triangle's upper edge.
    const std::uint8_t* p = bmp.ScanLine(1) + 3 * 3;
    EXPECT_EQ(p[2], GetRValue(first));
    EXPECT_EQ(p[1], GetGValue(first));
    EXPECT_EQ(p[0], GetBValue(first));
    // White letters in the middle, outlined in black.
    int white = 0, black = 0;
    // A fully saturated colour such as the first triangle's has one channel at 255 and one at 0,
    // so it counts as neither white nor black.
    for (int y = 40; y < 70; ++y)
        for (int x = 0; x < 93; ++x) {
            const std::uint8_t* q = bmp.ScanLine(y) + 3 * x;
            white += q[0] > 240 && q[1] > 240 && q[2] > 240;
            black += q[0] < 15 && q[1] < 15 && q[2] < 15;
        }
    EXPECT_GT(white, 30);
    EXPECT_GT(black, 30);
}
