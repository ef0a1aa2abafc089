/*
 * Shortens a path to the width of its label by putting "..." in place of folders that do not fit.
 * A new name or separator splits the path into cached parts, and the caption is then built from
 * those parts, the font and the current width. Resizing, a font change or a new direction rebuild
 * only the caption, since the parts stay valid. The split has to come before the caption, which
 * relies on at least one part being there.
 */
#include "core/FileLbl.h"

#include <QEvent>
#include <QFontMetricsF>

void SplitString(const QString& text, const QString& separator, QStringList& list) {
    // Searching for an empty separator would match at start each time without moving on, so the
    // loop below would never end.
    if (separator.isEmpty()) {
        list << text;
        return;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype pos = text.indexOf(separator, start);
        if (pos < 0) {
            list << text.mid(start);
            return;
        }
        list << text.mid(start, pos - start);
        start = pos + separator.size();
    }
}

TFileLabel::TFileLabel(QWidget* parent) : QLabel(parent) {
    // File names are outside text: never markup, never mnemonics.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Even the empty name gives one empty part, so first() and last() on the parts have something
    // to return from the start.
    SplitFileName();
}

void TFileLabel::SetFileName(const QString& fileName) {
    if (fileName == FFileName) return;
    FFileName = fileName;
    SplitFileName();
    UpdateCaption();
    updateGeometry();
}

void TFileLabel::SetSeparator(const QString& separator) {
    if (separator == FSeparator) return;
    FSeparator = separator;
    SplitFileName();
    // No updateGeometry here: the size hint measures the whole name, which the separator does not
    // change.
    UpdateCaption();
}

void TFileLabel::SetDirection(TDirection direction) {
    if (direction == FDirection) return;
    FDirection = direction;
    UpdateCaption();
}

QString TFileLabel::Caption() const {
    // A hidden label gets its resize event only when shown; the caption is
    // still that of its current width.
    if (width() != FCaptionWidth) const_cast<TFileLabel*>(this)->UpdateCaption();
    return text();
}

void TFileLabel::SplitFileName() {
    FParts.clear();
    SplitString(FFileName, FSeparator, FParts);
    // "C:\Bilder\Strand.jpg" gives the parts "C:", "Bilder" and "Strand.jpg" and counts as having
    // a drive; a lone ":" does not.
    const QString& first = FParts.first();
    FHasDrive = first.size() >= 2 && first.endsWith(QLatin1Char(':'));
}

// Reserves room for the file name, the dots and the drive, in that order, then adds folders while
// they fit. With every character 1 wide and a width of 24, "C:\Bilder\Urlaub\Strand.jpg" (27)
// reserves 10 + 4 + 3 = 17. From the left "Urlaub\" makes exactly 24 and stays, while "Bilder\"
// would make 31.
std::optional<QString> TFileLabel::ShortCaption(const QString& fileName, const QStringList& parts, bool hasDrive,
                                                const QString& separator, TDirection direction, double width,
                                                const Measure& tw) {
    if (fileName.isEmpty() || tw(fileName) <= width) return fileName;
    const QString dots = QStringLiteral("...") + separator;
    const QString& last = parts.last();
    double used = tw(last);
    // The file name is never cut, so this result can be wider than the label.
    if (tw(dots) + used >= width) return last;
    used += tw(dots);
    QString drive;
    qsizetype first = 0;
    if (hasDrive) {
        drive = parts.first() + separator;
        first = 1;
    }
    if (tw(drive) + used >= width) return dots + last;
    used += tw(drive);
    const qsizetype n = parts.size() - 2;  // the last folder
    QString middle;
    switch (direction) {
    case drFromLeft:
        // The folders nearest the file name stay: C:\...\Urlaub\2023\Strand.jpg
        for (qsizetype i = n; i >= first; --i) {
            const QString candidate = parts[i] + separator + middle;
            // Stopping at the first folder that does not fit, rather than trying shorter ones
            // behind it, keeps the dots standing for one unbroken gap.
            if (tw(candidate) + used > width) break;
            middle = candidate;
        }
        return drive + dots + middle + last;
    case drFromRight:
        // The leading folders stay: C:\Bilder\Urlaub\...\Strand.jpg
        for (qsizetype i = first; i <= n; ++i) {
            const QString candidate = middle + parts[i] + separator;
            if (tw(candidate) + used > width) break;
            middle = candidate;
        }
        return drive + middle + dots + last;
    }
    return std::nullopt;
}

void TFileLabel::UpdateCaption() {
    FCaptionWidth = width();
    const QFontMetricsF metrics(font());
    const auto caption = ShortCaption(FFileName, FParts, FHasDrive, FSeparator, FDirection, width(),
                                      [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
    // An unknown direction gives no caption and leaves the old text; an equal one is not set
    // again.
    if (caption && *caption != text()) setText(*caption);
}

QSize TFileLabel::sizeHint() const {
    // The whole path; the label may be made as narrow as its layout wants.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(FFileName), QLabel::sizeHint().height()};
}

// The width of 0 lets a layout squeeze the label below its current text, which is what makes
// shortening possible.
QSize TFileLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TFileLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateCaption();
}

void TFileLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Another font makes other widths: the desktop may change it at any time.
    if (event->type() == QEvent::FontChange) {
        UpdateCaption();
        updateGeometry();
    }
}
