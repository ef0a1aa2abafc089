#pragma once
// A marquee: scrolls its caption to the left by one character per tick of
// its own timer; after the last character the whole text comes again.
#include <QLabel>

#include <memory>

class TTimer;

class TScrollLabel : public QLabel {
public:
    explicit TScrollLabel(QWidget* parent = nullptr);
    ~TScrollLabel() override;

    int Interval() const { return FInterval; }
    void SetInterval(int milliseconds);
    // The whole text; the label shows the part from the scroll position on.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    bool Active() const;
    void SetActive(bool active);

    // One tick of the timer.
    void ScrollStep();
    int ScrollPos() const { return FScrollPos; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::unique_ptr<TTimer> FTimer;
    int FInterval = 100;
    QString FCaption;
    int FScrollPos = 0;  // 1-based index of the first character shown; 0 after a new caption
};
