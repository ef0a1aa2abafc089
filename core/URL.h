#pragma once
// An underlined link label that opens its address when clicked: a web page,
// a mail address or a local file, with the desktop's default program.
#include <QLabel>
#include <QUrl>

#include <functional>

class TURL : public QLabel {
public:
    explicit TURL(QWidget* parent = nullptr);

    QString URL() const { return FURL; }
    void SetURL(const QString& url) { FURL = url; }

    // What a click does; opens the address unless a form sets its own.
    std::function<void()> OnClick;

    // Opens the address through the desktop; a failure is not reported.
    void OpenURL();
    // The address as the desktop gets it: a URL with its scheme as written,
    // "www." as a web page, anything else a local file (relative to the
    // program folder) as a file:// URL of its absolute path.
    static QUrl TargetUrl(const QString& address);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString FURL;
    bool FPressed = false;
};
