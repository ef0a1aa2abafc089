#pragma once
// The form of the JPEG compression dialog: the compression on a track bar
// (the position is 100 - quality), progressive encoding, and a preview of
// the picture before and after with the size saving.
#include "platform/ui/Forms.h"
#include "ui_JPEGCompressPrefsForm.h"

#include <memory>

class TBitmap;
class TJPEGImage;

class TJPEGCompressPrefsForm : public TForm, public Ui::JPEGCompressPrefsForm {
    Q_OBJECT
public:
    TJPEGCompressPrefsForm();
    ~TJPEGCompressPrefsForm() override;

    void SetImage(TJPEGImage& jpeg);
    void SetPreviewVisible(bool visible);
    void UpdatePreview();

    void TrackBarChange();
    void ProgressiveCheckClick();
    void PreviewCheckClick();
    void PreviewBtnClick();

    const TJPEGImage& PreviewPicture() const { return *PreviewJPEG; }
    bool PreviewVisible() const { return PreviewShown; }

    // "45,67 % kleiner": how much smaller the JPEG file (J bytes) is than
    // the bitmap file (B bytes), in percent of B with two decimals.
    static QString SavingText(qint64 bitmapBytes, qint64 jpegBytes);

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;

private:
    TJPEGImage* TargetJPEG = nullptr;
    std::unique_ptr<TJPEGImage> PreviewJPEG;
    bool PreviewShown = false;
    bool PreviewRequested = false;
    bool Updating = false;
};

// The picture shown when the caller gave none: a colour wheel of triangles
// in the size of the form's OrgImage with "Testbild" outlined on it.
void DrawTestPicture(TJPEGCompressPrefsForm& form, TJPEGImage& jpeg);
