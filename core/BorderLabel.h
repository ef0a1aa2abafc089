#pragma once
// A label that draws its text with a one-pixel outline in a second colour.
#include "platform/graphics/Colors.h"

#include <QWidget>

class TBorderLabel : public QWidget {
public:
    explicit TBorderLabel(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor color);
    // Horizontal part: left, right or centred text; vertical part: the layout
    // (top, centre, bottom).
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment alignment);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool show);
    // Background and text colour; they live in the widget's palette (window
    // and window-text roles), so a parent's colours are inherited until set.
    TColor Color() const;
    void SetColor(TColor color);
    TColor FontColor() const;
    void SetFontColor(TColor color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextFlags() const;
    QRect CalcRect(const QRect& rect, int flags) const;
    void DrawBorderText(QPainter& painter, const QRect& rect, int flags);
    void AdjustBounds();

    QString FCaption;
    TColor FBorderColor = clWhite;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FAutoSize = true;
    bool FShowAccelChar = true;
};
