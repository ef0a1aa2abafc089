/*
 * Lets the user set the thumbnails' size, shadow and compression. FormCreate builds one radio
 * button for each entry of ThumbNailSizes and a last one, "Andere", then loads the preset into the
 * controls. Choosing a listed size fills the two size boxes, while editing a box moves the choice
 * to "Andere"; Updating keeps the first from setting off the second. Size, proportions and shadow
 * go back to the preset only in OKBtnClick.
 */
#include "publish/ThumbNailSizeUnit.h"

#include <QRadioButton>

#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "publish/HtmlAssistentUnit.h"

TThumbNailSizeDlg::TThumbNailSizeDlg(TMyHTMLPreset& preset)
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), Preset(preset) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetBorderIcons(biHelp);
    SetDefaultButton(OKBtn);
    SetCancelButton(CancelBtn);
    // The ranges a preset may hold, so that a loaded value shows as it is.
    ThumbNailWidthEdit->setRange(1, MaxThumbSize);
    ThumbNailHeightEdit->setRange(1, MaxThumbSize);
    // The limit for the largest thumbnail; OKBtnClick lowers the value to what the chosen size
    // allows.
    ShadowWidthEdit->setRange(0, MaxThumbShadowWidth(MaxThumbSize, MaxThumbSize));

    // Connected after setRange, which can change a value and would then run these handlers before
    // FItems is filled.
    connect(ThumbNailWidthEdit, &QSpinBox::valueChanged, this, Handler([this] { ThumbNailWidthEditChange(); }));
    connect(ThumbNailHeightEdit, &QSpinBox::valueChanged, this, Handler([this] { ThumbNailHeightEditChange(); }));
    connect(ShadowWidthEdit, &QSpinBox::valueChanged, this, Handler([this] { ThumbNailHeightEditChange(); }));
    connect(ShadowCheck, &QCheckBox::toggled, this, Handler([this] { ShadowCheckClick(); }));
    connect(SetupCompressionBtn, &QPushButton::clicked, this, Handler([this] { SetupCompressionBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, Handler([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, Handler([this] { CancelBtnClick(); }));
}

TThumbNailSizeDlg::~TThumbNailSizeDlg() = default;

void TThumbNailSizeDlg::FormCreate() {
    QStringList items;
    for (const TThumbNailSize& size : ThumbNailSizes) items << QStringLiteral("%1x%2").arg(size.Width).arg(size.Height);
    items << QStringLiteral("Andere");
    // One row of items across the group.
    const int step = (ThumbNailSizeGroup->width() - 16) / int(items.size());
    // With a group 416 wide and five items, step is 80: the buttons start at 10, 90, 170, 250 and
    // 330, each 76 wide.
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], ThumbNailSizeGroup);
        item->setObjectName(QStringLiteral("ThumbNailSizeItem%1").arg(i));
        item->setGeometry(10 + i * step, 19, step - 4, 17);
        // Radio buttons under one parent exclude each other, so a choice toggles two of them; only
        // the one switched on counts.
        connect(item, &QRadioButton::toggled, this, Handler([this](bool on) {
                    if (on) ThumbNailSizeGroupClick();
                }));
        FItems << item;
    }
    setTabOrder(FItems.back(), ThumbNailWidthEdit);

    // From here a changed value selects "Andere", whose index lies past ThumbNailSizes, so nothing
    // is written back over the loaded numbers.
    Updating = false;
    ThumbNailWidthEdit->setValue(Preset.ThumbWidth);
    ThumbNailHeightEdit->setValue(Preset.ThumbHeight);
    KeepProportionsCheck->setChecked(Preset.ThumbKeepProportions);
    ShadowCheck->setChecked(Preset.ThumbShadow);
    // setChecked reports nothing when the state stays the same, so the shadow width is enabled or
    // disabled here in any case.
    ShadowCheckClick();
    ShadowWidthEdit->setValue(Preset.ThumbShadowWidth);
    // A spin box that already shows the value reports no change; the dialog
    // opens on "Andere" all the same.
    SetItemIndex(int(FItems.size()) - 1);
}

void TThumbNailSizeDlg::FormClose(TCloseAction& Action) { Action = caFree; }

QStringList TThumbNailSizeDlg::Items() const {
    QStringList items;
    for (const QRadioButton* item : FItems) items << item->text();
    return items;
}

// -1 when no item is checked, as before FormCreate.
int TThumbNailSizeDlg::ItemIndex() const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i]->isChecked()) return i;
    return -1;
}

void TThumbNailSizeDlg::SetItemIndex(int index) {
    if (index >= 0 && index < FItems.size()) FItems[index]->setChecked(true);
}

QRadioButton* TThumbNailSizeDlg::Item(int index) const {
    return index >= 0 && index < FItems.size() ? FItems[index] : nullptr;
}

void TThumbNailSizeDlg::ThumbNailSizeGroupClick() {
    const int index = ItemIndex();
    if (index < 0 || index >= int(ThumbNailSizes.size())) return;  // "Andere"
    // setValue runs the change handlers before it returns; without the flag the choice just made
    // would jump to "Andere".
    Updating = true;
    ThumbNailWidthEdit->setValue(ThumbNailSizes[std::size_t(index)].Width);
    ThumbNailHeightEdit->setValue(ThumbNailSizes[std::size_t(index)].Height);
    Updating = false;
}

void TThumbNailSizeDlg::ThumbNailWidthEditChange() {
    if (!Updating) SetItemIndex(int(FItems.size()) - 1);
}

// Also runs for the shadow width, so changing that selects "Andere" too.
void TThumbNailSizeDlg::ThumbNailHeightEditChange() {
    if (!Updating) SetItemIndex(int(FItems.size()) - 1);
}

void TThumbNailSizeDlg::ShadowCheckClick() {
    ShadowWidthEdit->setEnabled(ShadowCheck->isChecked());
    ShadowWidthLabel->setEnabled(ShadowCheck->isChecked());
}

void TThumbNailSizeDlg::SetupCompressionBtnClick() {
    JPEGCompressionDlg.Compression = Preset.ThumbCompression;
    // Stored at once: Cancel of this dialog keeps it.
    if (JPEGCompressionDlg.Execute()) Preset.ThumbCompression = JPEGCompressionDlg.Compression;
}

void TThumbNailSizeDlg::OKBtnClick() {
    // Width and height are stored first because the shadow limit below is computed from them: with
    // a limit of 30, an entered 50 is stored as 30. The width is kept even when the shadow is off.
    Preset.ThumbWidth = ThumbNailWidthEdit->Value();
    Preset.ThumbHeight = ThumbNailHeightEdit->Value();
    Preset.ThumbKeepProportions = KeepProportionsCheck->isChecked();
    Preset.ThumbShadow = ShadowCheck->isChecked();
    // As a preset is loaded: the shadow leaves a pixel of the picture.
    Preset.ThumbShadowWidth =
        std::min(ShadowWidthEdit->Value(), MaxThumbShadowWidth(Preset.ThumbWidth, Preset.ThumbHeight));
    SetModalResult(mrOk);
}

void TThumbNailSizeDlg::CancelBtnClick() { SetModalResult(mrCancel); }
