// Arbitrary bytes as a slide-show document: the chunk container and the older
// format. Whatever loads is saved and read back, and must be the same
// document.
#include "FuzzInput.h"

#include "core/Setup.h"

namespace {

bool SameRecord(const TPicInfoObject& a, const TPicInfoObject& b) {
    return a.FileName == b.FileName && a.Comment == b.Comment && a.ShowImage == b.ShowImage &&
           a.ZoomImage == b.ZoomImage && a.KeepProportions == b.KeepProportions && a.CenterImage == b.CenterImage &&
           a.ShowComment == b.ShowComment && a.BgColor == b.BgColor;
}

// Everything the file holds; the name differs, and a shuffled order is new.
bool SameDocument(const TLumivex& a, const TLumivex& b) {
    if (a.RandomOrder != b.RandomOrder || a.Pause != b.Pause ||
        a.ShowFilenameInNavigationBar != b.ShowFilenameInNavigationBar || a.ShowNoDescription != b.ShowNoDescription ||
        a.StartFullScreen != b.StartFullScreen || a.ShowNavigationBar != b.ShowNavigationBar ||
        a.ShowCommentsBox != b.ShowCommentsBox || a.PlayMusic != b.PlayMusic || a.MusicFileName != b.MusicFileName ||
        a.AutoRewind != b.AutoRewind || a.UseBlendings != b.UseBlendings || a.Position != b.Position ||
        a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!SameRecord(*a.GetItem(i), *b.GetItem(i))) return false;
    return a.RandomOrder || a.Order() == b.Order();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::Input input;
    TLumivex doc;
    if (!doc.LoadFromFile(input.Set(data, size))) return 0;
    Fuzz::Check(int(doc.Order().size()) == doc.Count(), "the play order covers every picture");

    const QString copy = Fuzz::ScratchPath(QStringLiteral("copy.lvx"));
    Fuzz::Check(doc.SaveToFile(copy), "a loaded document saves");
    TLumivex back;
    Fuzz::Check(back.LoadFromFile(copy), "a saved document loads");
    Fuzz::Check(SameDocument(doc, back), "the saved document reads back as it was loaded");
    return 0;
}
