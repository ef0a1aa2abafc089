#pragma once
// JPEG pictures over libjpeg-turbo. The compressed data is kept as loaded;
// the pixels are decoded on first need (drawing, DIBNeeded) at the chosen
// scale, and a picture made from a bitmap is compressed on first need
// (saving, Compress) with the chosen quality and progressive flag.
#include "platform/graphics/Graphics.h"

#include <QByteArray>

#include <functional>
#include <memory>

enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TProgressStage { psStarting, psRunning, psEnding };

// Called while a picture is decoded or encoded, percentDone 0..100.
using TProgressEvent = std::function<void(TGraphic& sender, TProgressStage stage, int percentDone)>;

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    TJPEGImage(const TJPEGImage& other);
    TJPEGImage& operator=(const TJPEGImage& other);
    ~TJPEGImage() override;

    const char* ClassName() const override { return "TJPEGImage"; }
    // The size of the decoded pixels: the file's size at the current scale
    // (rounded up, as the decoder does), or the assigned bitmap's size.
    int Width() const override;
    int Height() const override;
    void Draw(TCanvas& canvas, const QRect& rect) override;
    // Reads the whole stream and its header; the pixels wait for first use.
    // Anything libjpeg refuses is EInvalidGraphic.
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    // From another JPEG picture (data and settings) or from a bitmap, which
    // is compressed when the data is first needed.
    void Assign(const TGraphic& source) override;
    // Takes the bitmap over as the picture to compress, without copying its
    // pixels (a large picture is encoded with no second copy in memory).
    void AssignBitmap(std::unique_ptr<TBitmap> bitmap);
    std::unique_ptr<TGraphic> Clone() const override;

    // Size in the file, whatever the scale.
    int ImageWidth() const { return FImageWidth; }
    int ImageHeight() const { return FImageHeight; }
    bool IsProgressive() const { return FProgressive; }

    TJPEGScale Scale() const { return FScale; }
    void SetScale(TJPEGScale scale);  // drops pixels decoded at another scale
    TJPEGPerformance Performance() const { return FPerformance; }
    void SetPerformance(TJPEGPerformance performance);
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool grayscale);

    // Encoding settings. A quality of 0 reaches the encoder, which treats it
    // as 1; values above 100 are taken as 100.
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int quality);
    bool ProgressiveEncoding() const { return FProgressiveEncoding; }
    void SetProgressiveEncoding(bool progressive);

    // Decodes the pixels now unless they are there.
    void DIBNeeded();
    // Compresses the bitmap now unless the data is there.
    void JPEGNeeded();
    void Compress() { JPEGNeeded(); }
    // Drops the decoded pixels (the data stays); the next use decodes again.
    void FreeBitmap();
    // The decoded pixels (24 bit), decoding them first when needed.
    const TBitmap& Bitmap();
    // Decodes straight into target's rows as a 24-bit bitmap of Width() ×
    // Height(), without keeping a copy here (picture loading). The memory
    // cap is checked before anything is allocated.
    void DecodeInto(TBitmap& target);
    // The compressed data (compressing first when needed).
    const QByteArray& Data();

    TProgressEvent OnProgress;

private:
    void ReadHeader();
    void DropData();
    void Progress(TProgressStage stage, int percent);
    QByteArray FData;
    std::unique_ptr<TBitmap> FBitmap;
    bool FDataFromBitmap = false;  // FData was compressed from FBitmap here
    int FImageWidth = 0;
    int FImageHeight = 0;
    bool FProgressive = false;
    TJPEGScale FScale = jsFullSize;
    TJPEGScale FBitmapScale = jsFullSize;
    bool FBitmapGrayscale = false;
    TJPEGPerformance FPerformance = jpBestQuality;
    bool FGrayscale = false;
    int FQuality = 90;
    bool FProgressiveEncoding = false;
};
