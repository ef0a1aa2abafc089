/*
 * Carries the compression setting between its two-byte record, a JPEG picture and the form where
 * the user changes it. Execute applies the record to the picture, lets the form edit it and reads
 * the choice back from the picture. FJPEG points to the caller's picture or to the test picture
 * held by FOwned.
 */
#include "publish/JPEGCompressionDlg.h"

#include "platform/graphics/JPEG.h"
#include "publish/JPEGCompressionDlgForm.h"

namespace {

TJPEGCompression CompressionOf(const TJPEGImage& jpeg) {
    return {std::uint8_t(jpeg.ProgressiveEncoding() ? 1 : 0), std::uint8_t(jpeg.CompressionQuality())};
}

}  // namespace

void SetCompression(TJPEGImage& jpeg, const TJPEGCompression& compression) {
    jpeg.SetCompressionQuality(compression.Quality);
    jpeg.SetProgressiveEncoding(compression.Progressive != 0);
}

TJPEGCompressionDlg::TJPEGCompressionDlg(QObject* owner) : QObject(owner) {}

TJPEGCompressionDlg::~TJPEGCompressionDlg() = default;

void TJPEGCompressionDlg::SetJPEG(TJPEGImage* value) {
    // Setting the test picture again keeps it; a caller's picture is not owned and must outlive
    // its use here.
    if (FOwned && FOwned.get() != value) FOwned.reset();
    FJPEG = value;
    if (AutoSetCompression && value) TakeFrom(*value);
}

void TJPEGCompressionDlg::ApplyTo(TJPEGImage& jpeg) const { SetCompression(jpeg, Compression); }

void TJPEGCompressionDlg::TakeFrom(const TJPEGImage& jpeg) { Compression = CompressionOf(jpeg); }

bool TJPEGCompressionDlg::Execute() {
    auto form = MakeForm<TJPEGCompressPrefsForm>();
    if (!FJPEG) {
        FOwned = std::make_unique<TJPEGImage>();
        FJPEG = FOwned.get();
        DrawTestPicture(*form, *FJPEG);
    }
    TJPEGImage& jpeg = *FJPEG;
    // Must be read before ApplyTo overwrites the picture's values, or Cancel could not restore
    // them.
    const TJPEGCompression before = CompressionOf(jpeg);
    ApplyTo(jpeg);
    form->SetImage(jpeg);
    form->SetPreviewVisible(Preview);
    const bool ok = form->ShowModal() == mrOk;
    form.reset();
    if (!ok) {
        SetCompression(jpeg, before);  // as it was before Execute
        return false;
    }
    // The form left the chosen values in the picture; without
    // AutoSetCompression only the dialog keeps them, and the picture gets
    // back the values it was shown with.
    const TJPEGCompression chosen = CompressionOf(jpeg);
    // Compression still holds the old values here, so it may take the chosen ones only after this
    // line.
    if (!AutoSetCompression) ApplyTo(jpeg);
    Compression = chosen;
    return true;
}
