#pragma once
// The thumbnail settings of the web album: size, proportions, shadow and
// the thumbnails' JPEG compression, read from and written to the wizard's
// settings.
#include "platform/ui/Forms.h"
#include "publish/JPEGCompressionDlg.h"
#include "ui_ThumbNailSizeDlg.h"

#include <QStringList>

class QRadioButton;
class TMyHTMLPreset;

class TThumbNailSizeDlg : public TForm, public Ui::ThumbNailSizeDlg {
    Q_OBJECT
public:
    explicit TThumbNailSizeDlg(TMyHTMLPreset& preset);
    ~TThumbNailSizeDlg() override;

    TJPEGCompressionDlg JPEGCompressionDlg;

    // The size group: "60x60" ... "120x120", "Andere".
    QStringList Items() const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;

    void ThumbNailSizeGroupClick();
    void ThumbNailWidthEditChange();
    void ThumbNailHeightEditChange();
    void ShadowCheckClick();
    void SetupCompressionBtnClick();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;

private:
    TMyHTMLPreset& Preset;
    bool Updating = false;
    QList<QRadioButton*> FItems;
};
