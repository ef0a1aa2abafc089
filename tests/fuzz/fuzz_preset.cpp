// Arbitrary bytes as a web-album preset file. Whatever loads is saved and
// loaded again, and must be the same settings; a file that does not load
// leaves the settings as they were.
#include "FuzzInput.h"

#include "core/QyFile.h"
#include "publish/HTMLPreset.h"
#include "tests/publish/PresetFields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::Input input;
    TMyHTMLPreset preset;
    const QStringList defaults = PresetFields(preset);
    try {
        preset.LoadFromFile(input.Set(data, size));
    } catch (const Exception&) {
        Fuzz::Check(PresetFields(preset) == defaults, "a file that does not load changes nothing");
        return 0;
    }
    Fuzz::Check(!ValidLinkFormat(preset.NavPrev) || FormatOneString(preset.NavPrev, QStringLiteral("x")).size() <=
                                                        preset.NavPrev.size() * (MaxFormatWidth + 1),
                "a link format stays bounded");

    const QString copy = Fuzz::ScratchPath(QStringLiteral("copy.HTMLPreset"));
    preset.SaveToFile(copy);
    TMyHTMLPreset back;
    back.LoadFromFile(copy);
    Fuzz::Check(PresetFields(back) == PresetFields(preset), "the saved preset loads as it was loaded");
    return 0;
}
