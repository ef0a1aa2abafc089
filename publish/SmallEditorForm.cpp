/*
 * Shows a plain text in an editor and translates between its blocks and lines joined by CR LF.
 * SetText turns the breaks into line feeds for the editor, and Lines splits the blocks again for
 * Text. An event filter on the editor, its viewport and the button area drives the rest: keys,
 * focus and mouse buttons refresh the caret panel, and a resize centres the buttons again.
 */
#include "publish/SmallEditorForm.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/graphics/Graphics.h"

namespace {

// The window's own icon: a sheet with lines of text and a pen.
QIcon EditorIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 2.5, 19, 27));
    p.setPen(QPen(QColor(40, 70, 160), 1.5));
    // Five lines at y 8, 12, 16, 20 and 24; the last ends at x 15 instead of 21, like the end of a
    // paragraph.
    for (int y = 8; y <= 24; y += 4) p.drawLine(QPointF(9, y), QPointF(y == 24 ? 15 : 21, y));
    p.setPen(QPen(QColor(200, 120, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(29, 13), QPointF(19, 27));
    return QIcon(pixmap);
}

}  // namespace

TEditorForm::TEditorForm() : TForm(Qt::Dialog), CaretPanel(new QLabel) {
    setFont(DefaultFormFont());
    setupUi(this);
    setWindowIcon(EditorIcon());
    SetPosition(poScreenCenter);
    // The panel of the caret position, as wide as designed.
    CaretPanel->setObjectName(QStringLiteral("CaretPanel"));
    CaretPanel->setFixedWidth(100);
    // The label is created without a parent; addWidget hands it to the status bar, which then owns
    // it.
    StatusBar->addWidget(CaretPanel);
    StatusBar->setSizeGripEnabled(false);  // until a sizeable border asks for it
    Editor->installEventFilter(this);
    // Mouse events arrive at the viewport and not at the editor itself, so both need the filter.
    Editor->viewport()->installEventFilter(this);
    ButtonResizePanel->installEventFilter(this);
    // Neither button is default or cancel: Enter and Escape belong to the
    // text.
}

TEditorForm::~TEditorForm() = default;

void TEditorForm::FormClose(TCloseAction& Action) { Action = caFree; }

QStringList TEditorForm::Lines() const {
    // CR LF stands first so that it counts as one break: "a\r\nb" gives two lines, not three.
    // U+2028 is the line separator that can sit inside a single block.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n|\u2028"));
    QStringList lines;
    for (QTextBlock block = Editor->document()->begin(); block.isValid(); block = block.next())
        lines += block.text().split(breaks);
    return lines;
}

void TEditorForm::SetLines(const QStringList& lines) { SetText(lines.join(QStringLiteral("\r\n"))); }

QString TEditorForm::Text() const { return Lines().join(QStringLiteral("\r\n")); }

void TEditorForm::SetText(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r"));
    QString plain = text;
    plain.replace(breaks, QStringLiteral("\n"));
    Editor->setPlainText(plain);
}

void TEditorForm::SetWordWrap(bool on) {
    Editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

QSize TEditorForm::MinimumTrackSize() const { return {ButtonPanel->width() + 10, ButtonPanel->height() * 5}; }

void TEditorForm::SetBorder(bool sizeable, int width, int height) {
    // Takes the larger value for each side on its own: with a button panel of 180 x 40 the minimum
    // is 190 x 200, and a request for 150 x 260 becomes 190 x 260.
    const QSize size = QSize(width, height).expandedTo(MinimumTrackSize());
    StatusBar->setSizeGripEnabled(sizeable);
    if (sizeable) {
        setMinimumSize(MinimumTrackSize());
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    } else {
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
        setFixedSize(size);
    }
}

// Adds up the visual lines of the blocks before the caret's block, then the line within that
// block. If the first block wraps into two lines and the caret stands after four characters of the
// second block, line is 2 and the panel shows "3: 5".
void TEditorForm::UpdateCaretPosition() {
    QTextDocument* document = Editor->document();
    const int start = Editor->textCursor().selectionStart();
    const QTextBlock current = document->findBlock(start);
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    // Lines as the editor shows them: a block laid out holds one line per
    // wrapped line and per line separator.
    const auto lineCount = [&](const QTextBlock& block) {
        // The plain text layout lays blocks out on demand; without this call a block not yet shown
        // could report no lines.
        if (layout) layout->ensureBlockLayout(block);
        const QTextLayout* text = block.layout();
        return text && text->lineCount() > 0 ? text->lineCount() : 1;
    };
    int line = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block != current; block = block.next())
        line += lineCount(block);
    int lineStart = current.position();
    if (current.isValid()) {
        // Called only to have the block laid out before its lines are looked up; the count is not
        // used.
        lineCount(current);
        const QTextLine textLine = current.layout()->lineForTextPosition(start - current.position());
        if (textLine.isValid()) {
            line += textLine.lineNumber();
            // textStart counts from the start of the block, as lineStart does from the start of
            // the document, so the column restarts at 1 on each wrapped line.
            lineStart += textLine.textStart();
        }
    }
    CaretPanel->setText(QStringLiteral("%1: %2").arg(line + 1).arg(start - lineStart + 1));
}

QString TEditorForm::CaretText() const { return CaretPanel->text(); }

void TEditorForm::ButtonResizePanelResize() {
    // Halves rounded down, also when the panel is narrower than the buttons.
    const auto half = [](int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); };
    // Halves both sizes before subtracting: 100 and 41 give 50 - 20 = 30, where halving the
    // difference of 59 would give 29.
    ButtonPanel->move(half(ButtonResizePanel->width()) - half(ButtonPanel->width()),
                      half(ButtonResizePanel->height()) - half(ButtonPanel->height()));
}

bool TEditorForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == ButtonResizePanel && type == QEvent::Resize) {
        ButtonResizePanelResize();
    } else if (watched == Editor &&
               (type == QEvent::FocusIn || type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        // The filter runs before the editor handles the event, so a key press shows the position
        // before the key takes effect and the release shows the one after it.
        UpdateCaretPosition();
    } else if (watched == Editor->viewport() &&
               (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        UpdateCaretPosition();
    }
    return TForm::eventFilter(watched, event);
}
