/*
 * Edits the printer choice and page on a scratch QPrinter. The constructor copies the current
 * state into it, the combo box and the properties button work on it, and OKBtnClick passes index
 * and layout on to ApplySetup.
 */
#include "platform/print/PrinterSetup.h"

#include "platform/graphics/Graphics.h"
#include "platform/print/QtPrinter.h"
#include "platform/system/Application.h"

TPrinterSetupForm::TPrinterSetupForm(TQtPrinter& printer)
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FPrinter(printer), FScratch(QPrinter::HighResolution) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poOwnerFormCenter);
    SetDefaultButton(OKBtn);
    SetCancelButton(CancelBtn);

    PrinterCombo->addItems(FPrinter.Printers());
    PrinterCombo->setCurrentIndex(FPrinter.PrinterIndex());
    FPrinter.Configure(FScratch, FPrinter.PrinterIndex());
    // Configure sets up the list entry and its margins but takes no page from the live printer, so
    // size and orientation are copied after it.
    FScratch.setPageSize(FPrinter.QtPrinter().pageLayout().pageSize());
    FScratch.setPageOrientation(FPrinter.QtPrinter().pageLayout().orientation());

    // Connected after the combo box is filled, since filling it already emits currentIndexChanged.
    connect(PrinterCombo, &QComboBox::currentIndexChanged, this, Handler([this] { PrinterComboChange(); }));
    connect(PropertiesBtn, &QPushButton::clicked, this, Handler([this] { PropertiesBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, Handler([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, Handler([this] { CancelBtnClick(); }));
}

TPrinterSetupForm::~TPrinterSetupForm() = default;

void TPrinterSetupForm::PrinterComboChange() {
    // The page chosen so far stays where the other printer has it.
    const QPageLayout before = FScratch.pageLayout();
    FPrinter.Configure(FScratch, PrinterCombo->currentIndex());
    FScratch.setPageSize(before.pageSize());
    FScratch.setPageOrientation(before.orientation());
}

void TPrinterSetupForm::PropertiesBtnClick() { FPrinter.ExecutePageSetup(this, FScratch); }

void TPrinterSetupForm::OKBtnClick() {
    // If this throws, Handler shows the message and mrOk is not set.
    FPrinter.ApplySetup(PrinterCombo->currentIndex(), FScratch.pageLayout());
    SetModalResult(mrOk);
}

void TPrinterSetupForm::CancelBtnClick() { SetModalResult(mrCancel); }
