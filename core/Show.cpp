#include "core/Show.h"

#include "core/About.h"
#include "core/Blendings.h"
#include "core/CommentsBox.h"
#include "core/FileLbl.h"
#include "core/Setup.h"
#include "core/ShowMusic.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/devices/MediaPlayer.h"
#include "platform/devices/ScreenSaver.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PaintBox.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "ui_ShowForm.h"

// The bundled tool-button images live in this static library.
static void InitShowIcons() { Q_INIT_RESOURCE(ShowIcons); }

QPointer<TShowForm> ShowForm;
QPointer<TCommentsBoxForm> CommentsBoxForm;

namespace {

// How long the first picture waits for the window to reach its final size
// (a window manager that never grants full screen must not stop the show).
constexpr qint64 FirstTickDeadline = 2500;  // ms after showing
constexpr int FirstTickPoll = 20;           // ms
// How long a window manager may take to grant full screen.
constexpr int FullScreenGrace = 2000;  // ms

// The scroll bars a scroll box of SW × SH shows for content of W × H.
void NeededBars(int W, int H, int SW, int SH, int barWidth, int barHeight, bool& horizontal, bool& vertical) {
    horizontal = W > SW;
    vertical = H > SH;
    // One bar takes room from the other direction.
    if (vertical && !horizontal) horizontal = W > SW - barWidth;
    if (horizontal && !vertical) vertical = H > SH - barHeight;
    if (vertical && !horizontal) horizontal = W > SW - barWidth;
}

QIcon ToolIcon(const char* themeName, const char* fallback) {
    const QIcon bundled(QStringLiteral(":/show/%1.svg").arg(QLatin1String(fallback)));
    return QIcon::fromTheme(QLatin1String(themeName), bundled);
}

QString PlainComment(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

TPictureLayout ComputePictureLayout(const TPictureLayoutInput& in) {
    TPictureLayout out;
    const int PW = in.PW, PH = in.PH, SW = in.SW, SH = in.SH;
    out.AutoScroll = !in.ZoomImage && (PW > SW || PH > SH);
    out.Aligned = in.ZoomImage;

    // The drawn size.
    int W = 0, H = 0;
    if (in.ZoomImage && !in.KeepProportions) {
        W = SW;
        H = SH;
    } else if (in.ZoomImage) {
        // Zoomed pictures never scroll: the client is the whole box.
        const int CW = SW, CH = SH;
        W = PH == 0 ? 1 : int(std::trunc(static_cast<long double>(PW) / PH * CH));
        if (W > CW) W = CW;
        H = PW == 0 ? 1 : int(std::trunc(static_cast<long double>(PH) / PW * W));
    } else {
        W = PW;
        H = PH;
    }
    out.W = W;
    out.H = H;

    if (out.AutoScroll)
        NeededBars(W, H, SW, SH, in.ScrollBarWidth, in.ScrollBarHeight, out.HorizontalBar, out.VerticalBar);
    out.CW = SW - (out.VerticalBar ? in.ScrollBarWidth : 0);
    out.CH = SH - (out.HorizontalBar ? in.ScrollBarHeight : 0);

    // The paint box: the picture's size where it is larger than the client,
    // else the visible client (so a bar does not bring up the other one).
    out.ImageWidth = W > out.CW ? W : out.CW;
    out.ImageHeight = H > out.CH ? H : out.CH;

    const bool centred = (in.ZoomImage && in.KeepProportions) || (!in.ZoomImage && in.CenterImage);
    if (centred) {
        // Never left of or above the area, also when a scroll bar takes room.
        out.X = W < SW ? std::max(0, out.CW / 2 - W / 2) : 0;
        out.Y = H < SH ? std::max(0, out.CH / 2 - H / 2) : 0;
    }
    return out;
}

// ---------------------------------------------------------------------------

TShowForm::TShowForm() : TForm(Qt::Window), ui(std::make_unique<Ui::ShowForm>()) {
    InitShowIcons();
    ui->setupUi(this);
    ZelScrollBox = ui->ZelScrollBox;
    ZelImage = ui->ZelImage;
    NavigationBarPanel = ui->NavigationBarPanel;
    MenuPanel = ui->MenuPanel;
    ToolBar = ui->ToolBar;
    Panel1 = ui->Panel1;
    MediaPlayerPanel = ui->MediaPlayerPanel;
    Panel3 = ui->Panel3;
    FilenameLabel = ui->FilenameLabel;
    MessageLabel = ui->MessageLabel;
    LastZelBtn = ui->LastZelBtn;
    ShowStartBtn = ui->ShowStartBtn;
    ShowPauseBtn = ui->ShowPauseBtn;
    NextZelBtn = ui->NextZelBtn;
    ShowCommentsBtn = ui->ShowCommentsBtn;
    SetDelayBtn = ui->SetDelayBtn;
    ExitBtn = ui->ExitBtn;
    InfoBtn = ui->InfoBtn;
    EnableMusicButton = ui->EnableMusicButton;

    // The designed place of the window in window mode.
    move(378, 221);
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

    ShowForm = this;
}

TShowForm::~TShowForm() { FormDestroy(); }

void TShowForm::SetupToolButtons() {
    struct Button {
        QToolButton* button;
        const char* theme;
        const char* fallback;
        void (TShowForm::*click)();
    };
    const Button buttons[] = {
        {LastZelBtn, "media-skip-backward", "previous", &TShowForm::LastZelBtnClick},
        {ShowStartBtn, "media-playback-start", "start", &TShowForm::ShowStartBtnClick},
        {ShowPauseBtn, "media-playback-pause", "pause", &TShowForm::ShowPauseBtnClick},
        {NextZelBtn, "media-skip-forward", "next", &TShowForm::NextZelBtnClick},
        {ShowCommentsBtn, "insert-text", "comment", &TShowForm::ShowCommentsBtnClick},
        {SetDelayBtn, "preferences-system-time", "pauselength", &TShowForm::SetDelayBtnClick},
        {ExitBtn, "application-exit", "exit", &TShowForm::ExitBtnClick},
        {InfoBtn, "help-about", "info", &TShowForm::InfoBtnClick},
        {EnableMusicButton, "audio-x-generic", "music", &TShowForm::EnableMusicButtonClick},
    };
    for (const Button& b : buttons) {
        b.button->setIcon(ToolIcon(b.theme, b.fallback));
        b.button->setFocusPolicy(Qt::NoFocus);
        b.button->setToolTipDuration(-1);
        const auto click = b.click;
        connect(b.button, &QToolButton::clicked, this, Handler([this, click] { (this->*click)(); }));
    }
}

// --- Lifecycle --------------------------------------------------------------

void TShowForm::FormCreate() {
    FShow = nullptr;
    FOwnedShow.reset();
    CommentsBoxForm = nullptr;
    FScreenBitmap = std::make_unique<TSmoothBitmap>();
    FScreenBitmap->SetPixelFormat(pf24bit);
    FScreenBitmap->Smooth = SmoothScale;
    FFrontBuffer = QImage();
    ZelImage->update();
    // Keeps the screen saver away while the window exists.
    FScreenSaver = std::make_unique<TScreenSaverInhibitor>();
}

void TShowForm::FormDestroy() {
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
    if (FullScreen()) EnsureFullScreenSize();
    // After the window itself is on the screen, so the comments window
    // stays above it.
    QTimer::singleShot(0, this, Handler([this] {
                           if (isVisible() && FShow && FShow->ShowCommentsBox && FCommentsWanted && !CommentsBoxForm)
                               OpenCommentsBox();
                       }));
}

void TShowForm::FormClose(TCloseAction& Action) {
    Action = caFree;
    ZelTimer.SetEnabled(false);
    FFirstTickWaiting = false;
    if (CommentsBoxForm) CloseCommentsBox();
    FMusic->Stop();
}

void TShowForm::FormResize() {
    if (FShow && FShow->Position != -1) {
        const TPicInfoObject* current = FShow->CurrentPicture();
        if (current && current->ZoomImage && FScreenBitmap && !FScreenBitmap->Empty())
            ShowPicture(false);
        else
            UpdateScrollBars();
    }
    UpdateCursor();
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
    FShow->Position = -1;
    if (CommentsBoxForm) {
        TCommentsBoxForm* old = CommentsBoxForm.data();
        CommentsBoxForm = nullptr;
        old->Hide();
        old->Release();
    }
    FCommentsWanted = FShow->ShowCommentsBox;
    FFirstTickDone = false;
    ZelTimer.SetInterval(1);
    ZelTimer.SetEnabled(Run);
    ShowPauseBtn->setEnabled(true);
    ShowStartBtn->setEnabled(false);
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
    StartShow(FShow, false);
    ZelTimer.SetInterval(FShow->Pause);
    FFirstTickDone = true;
    ShowNext(true);
}

void TShowForm::SetWindowMode(bool fullScreen) {
    if (isVisible()) {
        if (fullScreen)
            showFullScreen();
        else
            showNormal();
        if (fullScreen) EnsureFullScreenSize();
    } else {
        // Taken over when the window is shown.
        setWindowState(fullScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
    }
}

void TShowForm::EnsureFullScreenSize() {
    // Without a window manager (a kiosk's bare X server) nobody grants the
    // full-screen state: the window then takes the screen itself.
    QTimer::singleShot(FullScreenGrace, this, Handler([this] {
                           if (isVisible() && FullScreen() && screen() && geometry() != screen()->geometry()) {
                               setGeometry(screen()->geometry());
                               // Moving a window ends its full-screen state.
                               setWindowState(windowState() | Qt::WindowFullScreen);
                           }
                       }));
}

bool TShowForm::FullScreen() const { return windowState() & Qt::WindowFullScreen; }

bool TShowForm::Running() const { return !ShowStartBtn->isEnabled() && ShowPauseBtn->isEnabled(); }

bool TShowForm::MusicOffByUser() const { return FMusic->OffByUser(); }

qreal TShowForm::PixelRatio() const { return ZelImage->devicePixelRatioF(); }

// --- The slide timer --------------------------------------------------------

bool TShowForm::WindowReadyForFirstTick() const {
    if (!isVisible()) return false;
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
        if (!FFirstTickWaiting) {
            FFirstTickWaiting = true;
            QTimer::singleShot(FirstTickPoll, this, Handler([this] { FirstTickCheck(); }));
        }
        return;
    }
    FFirstTickDone = true;
    ZelTimer.SetEnabled(false);
    if (FShow) ZelTimer.SetInterval(FShow->Pause);
    ShowNext(true);
}

void TShowForm::ShowNext(bool Load) { ChangePicture(true, Load); }

void TShowForm::ShowPrevious() { ChangePicture(false, true); }

void TShowForm::ChangePicture(bool forward, bool load) {
    ZelTimer.SetEnabled(false);
    if (!FShow) return;
    const int count = FShow->Count();
    auto step = [&] {
        if (forward)
            FShow->NextPicture();
        else
            FShow->PrevPicture();
    };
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
    SetFormStyle(fsNormal);
    if (SpeedChgForm) {
        SpeedChgForm->SetPopupParent(this);
        SpeedChgForm->ShowModal();
    }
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

void TShowForm::MediaPlayerNotify() { FMusic->Notify(); }

void TShowForm::FormKeyUp(int& Key, Qt::KeyboardModifiers) {
    switch (Key) {
    case Qt::Key_Escape: ExitBtnClick(); break;
    case Qt::Key_Space:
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

void TShowForm::UpdateFormStyle() { SetFormStyle(FullScreen() ? fsNormal : fsStayOnTop); }

// --- Comments window --------------------------------------------------------

void TShowForm::OpenCommentsBox() {
    if (CommentsBoxForm) {
        TCommentsBoxForm* old = CommentsBoxForm.data();
        CommentsBoxForm = nullptr;
        old->Hide();
        old->Release();
    }
    TCommentsBoxForm* box = CreateForm<TCommentsBoxForm>();
    CommentsBoxForm = box;
    box->SetPopupParent(this);
    const TPicInfoObject* current = FShow ? FShow->CurrentPicture() : nullptr;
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
    FCommentsWanted = false;
}

// --- Music ------------------------------------------------------------------

void TShowForm::StartMusic() {
    EnableMusicButton->setEnabled(false);
    if (!FShow) return;
    FMusic->Start(FShow->PlayMusic, FShow->MusicFileName, FShow->FileName, FShow->AutoRewind);
    EnableMusicButton->setEnabled(FMusic->Enabled());
}

// --- Showing a picture --------------------------------------------------------

void TShowForm::ShowPicture(bool Load) {
    if (!FShow || !FScreenBitmap) return;
    const TPicInfoObject* found = FShow->CurrentPicture();
    if (!found) return;
    const TPicInfoObject record = *found;  // taken once
    const QString located = LocateFile(record.FileName, FShow->FileName);
    TPicture picture;
    if (Load) {
        FilenameLabel->SetFileName(QString());
        MessageLabel->setText(FShow->ShowFilenameInNavigationBar
                                  ? QFileInfo(located).fileName() + QStringLiteral(" wird geladen... ")
                                  : QStringLiteral("Bitte warten, Bild wird geladen... "));
        // Loading blocks the window until it ends.
        MessageLabel->repaint();
        FilenameLabel->repaint();
        if (!ZelScrollBox->widgetResizable())
            ZelImage->setGeometry(0, 0, ZelScrollBox->viewport()->width(), ZelScrollBox->viewport()->height());
        const int code = LoadPicture(record.FileName, FShow->FileName, picture);
        if (code != lpOK) {
            if (!ShowErrorInShow) {
                // Skipped: the next tick comes at once.
                ZelTimer.SetInterval(1);
                return;
            }
            const qreal ratio = PixelRatio();
            DrawErrorPicture(picture, int(std::lround(ZelImage->width() * ratio)),
                             int(std::lround(ZelImage->height() * ratio)), code);
        }
    } else {
        auto copy = std::make_unique<TSmoothBitmap>(*FScreenBitmap);
        copy->Smooth = SmoothScale;
        picture.SetGraphic(std::move(copy));
    }
    LayoutPicture(picture, record, Load);
    if (CommentsBoxForm) CommentsBoxForm->SetComment(record.Comment);
    MessageLabel->clear();
    FilenameLabel->SetFileName(FShow->ShowFilenameInNavigationBar ? located : QString());
}

void TShowForm::LayoutPicture(TPicture& picture, const TPicInfoObject& record, bool load) {
    const qreal ratio = PixelRatio();
    const int bar = ZelScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ZelScrollBox);
    TPictureLayoutInput in;
    in.PW = picture.Width();
    in.PH = picture.Height();
    in.SW = int(std::lround(ZelScrollBox->width() * ratio));
    in.SH = int(std::lround(ZelScrollBox->height() * ratio));
    in.ScrollBarWidth = in.ScrollBarHeight = int(std::lround(bar * ratio));
    in.ZoomImage = record.ZoomImage;
    in.KeepProportions = record.KeepProportions;
    in.CenterImage = record.CenterImage;
    const TPictureLayout layout = ComputePictureLayout(in);

    ZelScrollBox->verticalScrollBar()->setValue(0);
    ZelScrollBox->horizontalScrollBar()->setValue(0);
    ZelScrollBox->setHorizontalScrollBarPolicy(layout.HorizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    ZelScrollBox->setVerticalScrollBarPolicy(layout.VerticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (layout.Aligned) {
        ZelScrollBox->setWidgetResizable(true);
    } else {
        ZelScrollBox->setWidgetResizable(false);
        ZelImage->resize(int(std::ceil(layout.ImageWidth / ratio)), int(std::ceil(layout.ImageHeight / ratio)));
    }
    if (FScreenBitmap->Width() != layout.ImageWidth) FScreenBitmap->SetWidth(layout.ImageWidth);
    if (FScreenBitmap->Height() != layout.ImageHeight) FScreenBitmap->SetHeight(layout.ImageHeight);
    PresentPicture(picture, record, load, layout);
}

void TShowForm::PresentPicture(TPicture& picture, const TPicInfoObject& record, bool load,
                               const TPictureLayout& layout) {
    RenderPicture(picture, record, load, layout);
    // The working picture is not needed any more.
    picture.SetGraphic(nullptr);
    BringToScreen(FShow->UseBlendings && load);
}

void TShowForm::RenderPicture(TPicture& picture, const TPicInfoObject& record, bool load,
                              const TPictureLayout& layout) {
    TCanvas& canvas = FScreenBitmap->Canvas();
    canvas.BrushColor = record.BgColor;
    canvas.BrushStyle = bsSolid;
    canvas.FillRect(QRect(0, 0, FScreenBitmap->Width(), FScreenBitmap->Height()));
    if (TGraphic* graphic = picture.Graphic(); graphic && layout.W > 0 && layout.H > 0)
        canvas.StretchDraw(QRect(layout.X, layout.Y, layout.W, layout.H), *graphic);
    if (load) DrawComment(record);
    canvas.Release();
}

void TShowForm::DrawComment(const TPicInfoObject& record) {
    if (!record.ShowComment || FShow->ShowNoDescription || record.Comment.isEmpty()) return;
    const qreal ratio = PixelRatio();
    TCanvas& canvas = FScreenBitmap->Canvas();
    const QRect base(0, 0, FScreenBitmap->Width() - 3, FScreenBitmap->Height() - 3);
    // 18 points at the forms' 96 dots per inch, in device pixels.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(24 * ratio))));
    canvas.Font = font;
    canvas.BrushStyle = bsClear;
    canvas.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QString text = PlainComment(record.Comment);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    const int d = std::max(1, int(std::lround(ratio)));
    const QPoint outline[4] = {{d, d}, {-d, d}, {-d, -d}, {d, -d}};
    canvas.FontColor = clBlack;
    for (const QPoint& offset : outline) canvas.DrawText(base.translated(offset), text, flags);
    canvas.FontColor = clWhite;
    canvas.DrawText(base, text, flags);
}

void TShowForm::ResizeFrontBuffer(int width, int height) {
    if (FFrontBuffer.width() == width && FFrontBuffer.height() == height) return;
    // A 32-bit buffer beside the screen bitmap: refused beyond the memory cap
    // like any picture, before it is allocated.
    GraphicsLimits::CheckPictureSize(std::int64_t(width) * 4 / 3, height);
    QImage buffer(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    buffer.fill(Qt::black);
    if (!FFrontBuffer.isNull() && !buffer.isNull()) {
        // What is on the screen stays where it was until it is overdrawn.
        QPainter p(&buffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, FFrontBuffer);
    }
    FFrontBuffer = std::move(buffer);
}

void TShowForm::BringToScreen(bool transition) {
    ResizeFrontBuffer(FScreenBitmap->Width(), FScreenBitmap->Height());
    const qreal ratio = PixelRatio();
    TBlendTarget target;
    target.Buffer = &FFrontBuffer;
    target.Repaint = [this, ratio](const QRegion& region) {
        if (ratio == 1.0) {
            ZelImage->repaint(region);
            return;
        }
        QRegion logical;
        for (const QRect& r : region) {
            const int left = int(std::floor(r.left() / ratio));
            const int top = int(std::floor(r.top() / ratio));
            const int right = int(std::ceil((r.right() + 1) / ratio));
            const int bottom = int(std::ceil((r.bottom() + 1) / ratio));
            logical += QRect(left, top, right - left, bottom - top);
        }
        ZelImage->repaint(logical);
    };
    if (transition)
        ShowRandomBlending(*FScreenBitmap, target);
    else
        BlendCopy(*FScreenBitmap, target);
}

void TShowForm::UpdateScrollBars() {
    if (ZelScrollBox->widgetResizable()) return;
    const int bar = ZelScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ZelScrollBox);
    bool horizontal = false, vertical = false;
    NeededBars(ZelImage->width(), ZelImage->height(), ZelScrollBox->width(), ZelScrollBox->height(), bar, bar,
               horizontal, vertical);
    ZelScrollBox->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    ZelScrollBox->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TShowForm::ZelImagePaint(QPainter& painter, const QRect& dirty) {
    const qreal ratio = PixelRatio();
    const QRectF shown(0, 0, FFrontBuffer.width() / ratio, FFrontBuffer.height() / ratio);
    if (!FFrontBuffer.isNull()) painter.drawImage(shown, FFrontBuffer);
    // Black around what the buffer covers.
    const QRegion rest = QRegion(dirty) - QRegion(shown.toAlignedRect());
    for (const QRect& r : rest) painter.fillRect(r, Qt::black);
}
