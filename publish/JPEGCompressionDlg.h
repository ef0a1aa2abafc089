#pragma once
// The JPEG compression of the web album's pictures and thumbnails: the
// two-byte record, its application to a JPEG picture, and the component
// that lets the user choose it in the compression form.
#include <QObject>

#include <cstdint>
#include <memory>

class TJPEGImage;

// Stored in this form in the preset file: byte 0, then byte 1.
struct TJPEGCompression {
    std::uint8_t Progressive = 0;  // 1: progressive encoding, 0: baseline
    std::uint8_t Quality = 70;     // 0..100; the encoder takes 0 as 1
    friend bool operator==(const TJPEGCompression&, const TJPEGCompression&) = default;
};
static_assert(sizeof(TJPEGCompression) == 2);

void SetCompression(TJPEGImage& jpeg, const TJPEGCompression& compression);

class TJPEGCompressionDlg : public QObject {
    Q_OBJECT
public:
    explicit TJPEGCompressionDlg(QObject* owner = nullptr);
    ~TJPEGCompressionDlg() override;

    // The picture the form previews; the dialog's own test picture when none
    // was given (made by the first Execute, kept for later ones).
    TJPEGImage* JPEG() const { return FJPEG; }
    void SetJPEG(TJPEGImage* value);
    bool OwnsJPEG() const { return FOwned != nullptr; }

    TJPEGCompression Compression;
    bool AutoSetCompression = true;
    bool Preview = true;

    void ApplyTo(TJPEGImage& jpeg) const;
    void TakeFrom(const TJPEGImage& jpeg);
    // Shows the form modally; true when it was closed with OK. A cancelled
    // form changes neither Compression nor the picture.
    bool Execute();

private:
    TJPEGImage* FJPEG = nullptr;
    std::unique_ptr<TJPEGImage> FOwned;
};
