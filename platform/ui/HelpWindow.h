#pragma once
// The help window: the German help pages of one folder in a browser with
// "Inhalt", "Zurück" and "Vor". Installed as the viewer of the help seam
// (platform/ui/Help.h), it opens on the first request, is raised by every
// further one and freed by Help::Quit.
//
// The folder holds index.html (the contents), the topic pages and
// contexts.txt, one "number page" line per help context; the topic of a
// context carries id="number" on its page. Nothing outside the folder is
// loaded, followed or run.
//
// A free window is blocked under an application-modal dialog, so each
// request makes the help window a transient of the topmost modal window (or
// of the stay-on-top window that asked), and of the next one down when that
// window goes.
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTextBrowser;
class QToolButton;

namespace Help {
struct Request;
}

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    // Makes the help window the viewer of the help seam, with the pages of
    // folder (ending in '/'), e.g. ProgramDir() + "help/".
    static void Install(const QString& folder);
    // The open help window, or nullptr.
    static THelpWindow* Instance();

    // "number page" per line; lines that are no such pair, and pages that
    // are no plain .html name, are left out.
    static QMap<int, QString> ReadContexts(const QString& fileName);

    ~THelpWindow() override;

    QToolButton* ContentsBtn = nullptr;
    QToolButton* BackBtn = nullptr;
    QToolButton* ForwardBtn = nullptr;
    QTextBrowser* Browser = nullptr;
    QLabel* StatusLabel = nullptr;

    QString Folder() const { return FFolder; }
    // The window the help window stays above, or nullptr.
    QWidget* Anchor() const { return FAnchor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit THelpWindow(const QString& folder);
    static void Handle(const QString& folder, const Help::Request& request);
    void ShowPage(const QString& page, int context, const QString& status);
    void ShowContentsPage();
    void AnchorToAsker();
    void SetAnchor(QWidget* anchor);

    QString FFolder;
    QPointer<QWidget> FAnchor;
};
