#pragma once
// The presentation window: shows a slide-show document picture by picture,
// full screen or in a window, for the editor and for the player.
//
// Who creates it calls Create() (FormCreate) right after construction, so a
// derived window's FormCreate runs (the player reads its settings before the
// screen bitmap is made). The window borrows a document handed to StartShow
// and owns one it loads itself (LoadAndStart, or StartShow with ownership).
//
// TShowForm is written in three files: Show.cpp (components, commands, keys,
// the timer and the music), ShowPicture.cpp (loading, laying out and
// bringing one picture to the screen), ShowScreen.cpp (full screen or the
// window, with or without a window manager).
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "platform/system/Timer.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdDialogs.h"
#include "ui_ShowForm.h"

class QMoveEvent;
class TCommentsBoxForm;
class TLumivex;
class TMediaPlayer;
class TPicture;
class TPicInfoObject;
class TScreenSaverInhibitor;
class TShowMusic;
class TSmoothBitmap;

// The size and place of a picture in the picture area, from its three display
// switches. All values in device pixels. PW, PH: the picture's size; SW, SH:
// the outer size of the scroll box; ScrollBarWidth/Height: the room a
// vertical/horizontal scroll bar takes.
struct TPictureLayoutInput {
    int PW = 0, PH = 0;
    int SW = 0, SH = 0;
    int ScrollBarWidth = 0, ScrollBarHeight = 0;
    bool ZoomImage = true, KeepProportions = true, CenterImage = true;
};
struct TPictureLayout {
    bool AutoScroll = false;                          // scroll bars may show
    bool HorizontalBar = false, VerticalBar = false;  // the ones that do
    bool Aligned = false;                             // the paint box fills the scroll box
    int CW = 0, CH = 0;                               // client size with those bars
    int X = 0, Y = 0, W = 0, H = 0;                   // where the picture is drawn
    int ImageWidth = 0, ImageHeight = 0;              // the paint box and the screen bitmap
};
TPictureLayout ComputePictureLayout(const TPictureLayoutInput& in);

// The part of a comment (lines broken by '\n') that can show in a field of
// width x height pixels when it is wrapped at word boundaries, in a font
// whose lines are at least lineHeight pixels high: what a longer comment
// holds beyond it lies below or right of the field. Every character takes at
// least one pixel, so a run of more than width + 1 letters or blanks ends
// past the right edge, and a line holds no more than two such runs.
QString VisibleCommentText(const QString& text, int width, int height, int lineHeight);

// Where the show window goes in window mode. designed: the window with its
// frame at the designed place and size; available: the screen's area left
// by panels. The designed place and size stay where they fit; otherwise the
// window moves left and up (never past the area's left or top edge) and
// shrinks only where the area is smaller than the window.
QRect FitWindowIntoArea(const QRect& designed, const QRect& available);

// The presentation window. The components of its form description are
// members under their own names (ZelScrollBox, ZelImage, the tool buttons).
class TShowForm : public TForm, public Ui::ShowForm {
    Q_OBJECT
public:
    TShowForm();
    ~TShowForm() override;

    // Components that the form description does not hold.
    TTimer ZelTimer;
    std::unique_ptr<TMediaPlayer> MediaPlayer;
    // Used by the comments window; they keep their last choice while the
    // show window lives.
    TFontDialog FontDialog1;
    TColorDialog ColorDialog1;

    // The document being presented (set through StartShow only).
    TLumivex* FShow = nullptr;

    void LoadAndStart(const QString& FileName);
    // Borrows the document: the caller keeps and frees it.
    void StartShow(TLumivex* Show, bool Run);
    // Takes the document over.
    void StartShow(std::unique_ptr<TLumivex> Show, bool Run);
    void ShowNext(bool Load);
    void ShowPrevious();
    void ShowPicture(bool Load);
    void OpenCommentsBox();
    void CloseCommentsBox();
    void StartMusic();
    void UpdateCursor();
    void SetNavigationBarVisible(bool Visible);
    void UpdateFormStyle();
    // Presents another document in the same window (the player): loads it
    // into the current document, then shows its first picture at once.
    virtual void OpenShow(const QString& FileName);

    // Handlers of the components.
    void ZelTimerTimer();
    void ShowPauseBtnClick();
    void ShowStartBtnClick();
    void LastZelBtnClick();
    void NextZelBtnClick();
    void SetDelayBtnClick();
    void ShowCommentsBtnClick();
    void EnableMusicButtonClick();
    virtual void InfoBtnClick();
    virtual void ExitBtnClick();
    void ZelImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ZelImagePaint(QPainter& painter, const QRect& dirty);

    // State, for the pause dialog, the player and tests.
    bool Running() const;
    bool FullScreen() const;
    TSmoothBitmap* ScreenBitmap() const { return FScreenBitmap.get(); }
    const QImage& FrontBuffer() const { return FFrontBuffer; }
    // How many characters of the last comment drawn went to the text layout.
    qsizetype CommentLaidOut() const { return FCommentLaidOut; }
    // Device pixels per logical pixel of the picture area.
    qreal PixelRatio() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormResize() override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyUp(int& Key, Qt::KeyboardModifiers Shift) override;
    void FormKeyPress(QChar& Key) override;
    void FormDestroy();
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

    std::unique_ptr<TSmoothBitmap> FScreenBitmap;

private:
    void SetupToolButtons();
    void LayoutPicture(TPicture& picture, const TPicInfoObject& record, bool load);
    void PresentPicture(TPicture& picture, const TPicInfoObject& record, bool load, const TPictureLayout& layout);
    void RenderPicture(TPicture& picture, const TPicInfoObject& record, bool load, const TPictureLayout& layout);
    void DrawComment(const TPicInfoObject& record);
    void BringToScreen(bool transition);
    void ResizeFrontBuffer(int width, int height);
    void UpdateScrollBars();
    // Runs a picture change; an error reaches the default message once and
    // the slide timer restarts after the box closed.
    void ChangePicture(bool forward, bool load);
    bool WindowReadyForFirstTick() const;
    void FirstTickCheck();
    void SetWindowMode(bool fullScreen);
    void EnsureFullScreenSize();
    void TakeFullScreen();
    // The designed place in window mode, fitted into the screen's area.
    void PlaceInWindowMode();
    void PlaceAgainWithTheFrame();

    std::unique_ptr<TShowMusic> FMusic;
    std::unique_ptr<TScreenSaverInhibitor> FScreenSaver;
    std::unique_ptr<TLumivex> FOwnedShow;
    QImage FFrontBuffer;
    bool FCommentsWanted = false;
    qsizetype FCommentLaidOut = 0;
    bool FFirstTickDone = false;
    bool FFirstTickWaiting = false;
    qint64 FShownAt = 0;            // ms since epoch when the window was shown
    QSize FDesignedSize;            // the client size of the form description
    QSize FPlacedSize;              // the client size the last placement gave
    bool FPlacedWithFrame = false;  // the window frame was known when placed
};

// The presentation window, and the comments window while one is open.
extern QPointer<TShowForm> ShowForm;
extern QPointer<TCommentsBoxForm> CommentsBoxForm;
