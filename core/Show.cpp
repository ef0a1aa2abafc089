/*
 * Plays a slide show: a timer steps through a document's play order, and the window renders each
 * picture, with a navigation bar, comments and music beside it. StartShow puts the document in
 * place with a timer of 1 ms; ZelTimerTimer holds the first tick back until the window has its
 * final size, then ChangePicture steps, renders and restarts the timer. FShow is the document in
 * use, while FOwnedShow holds it only when the window has to free it. FormCreate must run before
 * StartShow, because it drops the document. Whether the show runs is read from the start and pause
 * buttons.
 */
#include "core/Show.h"

#include "core/About.h"
#include "core/CommentsBox.h"
#include "core/FileLbl.h"
#include "core/Setup.h"
#include "core/ShowMusic.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/devices/MediaPlayer.h"
#include "platform/devices/ScreenSaver.h"
#include "platform/system/Application.h"
#include "platform/ui/PaintBox.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <exception>

// The bundled tool-button images live in this static library.
static void InitShowIcons() { Q_INIT_RESOURCE(ShowIcons); }

// Each becomes null by itself when its window is destroyed, so a plain test tells whether there is
// one.
QPointer<TShowForm> ShowForm;
QPointer<TCommentsBoxForm> CommentsBoxForm;

namespace {

// How long the first picture waits for the window to reach its final size
// (a window manager that never grants full screen must not stop the show).
constexpr qint64 FirstTickDeadline = 2500;  // ms after showing
constexpr int FirstTickPoll = 20;           // ms

// The program's own coloured icons, never a desktop theme's (pale on some).
QIcon BundledIcon(const char* name) { return QIcon(QStringLiteral(":/show/%1.svg").arg(QLatin1String(name))); }

}  // namespace

TShowForm::TShowForm() : TForm(Qt::Window) {
    // Has to come before SetupToolButtons: resources in a static library are not registered by
    // themselves, and the icon paths would find nothing.
    InitShowIcons();
    setupUi(this);
    FDesignedSize = size();

    // The designed place of the window in window mode, where it fits.
    PlaceInWindowMode();
    SetHelpContext(300);
    SetKeyPreview(true);
    setWindowIcon(QApplication::windowIcon());

    // Black picture area; the navigation bar keeps the desktop's colours.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    for (QWidget* w : {static_cast<QWidget*>(ZelScrollBox), ZelScrollBox->viewport()}) {
        w->setPalette(black);
        w->setAutoFillBackground(true);
    }
    // Paints all of itself: no background fill before each transition step.
    ZelImage->setPalette(black);
    // The arrow keys step through the show; a scroll area or scroll bar with the focus would use
    // them for scrolling.
    ZelScrollBox->setFocusPolicy(Qt::NoFocus);
    ZelScrollBox->viewport()->setFocusPolicy(Qt::NoFocus);
    ZelScrollBox->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    ZelScrollBox->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    ZelScrollBox->horizontalScrollBar()->setTracking(true);
    ZelScrollBox->verticalScrollBar()->setTracking(true);
    ZelScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ZelScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NavigationBarPanel->setAutoFillBackground(true);

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(19);
    FilenameLabel->setFont(labelFont);
    MessageLabel->setFont(labelFont);
    FilenameLabel->SetSeparator(QStringLiteral("/"));
    FilenameLabel->SetDirection(drFromLeft);
    FilenameLabel->setTextFormat(Qt::PlainText);
    MessageLabel->setTextFormat(Qt::PlainText);
    FilenameLabel->setMinimumWidth(0);
    MessageLabel->setMinimumWidth(0);
    MessageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    SetupToolButtons();

    ZelTimer.SetEnabled(false);
    ZelTimer.OnTimer = [this] { ZelTimerTimer(); };
    ZelImage->OnPaint = [this](QPainter& painter, const QRect& dirty) { ZelImagePaint(painter, dirty); };
    ZelImage->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        ZelImageMouseUp(button, shift, x, y);
    };

    MediaPlayer = std::make_unique<TMediaPlayer>();
    MediaPlayer->SetDeviceType(dtSequencer);
    MediaPlayer->AutoRewind = false;
    FMusic = std::make_unique<TShowMusic>(*MediaPlayer);
    FMusic->OnEnabledChanged = [this](bool enabled) { EnableMusicButton->setEnabled(enabled); };
    EnableMusicButton->setEnabled(false);

    ::ShowForm = this;
}

TShowForm::~TShowForm() { FormDestroy(); }

void TShowForm::SetupToolButtons() {
    struct Button {
        QToolButton* button;
        const char* icon;
        void (TShowForm::*click)();
    };
    const Button buttons[] = {
        {LastZelBtn, "previous", &TShowForm::LastZelBtnClick},
        {ShowStartBtn, "start", &TShowForm::ShowStartBtnClick},
        {ShowPauseBtn, "pause", &TShowForm::ShowPauseBtnClick},
        {NextZelBtn, "next", &TShowForm::NextZelBtnClick},
        {ShowCommentsBtn, "comment", &TShowForm::ShowCommentsBtnClick},
        {SetDelayBtn, "pauselength", &TShowForm::SetDelayBtnClick},
        {ExitBtn, "exit", &TShowForm::ExitBtnClick},
        {InfoBtn, "info", &TShowForm::InfoBtnClick},
        {EnableMusicButton, "music", &TShowForm::EnableMusicButtonClick},
    };
    for (const Button& b : buttons) {
        b.button->setIcon(BundledIcon(b.icon));
        // A tool button with the focus would take the space key as a click, while FormKeyUp uses
        // it to pause and resume.
        b.button->setFocusPolicy(Qt::NoFocus);
        b.button->setToolTipDuration(-1);
        // The table is gone when a click arrives, so the handler keeps its own copy of the method
        // pointer.
        const auto click = b.click;
        connect(b.button, &QToolButton::clicked, this, Handler([this, click] { (this->*click)(); }));
    }
}

// --- Lifecycle --------------------------------------------------------------

void TShowForm::FormCreate() {
    FShow = nullptr;
    FOwnedShow.reset();
    FScreenBitmap = std::make_unique<TSmoothBitmap>();
    FScreenBitmap->SetPixelFormat(pf24bit);
    FScreenBitmap->Smooth = SmoothScale;
    FFrontBuffer = QImage();
    ZelImage->update();
    // Keeps the screen saver away while the window exists.
    FScreenSaver = std::make_unique<TScreenSaverInhibitor>();
}

void TShowForm::FormDestroy() {
    // Stopped first, so no tick reaches the document or the bitmap freed below.
    ZelTimer.SetEnabled(false);
    if (FMusic) FMusic->Stop();
    if (CommentsBoxForm) CloseCommentsBox();
    FScreenSaver.reset();
    FScreenBitmap.reset();
    // A borrowed document stays with its owner; an own one goes with the window.
    FShow = nullptr;
    FOwnedShow.reset();
}

void TShowForm::FormShow() {
    FShownAt = QDateTime::currentMSecsSinceEpoch();
    if (FullScreen())
        EnsureFullScreenSize();
    else
        PlaceAgainWithTheFrame();
    // After the window itself is on the screen, so the comments window
    // stays above it.
    QTimer::singleShot(0, this, Handler([this] {
                           // Asked again when the event loop gets here: the window may have been
                           // closed by then, or the user may have opened or closed the comments
                           // window.
                           if (isVisible() && FShow && FShow->ShowCommentsBox && FCommentsWanted && !CommentsBoxForm)
                               OpenCommentsBox();
                       }));
}

void TShowForm::FormClose(TCloseAction& Action) {
    Action = caFree;
    ZelTimer.SetEnabled(false);
    // A poll already under way then ends in FirstTickCheck without starting the timer again.
    FFirstTickWaiting = false;
    if (CommentsBoxForm) CloseCommentsBox();
    FMusic->Stop();
}

void TShowForm::FormResize() {
    // Position is -1 until the first picture, so a resize before that renders nothing. Afterwards
    // a zoomed picture depends on the size of the area and is made anew; otherwise only the scroll
    // bars are adjusted.
    if (FShow && FShow->Position != -1) {
        const TPicInfoObject* current = FShow->CurrentPicture();
        if (current && current->ZoomImage && FScreenBitmap && !FScreenBitmap->Empty())
            ShowPicture(false);
        else
            UpdateScrollBars();
    }
    UpdateCursor();
    // This may be the resize that brings the final size; the wait can end now instead of at the
    // next poll.
    if (FFirstTickWaiting) FirstTickCheck();
}

void TShowForm::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) Guarded([this] { UpdateCursor(); });
}

// --- Starting ---------------------------------------------------------------

void TShowForm::LoadAndStart(const QString& FileName) {
    const QString path = QFileInfo(FileName).absoluteFilePath();
    auto show = std::make_unique<TLumivex>();
    if (show->LoadFromFile(path))
        StartShow(std::move(show), true);
    else
        Close();
}

void TShowForm::StartShow(std::unique_ptr<TLumivex> Show, bool Run) {
    // Taken before the move, which leaves Show empty. The overload below finds the same pointer in
    // FOwnedShow and so keeps the document.
    TLumivex* show = Show.get();
    if (FOwnedShow.get() != show) {
        // Frees the previous own document; a borrowed one stays with its owner.
        FShow = nullptr;
        FOwnedShow = std::move(Show);
    }
    StartShow(show, Run);
}

void TShowForm::StartShow(TLumivex* Show, bool Run) {
    ZelTimer.SetEnabled(false);
    FFirstTickWaiting = false;
    if (FOwnedShow && FOwnedShow.get() != Show) FOwnedShow.reset();
    FShow = Show;
    if (!FShow) return;
    // One before the start, so that the first step lands on place 0.
    FShow->Position = -1;
    if (CommentsBoxForm) {
        TCommentsBoxForm* old = CommentsBoxForm.data();
        // Cleared before hiding, so code that runs meanwhile and tests the pointer finds no
        // comments window.
        CommentsBoxForm = nullptr;
        old->Hide();
        old->Release();
    }
    FCommentsWanted = FShow->ShowCommentsBox;
    FFirstTickDone = false;
    ZelTimer.SetInterval(1);
    ZelTimer.SetEnabled(Run);
    // Running() reads these two buttons. They stand for a running show even when Run is false and
    // the timer stays off, so the next ChangePicture starts the timer at its end.
    ShowPauseBtn->setEnabled(true);
    ShowStartBtn->setEnabled(false);
    // Has to come before UpdateFormStyle and UpdateCursor, which both ask FullScreen().
    SetWindowMode(FShow->StartFullScreen);
    UpdateFormStyle();
    SetNavigationBarVisible(FShow->ShowNavigationBar);
    StartMusic();
    UpdateCursor();
}

void TShowForm::OpenShow(const QString& FileName) {
    if (CommentsBoxForm) CloseCommentsBox();
    if (!FShow) {
        FOwnedShow = std::make_unique<TLumivex>();
        FShow = FOwnedShow.get();
    }
    if (!FShow->LoadFromFile(FileName)) {
        Close();
        return;
    }
    // Run is false because the first picture is shown directly here: the interval goes from 1 ms
    // to the document's pause and the first tick counts as done, so there is no wait for the
    // window size. ShowNext then starts the timer.
    StartShow(FShow, false);
    ZelTimer.SetInterval(FShow->Pause);
    FFirstTickDone = true;
    ShowNext(true);
}

// Stays true while the timer is briefly off, for instance during rendering or the wait for the
// first tick.
bool TShowForm::Running() const { return !ShowStartBtn->isEnabled() && ShowPauseBtn->isEnabled(); }

qreal TShowForm::PixelRatio() const { return ZelImage->devicePixelRatioF(); }

// --- The slide timer --------------------------------------------------------

bool TShowForm::WindowReadyForFirstTick() const {
    if (!isVisible()) return false;
    // Shown at 1000 ms, a visible window counts as ready from 3501 ms on whatever its size, as
    // 2501 > 2500. Before that it has to be exposed and, in full screen, as large as its screen.
    if (QDateTime::currentMSecsSinceEpoch() - FShownAt > FirstTickDeadline) return true;
    const QWindow* window = windowHandle();
    if (!window || !window->isExposed()) return false;
    if (FullScreen() && screen() && size() != screen()->geometry().size()) return false;
    return true;
}

void TShowForm::FirstTickCheck() {
    if (!FFirstTickWaiting) return;
    if (!Running()) {
        FFirstTickWaiting = false;
        return;
    }
    if (WindowReadyForFirstTick()) {
        FFirstTickWaiting = false;
        ZelTimer.SetEnabled(true);
        return;
    }
    QTimer::singleShot(FirstTickPoll, this, Handler([this] { FirstTickCheck(); }));
}

void TShowForm::ZelTimerTimer() {
    if (!FFirstTickDone && !WindowReadyForFirstTick()) {
        // The first picture is rendered for the window's final size only.
        ZelTimer.SetEnabled(false);
        // Keeps a second chain of polls from starting beside one already waiting.
        if (!FFirstTickWaiting) {
            FFirstTickWaiting = true;
            QTimer::singleShot(FirstTickPoll, this, Handler([this] { FirstTickCheck(); }));
        }
        return;
    }
    FFirstTickDone = true;
    ZelTimer.SetEnabled(false);
    // Replaces the 1 ms of StartShow, and picks up a changed pause at each tick.
    if (FShow) ZelTimer.SetInterval(FShow->Pause);
    ShowNext(true);
}

void TShowForm::ShowNext(bool Load) { ChangePicture(true, Load); }

void TShowForm::ShowPrevious() { ChangePicture(false, true); }

void TShowForm::ChangePicture(bool forward, bool load) {
    // Off while loading and rendering, so the pause counts from the moment the picture is up, not
    // from the start of its loading.
    ZelTimer.SetEnabled(false);
    if (!FShow) return;
    const int count = FShow->Count();
    auto step = [&] {
        if (forward)
            FShow->NextPicture();
        else
            FShow->PrevPicture();
    };
    // With 3 pictures of which only the last takes part, Position goes from -1 to 0, 1 and 2 and
    // the loop breaks. When none takes part it ends at 0 after one step plus three, and nothing is
    // rendered.
    step();
    // At most Count further steps: a document where nothing takes part ends.
    for (int steps = 0; steps < count; ++steps) {
        const TPicInfoObject* current = FShow->CurrentPicture();
        if (current && current->ShowImage) break;
        step();
    }
    const TPicInfoObject* current = FShow->CurrentPicture();
    if (load && current && current->ShowImage) {
        std::exception_ptr error;
        try {
            ShowPicture(true);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // Once, while the timer is off: boxes never stack, and the show
            // goes on after the box is closed.
            QPointer<TShowForm> alive(this);
            Application::HandleException(error);
            // The window may have been closed and freed while the box was open; touching a member
            // then would use freed memory.
            if (!alive) return;
        }
    }
    if (Running()) ZelTimer.SetEnabled(true);
}

// --- Buttons, keys and mouse ------------------------------------------------

void TShowForm::ShowPauseBtnClick() {
    ZelTimer.SetEnabled(false);
    FFirstTickWaiting = false;
    ShowPauseBtn->setEnabled(false);
    ShowStartBtn->setEnabled(true);
}

void TShowForm::ShowStartBtnClick() {
    ZelTimer.SetEnabled(true);
    ShowPauseBtn->setEnabled(true);
    ShowStartBtn->setEnabled(false);
}

void TShowForm::LastZelBtnClick() { ShowPrevious(); }

void TShowForm::NextZelBtnClick() { ShowNext(true); }

void TShowForm::SetDelayBtnClick() {
    // A window that stays on top could cover the dialog; UpdateFormStyle restores the style
    // afterwards.
    SetFormStyle(fsNormal);
    if (SpeedChgForm) SpeedChgForm->Execute(*this);
    if (FShow) ZelTimer.SetInterval(FShow->Pause);
    UpdateFormStyle();
}

void TShowForm::InfoBtnClick() {
    SetFormStyle(fsNormal);
    TAboutForm* about = CreateForm<TAboutForm>();
    about->SetPopupParent(this);
    about->ShowModal();
    UpdateFormStyle();
}

void TShowForm::ExitBtnClick() { Close(); }

void TShowForm::ShowCommentsBtnClick() {
    if (CommentsBoxForm)
        CloseCommentsBox();
    else
        OpenCommentsBox();
}

void TShowForm::EnableMusicButtonClick() { FMusic->Toggle(); }

void TShowForm::FormKeyUp(int& Key, Qt::KeyboardModifiers) {
    switch (Key) {
    case Qt::Key_Escape: ExitBtnClick(); break;
    case Qt::Key_Space:
        // During the wait for the first tick the timer is off although the show runs; without the
        // second test, space would start it instead of pausing.
        if (ZelTimer.Enabled() || FFirstTickWaiting)
            ShowPauseBtnClick();
        else
            ShowStartBtnClick();
        break;
    case Qt::Key_Left: LastZelBtnClick(); break;
    case Qt::Key_Right: NextZelBtnClick(); break;
    default: break;
    }
}

void TShowForm::FormKeyPress(QChar& Key) {
    switch (Key.toUpper().unicode()) {
    case 'I': InfoBtnClick(); break;
    case 'K': ShowCommentsBtnClick(); break;
    case 'M':
        // The method is called directly, so the disabled state of the button has to be checked
        // here.
        if (EnableMusicButton->isEnabled()) EnableMusicButtonClick();
        break;
    case 'P': SetDelayBtnClick(); break;
    default: break;
    }
}

void TShowForm::ZelImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
    if (Button == Qt::LeftButton) {
        SetNavigationBarVisible(NavigationBarPanel->isHidden());
        const TPicInfoObject* current = FShow ? FShow->CurrentPicture() : nullptr;
        // Showing or hiding the bar has changed the picture area, and SetNavigationBarVisible has
        // laid it out already, so a zoomed picture is rendered for the new size.
        if (current && current->ZoomImage) ShowPicture(false);
    } else if (Button == Qt::RightButton) {
        SetWindowMode(!FullScreen());
        UpdateFormStyle();
    }
}

void TShowForm::UpdateCursor() {
    const bool hidden = HideMouseCursor && FullScreen();
    for (QWidget* w :
         {static_cast<QWidget*>(ZelImage), ZelScrollBox->viewport(), static_cast<QWidget*>(ZelScrollBox)}) {
        if (hidden)
            w->setCursor(Qt::BlankCursor);
        else
            w->setCursor(Qt::ArrowCursor);
    }
}

void TShowForm::SetNavigationBarVisible(bool Visible) {
    NavigationBarPanel->setVisible(Visible);
    // The picture area takes its new size now, not at the next event.
    if (layout()) layout()->activate();
}

// Only window mode stays on top. This reads the current mode, so it has to follow SetWindowMode.
void TShowForm::UpdateFormStyle() { SetFormStyle(FullScreen() ? fsNormal : fsStayOnTop); }

// --- Comments window --------------------------------------------------------

void TShowForm::OpenCommentsBox() {
    if (CommentsBoxForm) {
        TCommentsBoxForm* old = CommentsBoxForm.data();
        CommentsBoxForm = nullptr;
        old->Hide();
        old->Release();
    }
    TCommentsBoxForm* box = CreateForm<TCommentsBoxForm>(*this);
    const TPicInfoObject* current = FShow ? FShow->CurrentPicture() : nullptr;
    // Set before Show, so the window appears with its text.
    if (current) box->SetComment(current->Comment);
    box->Show();
    FCommentsWanted = true;
}

void TShowForm::CloseCommentsBox() {
    if (CommentsBoxForm) {
        TCommentsBoxForm* box = CommentsBoxForm.data();
        CommentsBoxForm = nullptr;
        box->Close();
        box->Release();
    }
    // Tells the delayed call in FormShow not to open the window again.
    FCommentsWanted = false;
}

// --- Music ------------------------------------------------------------------

void TShowForm::StartMusic() {
    EnableMusicButton->setEnabled(false);
    if (!FShow) return;
    FMusic->Start(FShow->PlayMusic, FShow->MusicFileName, FShow->FileName, FShow->AutoRewind);
    // Set from the result of this start; later changes arrive through OnEnabledChanged.
    EnableMusicButton->setEnabled(FMusic->Enabled());
}
