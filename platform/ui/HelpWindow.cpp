/*
 * Turns help requests into pages of a local folder, shown in a single window. Install registers
 * Handle as the viewer; Handle works out a page, a context number and a status text, checks that
 * the files exist, creates the window if there is none and passes the three values to ShowPage.
 * ShowPage ties the window to the asking one before it shows itself and loads the page through a
 * browser that checks addresses against the folder. An event filter on the asking window picks a
 * new one when that window hides.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/system/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

// Q_INIT_RESOURCE declares a function and so cannot be used inside a namespace; hence this wrapper
// stands before the unnamed one.
static void InitHelpIcons() { Q_INIT_RESOURCE(HelpWindow); }

namespace {

const QString ContentsPage = QStringLiteral("index.html");

// The one window, freed by Quit, at the latest with the application (a
// widget must not outlive it).
QPointer<THelpWindow>& TheWindow() {
    static QPointer<THelpWindow> window;
    return window;
}

// The QPointer clears itself on deletion and deleting null does nothing, so Quit followed by the
// application's cleanup frees the window only once.
void FreeWindow() { delete TheWindow().data(); }

bool PlainPageName(const QString& page) {
    // The name must not start with a dot and has no room for a slash: "print-2.html" passes,
    // "../a.html", "sub/a.html" and ".html" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*\\.html$"));
    return plain.match(page).hasMatch();
}

// The canonical path of a local file inside the folder, else empty.
QString InsideFolder(const QString& folder, const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // Canonical paths have links and ".." resolved and are empty for a file that does not exist.
    // They also lose the trailing slash, so it is added back for the comparison: with the root
    // "/x/help", "/x/help2/a.html" must not count as inside.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/'))) return {};
    return path;
}

// The browser loads pages and their pictures from the help folder only, so
// a page can neither reach other files nor the network.
class THelpBrowser : public QTextBrowser {
public:
    THelpBrowser(const QString& folder, QWidget* parent) : QTextBrowser(parent), FFolder(folder) {
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // Relative picture names are resolved against the current page; a full address stays as it
        // is. An empty result means nothing is loaded.
        const QUrl url = source().resolved(name);
        if (InsideFolder(FFolder, url).isEmpty()) return {};
        return QTextBrowser::loadResource(type, url);
    }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        // The first page has no source to resolve against. Later a link "b.html#12" on "/h/a.html"
        // becomes "/h/b.html#12"; the fragment is not part of the local path, so the ending is
        // still ".html". A refused link leaves the current page in place.
        const QUrl url = source().isValid() ? source().resolved(name) : name;
        const QString path = InsideFolder(FFolder, url);
        if (path.isEmpty() || !path.endsWith(QStringLiteral(".html"))) return;
        QTextBrowser::doSetSource(url, type);
    }

private:
    QString FFolder;
};

QIcon ThemeIcon(const char* name, const char* fallback) {
    InitHelpIcons();
    return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QString::fromLatin1(fallback)));
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void FileMissing(const QString& path) {
    MessageDlg(QStringLiteral("Die Hilfedatei \"%1\" wurde nicht gefunden.").arg(path), mtError, mbOK);
}

QWidget* WidgetOf(const QWindow* window) {
    // Compares existing handles only and gives nullptr for a window that belongs to no top-level
    // widget.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

}  // namespace

THelpWindow::THelpWindow(const QString& folder) : QWidget(nullptr, Qt::Window), FFolder(folder) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Lumivex-Hilfe"));
    // Closing the help never ends the program, nor keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);

    ContentsBtn = MakeButton(this, "ContentsBtn", QStringLiteral("&Inhalt"), ThemeIcon("go-home", ":/help/home.svg"));
    BackBtn = MakeButton(this, "BackBtn", QStringLiteral("&Zurück"), ThemeIcon("go-previous", ":/help/back.svg"));
    ForwardBtn = MakeButton(this, "ForwardBtn", QStringLiteral("&Vor"), ThemeIcon("go-next", ":/help/forward.svg"));
    Browser = new THelpBrowser(folder, this);
    Browser->setObjectName(QStringLiteral("Browser"));
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setTextFormat(Qt::PlainText);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(ContentsBtn);
    bar->addWidget(BackBtn);
    bar->addWidget(ForwardBtn);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(Browser, 1);
    layout->addWidget(StatusLabel);
    StatusLabel->setContentsMargins(6, 2, 6, 2);

    // Both start disabled because the browser signals availability only once there is a history.
    BackBtn->setEnabled(false);
    ForwardBtn->setEnabled(false);
    connect(ContentsBtn, &QToolButton::clicked, this, Handler([this] { ShowContentsPage(); }));
    connect(BackBtn, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardBtn, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(Browser, &QTextBrowser::backwardAvailable, BackBtn, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardBtn, &QToolButton::setEnabled);
    // A status note belongs to the page it was set for and goes when the reader moves on.
    connect(Browser, &QTextBrowser::sourceChanged, StatusLabel, &QLabel::clear);

    resize(680, 540);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a 1920 x 1080 area starting at 0,0 this gives 620,270. The lower bound of 0 keeps the
        // top left corner visible when the area is smaller than the window.
        move(area.left() + std::max(0, (area.width() - width()) / 2),
             area.top() + std::max(0, (area.height() - height()) / 2));
    }
}

THelpWindow::~THelpWindow() {
    if (FAnchor) FAnchor->removeEventFilter(this);
}

void THelpWindow::Install(const QString& folder) {
    // The folder is captured by value, so the viewer does not depend on the caller's string.
    Help::SetViewer([folder](const Help::Request& request) { Handle(folder, request); });
}

THelpWindow* THelpWindow::Instance() { return TheWindow().data(); }

QMap<int, QString> THelpWindow::ReadContexts(const QString& fileName) {
    QMap<int, QString> contexts;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return contexts;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "120 print.html" gives an entry; a third word, a number that is not positive or an
        // unsuitable page name drops the line. A number that occurs twice keeps its last page.
        if (parts.size() != 2) continue;
        bool ok = false;
        const int context = parts.at(0).toInt(&ok);
        if (ok && context > 0 && PlainPageName(parts.at(1))) contexts.insert(context, parts.at(1));
    }
    return contexts;
}

void THelpWindow::Handle(const QString& folder, const Help::Request& request) {
    QPointer<THelpWindow>& window = TheWindow();
    if (request.kind == Help::Request::Quit) {
        FreeWindow();
        return;
    }
    if (request.kind != Help::Request::Context && request.kind != Help::Request::Contents) return;
    // Everything is checked before the window is touched, so after a missing file an open help
    // window still shows its old page.
    if (!QFileInfo(folder).isDir()) {
        FileMissing(folder);
        return;
    }
    QString page = ContentsPage;
    QString status;
    int context = 0;
    if (request.kind == Help::Request::Context) {
        const QString map = folder + QStringLiteral("contexts.txt");
        if (!QFileInfo::exists(map)) {
            FileMissing(map);
            return;
        }
        // Read anew for each context request, so a changed file takes effect without a restart. An
        // unlisted number, say 999, keeps the contents page and context 0, which means no jump,
        // and only sets the status text.
        const QMap<int, QString> contexts = ReadContexts(map);
        if (contexts.contains(request.context)) {
            page = contexts.value(request.context);
            context = request.context;
        } else {
            status = QStringLiteral("Zum Hilfethema %1 gibt es keine Seite.").arg(request.context);
        }
    }
    if (!QFileInfo(folder + page).isFile()) {
        FileMissing(folder + page);
        return;
    }
    THelpWindow* shown = window.data();
    // Window and browser keep the folder they were built with, so another folder needs a new
    // window.
    if (shown && shown->FFolder != folder) {
        FreeWindow();
        shown = nullptr;
    }
    if (!shown) {
        // The static initializer runs once, so the cleanup is registered a single time however
        // often the window is created again.
        static const bool freedWithTheApplication = (qAddPostRoutine(&FreeWindow), true);
        (void)freedWithTheApplication;
        shown = new THelpWindow(folder);
        window = shown;
    }
    shown->ShowPage(page, context, status);
}

void THelpWindow::ShowPage(const QString& page, int context, const QString& status) {
    QUrl url = QUrl::fromLocalFile(FFolder + page);
    if (context) url.setFragment(QString::number(context));
    // Must come before activateWindow, which can make the help window itself the active one and so
    // hide who asked.
    AnchorToAsker();
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    Browser->setSource(url);
    if (context) {
        // The page is laid out lazily: a topic far down would be clamped to
        // the part laid out so far.
        Browser->document()->documentLayout()->documentSize();
        Browser->scrollToAnchor(url.fragment());
    }
    // Set after setSource, whose sourceChanged signal clears the label.
    StatusLabel->setText(status);
}

void THelpWindow::ShowContentsPage() { Browser->setSource(QUrl::fromLocalFile(FFolder + ContentsPage)); }

// A modal window takes precedence over an active stay-on-top one. With neither, the null anchor
// also releases the help window from an earlier one.
void THelpWindow::AnchorToAsker() {
    QWidget* anchor = QApplication::activeModalWidget();
    if (!anchor) {
        // A show in a window stays on top; the help must come above it.
        QWidget* active = QApplication::activeWindow();
        if (active && active != this && active->windowHandle() &&
            (active->windowHandle()->flags() & Qt::WindowStaysOnTopHint))
            anchor = active;
    }
    SetAnchor(anchor);
}

void THelpWindow::SetAnchor(QWidget* anchor) {
    if (anchor == this) anchor = nullptr;
    // The old filter goes first, so at most one window is watched, and setting the same anchor
    // again is harmless.
    if (FAnchor) FAnchor->removeEventFilter(this);
    FAnchor = anchor;
    // A widget has no window handle until its native window exists; winId creates it, and the
    // transient parent can only be set on handles.
    if (!windowHandle()) winId();
    if (anchor && !anchor->windowHandle()) anchor->winId();
    windowHandle()->setTransientParent(anchor ? anchor->windowHandle() : nullptr);
    if (anchor) anchor->installEventFilter(this);
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FAnchor && event->type() == QEvent::Hide) {
        // The window the help stood above goes: stay above the modal window
        // now on top (the one the closing box stood over), or stand free.
        QWidget* hiding = FAnchor;
        // During the hide the active modal widget may still be the hiding one, which is no use as
        // an anchor. Then the walk goes up its transient parents: for a box over a modal dialog
        // over a main window it skips nothing and stops at the dialog. Windows that are hidden or
        // not modal are passed over, and without a match the help window stands free.
        QWidget* next = QApplication::activeModalWidget();
        if (next == hiding || (next && !next->isVisible())) next = nullptr;
        if (!next && hiding->windowHandle()) {
            for (QWindow* w = hiding->windowHandle()->transientParent(); w && !next; w = w->transientParent())
                if (w->isVisible() && w->modality() != Qt::NonModal) next = WidgetOf(w);
        }
        SetAnchor(next);
    }
    return QWidget::eventFilter(watched, event);
}
