#pragma once
// Windows metafiles: WMF through libwmf, EMF through libemf2svg, each
// turned into SVG once at loading and drawn through QtSvg at any size. The
// converters run in a child process (see Isolated.h): they read outside
// input and are not robust against damaged files.
#include "platform/graphics/Graphics.h"

#include <QByteArray>
#include <QRectF>

#include <memory>

class QSvgRenderer;

class TMetafile : public TGraphic {
public:
    TMetafile();
    ~TMetafile() override;
    TMetafile(const TMetafile& other);
    TMetafile& operator=(const TMetafile& other);

    const char* ClassName() const override { return "TMetafile"; }
    // The picture's own size at 96 dpi: a placeable WMF's bounding box over
    // its units per inch, an EMF's frame (0.01 mm).
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // Draws without a background: what the metafile leaves free shows what
    // was there before.
    void Draw(TCanvas& canvas, const QRect& rect) override;
    // WMF (placeable or not) or EMF, told apart by content. A file neither
    // library reads is EInvalidGraphic.
    void LoadFromStream(QIODevice& stream) override;
    // Writes the file as it was loaded.
    void SaveToStream(QIODevice& stream) override;
    void Assign(const TGraphic& source) override;
    std::unique_ptr<TGraphic> Clone() const override;

    bool Enhanced() const { return FEnhanced; }
    // The SVG the picture is drawn from and the part of it that is the
    // picture (for tests and diagnostics).
    const QByteArray& Svg() const { return FSvg; }
    QRectF ViewBox() const { return FViewBox; }

private:
    QByteArray FData;
    QByteArray FSvg;
    std::shared_ptr<QSvgRenderer> FRenderer;  // read-only after loading
    QRectF FViewBox;
    int FWidth = 0;
    int FHeight = 0;
    bool FEnhanced = false;
};
