// The web-album settings TMyHTMLPreset: defaults, their chunk in the preset
// file, and the checks of the names they hold.
#include "publish/HtmlAssistentUnit.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>

// Row texts are joined without escaping, so a row containing a semicolon would come back as two
// rows.
QString TMyHTMLPreset::ListBoxToExtList(const QListWidget& listBox) {
    QString list;
    for (int i = 0; i < listBox.count(); ++i) list += listBox.item(i)->text() + QLatin1Char(';');
    return list;
}

// Cuts off one entry per semicolon: "GIF;PNG;" gives two rows, "GIF;PNG" only GIF. An empty text
// just leaves the box empty.
void TMyHTMLPreset::ExtListToListBox(const QString& text, QListWidget& listBox) {
    listBox.clear();
    QString rest = text;
    for (qsizetype semicolon = rest.indexOf(QLatin1Char(';')); semicolon >= 0;
         semicolon = rest.indexOf(QLatin1Char(';'))) {
        listBox.addItem(rest.left(semicolon));
        rest.remove(0, semicolon + 1);
    }
}

namespace {

// Tabs that show and pages without tabs are found the same way.
template <class PageControl>
QWidget* FindPage(const PageControl& pageControl, const QString& name) {
    QWidget* found = nullptr;
    for (int i = 0; i < pageControl.count(); ++i)
        if (pageControl.widget(i)->objectName() == name) found = pageControl.widget(i);
    if (!found) throw Exception(QStringLiteral("Tabsheet %1 gibt es in %2 nicht").arg(name, pageControl.objectName()));
    return found;
}

}  // namespace

QWidget* FindTabSheet(const QTabWidget& pageControl, const QString& name) { return FindPage(pageControl, name); }

QWidget* FindTabSheet(const QStackedWidget& pageControl, const QString& name) { return FindPage(pageControl, name); }
