#include "platform/ui/Dialogs.h"

#include "platform/ui/Help.h"
#include "platform/ui/MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* name;
    const char* caption;
    int result;  // mrNone: the button does not close the box
};

// In the order the boxes show them.
constexpr std::array<ButtonInfo, 11> Buttons{{
    {mbYes, "Yes", "&Ja", mrYes},
    {mbNo, "No", "&Nein", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "Abbrechen", mrCancel},
    {mbAbort, "Abort", "&Abbrechen", mrAbort},
    {mbRetry, "Retry", "&Wiederholen", mrRetry},
    {mbIgnore, "Ignore", "&Ignorieren", mrIgnore},
    {mbAll, "All", "&Alle", mrAll},
    {mbNoToAll, "NoToAll", "N&ein für alle", mrNoToAll},
    {mbYesToAll, "YesToAll", "Ja für a&lle", mrYesToAll},
    {mbHelp, "Help", "&Hilfe", mrNone},
}};

MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}

QString KindCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning: return QStringLiteral("Warnung");
    case mtError: return QStringLiteral("Fehler");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Bestätigen");
    case mtCustom: break;
    }
    return Application::Title();
}

// '\r' (or "\r\n") is a line break in the texts of the system.
QString DisplayText(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QWidget* BoxParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return Application::MainForm();
}

// The class library's choice: OK, else Yes, else Retry is the default button;
// Escape answers Cancel, else No, else OK, and nothing when none is there.
TMsgDlgBtn DefaultButton(TMsgDlgButtons buttons) {
    if (buttons & mbOK) return mbOK;
    if (buttons & mbYes) return mbYes;
    return mbRetry;
}

int EscapeResult(TMsgDlgButtons buttons) {
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbOK) return mrOk;
    return mrNone;
}

class TMessageForm : public QDialog {
public:
    TMessageForm(QWidget* parent, const MessageBoxRecord& r) : QDialog(parent), FHelpContext(r.helpContext) {
        setObjectName(QStringLiteral("MessageForm"));
        setWindowTitle(r.caption);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);

        auto* top = new QHBoxLayout;
        top->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) * 2);
        if (const QStyle::StandardPixmap icon = IconFor(r.kind == MessageBoxRecord::Error ? mtError : r.type);
            icon != QStyle::SP_CustomBase) {
            const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            auto* iconLabel = new QLabel;
            iconLabel->setObjectName(QStringLiteral("Image"));
            iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
            iconLabel->setAlignment(Qt::AlignTop);
            top->addWidget(iconLabel, 0, Qt::AlignTop);
        }

        // Outside text (file names, error texts) must never be read as markup.
        auto* message = new QLabel;
        message->setObjectName(QStringLiteral("Message"));
        message->setTextFormat(Qt::PlainText);
        message->setText(DisplayText(r.text));
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // As wide as the text needs, wrapped at half the screen.
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const int maxWidth = screen ? std::max(200, screen->availableGeometry().width() / 2) : 640;
        const QRect need =
            QFontMetrics(message->font())
                .boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap | Qt::TextExpandTabs, message->text());
        message->setMinimumWidth(std::min(maxWidth, need.width() + 2));
        top->addWidget(message, 1);

        auto* row = new QHBoxLayout;
        row->addStretch(1);
        TMsgDlgButtons buttons = r.buttons;
        if (!(buttons & ~TMsgDlgButtons(mbHelp))) buttons |= mbOK;  // a box nobody can close would hang the program
        FEscapeResult = EscapeResult(buttons);
        const TMsgDlgBtn defaultButton = DefaultButton(buttons);
        std::vector<QPushButton*> made;
        for (const ButtonInfo& info : Buttons) {
            if (!(buttons & info.button)) continue;
            auto* b = new QPushButton(QString::fromUtf8(info.caption));
            b->setObjectName(QString::fromLatin1(info.name));
            if (info.button == mbHelp) {
                const int context = r.helpContext;
                connect(b, &QPushButton::clicked, this, Handler([context](bool) { Help::ShowContext(context); }));
            } else {
                const int result = info.result;
                connect(b, &QPushButton::clicked, this, [this, result](bool) { done(result); });
            }
            if (info.button == defaultButton) {
                b->setDefault(true);
                b->setFocus();
            }
            row->addWidget(b);
            made.push_back(b);
        }
        row->addStretch(1);
        // All buttons as wide as the widest, as the boxes of the class library.
        int width = 75;
        for (QPushButton* b : made) width = std::max(width, b->sizeHint().width());
        for (QPushButton* b : made) b->setMinimumWidth(width);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
        layout->addLayout(row);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    // Escape and the close button of the frame.
    void reject() override {
        if (FEscapeResult != mrNone) done(FEscapeResult);
    }

protected:
    // F1 shows the box's topic, also without a Help button; the box stays.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F1 &&
            !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) && FHelpContext) {
            Help::ShowContext(FHelpContext);
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    static QStyle::StandardPixmap IconFor(TMsgDlgType type) {
        switch (type) {
        case mtWarning: return QStyle::SP_MessageBoxWarning;
        case mtError: return QStyle::SP_MessageBoxCritical;
        case mtInformation: return QStyle::SP_MessageBoxInformation;
        case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
        case mtCustom: break;
        }
        return QStyle::SP_CustomBase;
    }

    int FEscapeResult = mrNone;
    int FHelpContext = 0;
};

int Run(const MessageBoxRecord& record) {
    if (Sink()) return Sink()(record);
    // Without windows, or in an unattended run (LUMIVEX_UNATTENDED set, for
    // automated checks of the programs), the message still reaches someone.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || qEnvironmentVariableIsSet("LUMIVEX_UNATTENDED")) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(record.caption), qPrintable(DisplayText(record.text)));
        // Nobody can answer: what Escape gives, else the first button.
        if (const int escape = EscapeResult(record.buttons); escape != mrNone) return escape;
        for (const ButtonInfo& info : Buttons)
            if ((record.buttons & info.button) && info.result != mrNone) return info.result;
        return mrOk;
    }
    TMessageForm form(BoxParent(), record);
    return form.exec();
}

}  // namespace

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

void ShowMessage(const QString& text) { Run({MessageBoxRecord::Show, Application::Title(), text, mtCustom, mbOK, 0}); }

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return Run({MessageBoxRecord::Dlg, KindCaption(type), text, type, buttons, helpContext});
}

void ShowErrorMessage(const QString& text) {
    Run({MessageBoxRecord::Error, Application::Title(), text, mtError, mbOK, 0});
}

namespace {
// Wherever message boxes are linked in, the default error message is one.
const bool ErrorsAsBoxes = (Application::SetErrorPresenter(&ShowErrorMessage), true);
}  // namespace
