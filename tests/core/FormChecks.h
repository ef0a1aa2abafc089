#pragma once
// Checks of what a user sees on a form laid out by hand: no control sticks
// out of its parent, no caption is cut at the form's fonts, and no control
// covers another unless it was designed to.
#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include "core/ScrollLabel.h"

#include <string>

// The shown controls whose rectangle leaves their parent's, by name; empty
// when all lie inside.
inline std::string ControlsOutsideTheirParent(const QWidget& form) {
    QStringList outside;
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        if (!parent || !w->isVisibleTo(&form) || w->isWindow()) continue;
        if (!parent->rect().contains(w->geometry()))
            outside << QStringLiteral("%1 (%2,%3 %4x%5 in %6x%7)")
                           .arg(w->objectName())
                           .arg(w->x())
                           .arg(w->y())
                           .arg(w->width())
                           .arg(w->height())
                           .arg(parent->width())
                           .arg(parent->height());
    }
    return outside.join(QStringLiteral("; ")).toStdString();
}

// The shown labels and buttons whose caption needs more room than they have:
// a line wider than the label, wrapped lines taller than it; empty when all
// fit.
inline std::string CutCaptions(const QWidget& form) {
    QStringList cut;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        // A marquee shows a window onto its line on purpose.
        if (!label->isVisibleTo(&form) || label->text().isEmpty() || dynamic_cast<const TScrollLabel*>(label)) continue;
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : label->sizeHint().width() <= label->width();
        if (!fits) cut << label->objectName() + QStringLiteral(": ") + label->text();
    }
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&form) || button->text().isEmpty()) continue;
        // A tool button with an icon shows no caption unless told to.
        if (const auto* tool = qobject_cast<const QToolButton*>(button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            continue;
        const QString shown = QString(button->text()).remove(QLatin1Char('&'));
        const int room = button->width() - (button->icon().isNull() ? 0 : button->iconSize().width() + 4) - 8;
        if (button->fontMetrics().horizontalAdvance(shown) > room)
            cut << button->objectName() + QStringLiteral(": ") + button->text();
    }
    return cut.join(QStringLiteral("; ")).toStdString();
}

// The designed controls shown over one another, as "first/second" by name
// in the order of their parent's children; empty when none is.
inline std::string OverlappingControls(const QWidget& form) {
    QStringList overlaps;
    for (const QWidget* parent : form.findChildren<QWidget*>()) {
        QList<const QWidget*> shown;
        for (const QObject* child : parent->children())
            if (const auto* w = qobject_cast<const QWidget*>(child);
                w && !w->isWindow() && !w->objectName().isEmpty() && w->isVisibleTo(&form))
                shown << w;
        for (qsizetype i = 0; i < shown.size(); ++i)
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    overlaps << shown[i]->objectName() + QLatin1Char('/') + shown[j]->objectName();
    }
    return overlaps.join(QStringLiteral("; ")).toStdString();
}
