// Arbitrary bytes as a profile file, and a section, key and value cut out of
// them (chosen by the input's last bytes) to read and to write. Reading never
// fails; a write that reports success is read back as written and leaves
// every other key as it was; one that reports failure leaves the file alone.
#include "FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>

#include "platform/system/Codec1252.h"
#include "platform/system/IniFile.h"

namespace {

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    Fuzz::Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
}

// What the profile rules make of a written value on reading.
QString AsRead(const QString& value) {
    qsizetype b = 0, e = value.size();
    while (b < e && (value[b] == u' ' || value[b] == u'\t')) ++b;
    while (e > b && (value[e - 1] == u' ' || value[e - 1] == u'\t')) --e;
    QString v = value.mid(b, e - b);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    return v.left(TIniFile::MaxValueLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    struct Slice {
        std::uint16_t At;
        std::uint16_t Length;
    };
    Slice slices[5];
    for (Slice& s : slices) {
        s.At = provider.ConsumeIntegral<std::uint16_t>();
        s.Length = provider.ConsumeIntegralInRange<std::uint16_t>(0, 40);
    }
    slices[2].Length = provider.ConsumeIntegral<std::uint16_t>() % 1100;  // values reach past the limit
    const std::vector<std::uint8_t> body = provider.ConsumeRemainingBytes<std::uint8_t>();
    const QByteArray file(reinterpret_cast<const char*>(body.data()), qsizetype(body.size()));
    const QString text = Codec1252::Decode(file);
    const auto cut = [&](const Slice& s) {
        return text.isEmpty() ? QString() : text.mid(s.At % text.size(), s.Length);
    };
    const QString section = cut(slices[0]), key = cut(slices[1]), value = cut(slices[2]);
    const QString otherSection = cut(slices[3]), otherKey = cut(slices[4]);

    const QString path = Fuzz::ScratchPath(QStringLiteral("profile.ini"));
    WriteFileBytes(path, file);
    TIniFile ini(path);
    const QString missing = QStringLiteral("\x01missing");
    Fuzz::Check(ini.ReadString(section, key, missing).size() <= TIniFile::MaxValueLength, "values are cut");
    ini.ReadInteger(section, key, 0);
    ini.SectionExists(section);
    const QString otherBefore = ini.ReadString(otherSection, otherKey, missing);

    if (!ini.WriteString(section, key, value)) {
        Fuzz::Check(FileBytes(path) == file, "a refused write leaves the file");
        return 0;
    }
    Fuzz::Check(ini.ReadString(section, key, missing) == AsRead(value), "a written value reads back");
    Fuzz::Check(ini.SectionExists(section) && ini.ValueExists(section, key), "a written key exists");
    const bool same =
        otherSection.compare(section, Qt::CaseInsensitive) == 0 && otherKey.compare(key, Qt::CaseInsensitive) == 0;
    Fuzz::Check(ini.ReadString(otherSection, otherKey, missing) == (same ? AsRead(value) : otherBefore),
                "a write keeps every other key");
    const QByteArray written = FileBytes(path);
    Fuzz::Check(ini.WriteString(section, key, value) && FileBytes(path) == written, "writing again changes nothing");
    return 0;
}
