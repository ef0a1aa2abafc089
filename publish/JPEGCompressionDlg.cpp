#include "publish/JPEGCompressionDlg.h"

#include "platform/graphics/JPEG.h"
#include "publish/JPEGCompressionDlgForm.h"

void SetCompression(TJPEGImage& jpeg, const TJPEGCompression& compression) {
    jpeg.SetCompressionQuality(compression.Quality);
    jpeg.SetProgressiveEncoding(compression.Progressive != 0);
}

TJPEGCompressionDlg::TJPEGCompressionDlg(QObject* owner) : QObject(owner) {}

TJPEGCompressionDlg::~TJPEGCompressionDlg() = default;

void TJPEGCompressionDlg::SetJPEG(TJPEGImage* value) {
    if (FOwned && FOwned.get() != value) FOwned.reset();
    FJPEG = value;
    if (AutoSetCompression && value) TakeFrom(*value);
}

void TJPEGCompressionDlg::ApplyTo(TJPEGImage& jpeg) const { SetCompression(jpeg, Compression); }

void TJPEGCompressionDlg::TakeFrom(const TJPEGImage& jpeg) {
    Compression.Quality = std::uint8_t(jpeg.CompressionQuality());
    Compression.Progressive = jpeg.ProgressiveEncoding() ? 1 : 0;
}

bool TJPEGCompressionDlg::Execute() {
    auto form = MakeForm<TJPEGCompressPrefsForm>();
    if (!FJPEG) {
        FOwned = std::make_unique<TJPEGImage>();
        FJPEG = FOwned.get();
        DrawTestPicture(*form, *FJPEG);
    }
    TJPEGImage& jpeg = *FJPEG;
    TJPEGCompression before;
    before.Quality = std::uint8_t(jpeg.CompressionQuality());
    before.Progressive = jpeg.ProgressiveEncoding() ? 1 : 0;
    ApplyTo(jpeg);
    form->SetImage(jpeg);
    form->SetPreviewVisible(Preview);
    const bool ok = form->ShowModal() == mrOk;
    form.reset();
    if (!ok) {
        SetCompression(jpeg, before);  // as it was before Execute
        return false;
    }
    if (AutoSetCompression) {
        TakeFrom(jpeg);
        ApplyTo(jpeg);
    } else {
        TJPEGCompression chosen;
        chosen.Quality = std::uint8_t(jpeg.CompressionQuality());
        chosen.Progressive = jpeg.ProgressiveEncoding() ? 1 : 0;
        ApplyTo(jpeg);
        Compression = chosen;
    }
    return true;
}
