#pragma once
// The animation control with the system's little file animations, painted
// in code: a sheet flying from folder to folder (copying) or from a folder
// into the waste bin (deleting). A timer steps the frames while active.
#include <QWidget>

#include <memory>

class TTimer;

enum TCommonAVI { aviNone, aviCopyFiles, aviDeleteFile };

class TAnimate : public QWidget {
public:
    explicit TAnimate(QWidget* parent = nullptr);
    ~TAnimate() override;

    TCommonAVI CommonAVI() const { return FCommonAVI; }
    void SetCommonAVI(TCommonAVI avi);
    // On plays from the first frame; off stops at the frame shown.
    bool Active() const;
    void SetActive(bool active);

    int Frame() const { return FFrame; }
    int FrameCount() const;
    // The timer's tick: the next frame, after the last the first again.
    void Step();
    const TTimer& Timer() const { return *FTimer; }

    static constexpr int FrameInterval = 60;  // milliseconds
    QSize sizeHint() const override { return {272, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TCommonAVI FCommonAVI = aviNone;
    int FFrame = 0;
    std::unique_ptr<TTimer> FTimer;
};
