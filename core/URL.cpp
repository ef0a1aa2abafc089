/*
 * Shows text as an underlined link and opens its address on a left click. A press arms the label,
 * and a release inside it runs OnClick, which the constructor points at OpenURL. OpenURL has
 * TargetUrl turn the stored address into a URL and passes it to the desktop if it is valid; an
 * empty address gives an invalid one and nothing happens.
 */
#include "core/URL.h"

#include "platform/graphics/Colors.h"
#include "platform/system/Application.h"

#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QRegularExpression>

TURL::TURL(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(clMaroon));
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    OnClick = [this] { OpenURL(); };
}

QUrl TURL::TargetUrl(const QString& address) {
    const QString a = address.trimmed();
    if (a.isEmpty()) return {};
    // Two letters at least, so that a drive "C:" is not taken for a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(a).hasMatch()) return QUrl(a, QUrl::TolerantMode);
    if (a.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + a, QUrl::TolerantMode);
    QString path = a;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path)) path = Application::ProgramDir() + path;
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

void TURL::OpenURL() {
    const QUrl url = TargetUrl(FURL);
    if (url.isValid()) QDesktopServices::openUrl(url);  // no program for it: nothing is said, as before
}

void TURL::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) FPressed = true;
}

void TURL::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !FPressed) return;
    // Cleared before the position is tested, so a release outside the label disarms it too.
    FPressed = false;
    if (!rect().contains(event->position().toPoint()) || !OnClick) return;
    // A copy: the handler may replace OnClick or close the form.
    const std::function<void()> handler = OnClick;
    Guarded([&handler] { handler(); });
}
