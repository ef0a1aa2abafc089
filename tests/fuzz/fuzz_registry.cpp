// Arbitrary bytes as a file of the settings store. What the parser reads is
// written in the store's form and read again: the same values, and the same
// text once more.
#include "FuzzInput.h"

#include "platform/system/Registry.h"

namespace {

bool SameEntries(const std::vector<TRegistry::Entry>& a, const std::vector<TRegistry::Entry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].Data != b[i].Data) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto entries = TRegistry::Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const TRegistry::Entry& e : entries) Fuzz::Check(!e.Name.isEmpty(), "no value without a name");
    const QString key = QStringLiteral("\\Software\\Tamo-Software\\Lumivex\\2.0 (Shareware)");
    const QByteArray text = TRegistry::Format(key, entries);
    const auto back = TRegistry::Parse(text);
    Fuzz::Check(SameEntries(entries, back), "the written values read back as they were read");
    Fuzz::Check(TRegistry::Format(key, back) == text, "writing what was read back gives the same text");
    return 0;
}
