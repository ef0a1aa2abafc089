/*
 * Checks MIDI extraction and the media player's states on files built in memory. The byte builders
 * stack: a track goes into chunks, chunks into a MIDI file, and that into a RIFF wrapper if
 * wanted; tests then damage single fields of the result. Most player tests replace the sound
 * device with a fake whose counters and flags sit in a FakeState shared with the test, which sets
 * Finished and calls Poll by hand to play out the end of a piece. The last test drives the real
 * synthesizer and has to run the event loop until the end is reported.
 */
#include "platform/devices/MediaPlayer.h"

#include "common/TestSupport.h"
#include "platform/system/Application.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// Sizes in the bytes of a chunk header; values past 32 bits are not written.
QByteArray Be32(qint64 v) {
    // Big-endian, as MIDI stores chunk sizes: 12 becomes 00 00 00 0C. The cast to char keeps the
    // low eight bits of each shifted value.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char(v >> (24 - 8 * i));
    return b;
}
QByteArray Le32(qint64 v) {
    // Little-endian, as RIFF stores sizes: 62 becomes 3E 00 00 00.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
    return b;
}
QByteArray Chunk(const char* id, const QByteArray& body, bool riff = false) {
    QByteArray c = QByteArray(id, 4) + (riff ? Le32(body.size()) : Be32(body.size())) + body;
    // A RIFF chunk of odd length is followed by a zero byte that its size field leaves out:
    // "INFOabc" is announced as 7 bytes but takes 8.
    if (riff && body.size() % 2) c += '\0';
    return c;
}

// One note of an eighth at 96 ticks per quarter: about a quarter second.
QByteArray Track() {
    // Note on, note off 0x30 (48) ticks later, then end of track: 12 bytes. Without a tempo event
    // MIDI's 120 quarters per minute apply, so 48 of 96 ticks last 0.25 s.
    return QByteArray::fromHex(
        "00903C64"
        "3080"
        "3C00"
        "00FF2F00");
}
// The header announces "tracks" while "trackCount" tracks are written, so a test can make the two
// disagree. The default file has 14 + 8 + 12 = 34 bytes, with the track's length field at offset
// 18.
QByteArray Smf(int format = 0, int tracks = 1, int division = 96, int trackCount = 1) {
    QByteArray header = QByteArray::fromHex("0000") + QByteArray::fromHex("0000") + QByteArray::fromHex("0000");
    header[1] = char(format);
    header[2] = char(tracks >> 8);
    header[3] = char(tracks);
    header[4] = char(division >> 8);
    header[5] = char(division);
    QByteArray out = Chunk("MThd", header);
    for (int i = 0; i < trackCount; ++i) out += Chunk("MTrk", Track());
    return out;
}
QByteArray Rmi(const QByteArray& midi) {
    // The LIST chunk has an odd length, so a reader that forgets its pad byte misses the data
    // chunk behind it. Around the 34-byte default file the body is 4 + 16 + 42 = 62 bytes.
    const QByteArray body = QByteArray("RMID") + Chunk("LIST", QByteArray("INFOabc"), true) + Chunk("data", midi, true);
    return QByteArray("RIFF") + Le32(body.size()) + body;
}

// Kept outside the back end, which the player owns, so the test can set flags and read counts from
// its side.
struct FakeState {
    int Opens = 0, Plays = 0, Stops = 0, Rewinds = 0, Closes = 0;
    bool FailOpen = false;
    bool Finished = false;
    QByteArray Data;
    QString SoundFont;
};

class FakeBackEnd : public TMidiBackEnd {
public:
    explicit FakeBackEnd(FakeState& s) : S(s) {}
    void Open(const QByteArray& data) override {
        ++S.Opens;
        // The attempt is counted before the failure, so Opens shows whether the player reached the
        // device at all.
        if (S.FailOpen) throw EMCIDeviceError(QStringLiteral("kein Gerät"));
        S.Data = data;
    }
    void Play() override { ++S.Plays; }
    void Stop() override { ++S.Stops; }
    void Rewind() override {
        ++S.Rewinds;
        // Models the return to the start; with the flag left set, the piece would still count as
        // finished.
        S.Finished = false;
    }
    bool Finished() override { return S.Finished; }
    void Close() override { ++S.Closes; }
    FakeState& S;
};

TMediaPlayer::TBackEndFactory FakeFactory(FakeState& state) {
    return [&state](const QString& soundFont) {
        state.SoundFont = soundFont;
        return std::make_unique<FakeBackEnd>(state);
    };
}

class MediaPlayerTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& data) {
        const QString path = Dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    QTemporaryDir Dir;
    // Must stay declared before Player: members are destroyed in reverse order, so the player and
    // a back end it still holds go while the state they refer to exists.
    FakeState State;
    TMediaPlayer Player{FakeFactory(State)};
};

// Runs the event loop while waiting, because a plain sleep would hold back what arrives through
// it. The condition is asked once more after the deadline, so a late change still counts.
template <typename Cond>
bool SpinUntil(Cond cond, int ms) {
    QDeadlineTimer deadline(ms);
    while (!cond() && !deadline.hasExpired()) {
        Application::ProcessMessages();
        QThread::msleep(5);
    }
    return cond();
}

}  // namespace

TEST(MidiFile, ExtractsPlayableData) {
    const QByteArray smf = Smf();
    EXPECT_EQ(MidiFile::ExtractMidiData(smf), smf);
    EXPECT_EQ(MidiFile::ExtractMidiData(Smf(1, 2, 480, 2)), Smf(1, 2, 480, 2));
    EXPECT_EQ(MidiFile::ExtractMidiData(Rmi(smf)), smf);
    EXPECT_EQ(MidiFile::ExtractMidiData(Rmi(smf) + "trailing"), smf);
    // An odd data chunk is padded; a piece with an unknown chunk between
    // its tracks still counts its tracks.
    const QByteArray odd = Smf() + Chunk("XFIH", "x");
    // The data is 34 + 9 = 43 bytes long, and the pad byte behind it must not turn up in the
    // result.
    EXPECT_EQ(MidiFile::ExtractMidiData(Rmi(odd)), odd);
}

TEST(MidiFile, RefusesDamagedOrForeignData) {
    const QByteArray smf = Smf();
    QByteArray riffTooLong = Rmi(smf);
    riffTooLong.replace(4, 4, Le32(riffTooLong.size()));  // 8 bytes more than there are
    QByteArray dataTooLong = Rmi(smf);
    const qsizetype dataAt = dataTooLong.indexOf("data");
    // Claims 36 bytes where 34 are left, so the chunk ends 2 bytes past the RIFF body.
    dataTooLong.replace(dataAt + 4, 4, Le32(smf.size() + 2));
    QByteArray hugeChunk = Rmi(smf);
    // Added to an offset in 32 bits, this size would wrap round to a smaller position and slip
    // past a simple end check.
    hugeChunk.replace(hugeChunk.indexOf("LIST") + 4, 4, Le32(0xFFFFFFF0u));
    QByteArray trackTooLong = smf;
    trackTooLong.replace(18, 4, Be32(Track().size() + 1));
    QByteArray headerSeven = smf;
    headerSeven.replace(4, 4, Be32(7));
    // The sizes in this file and the next add up (12 and 16 bytes after the size field), so only
    // the content can be the reason for refusal.
    const QByteArray wave = QByteArray("RIFF") + Le32(12) + "WAVEfmt " + Le32(0);
    const QByteArray noData = QByteArray("RIFF") + Le32(16) + "RMIDLIST" + Le32(4) + "INFO";

    // Refusal means an empty result, not an exception. The division 0xE728 has its top bit set,
    // which in MIDI marks SMPTE timing instead of ticks per quarter.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", {}},
        {"text", "Hallo Welt, das ist kein MIDI."},
        {"riff size beyond the file", riffTooLong},
        {"data chunk beyond the riff", dataTooLong},
        {"chunk size wraps", hugeChunk},
        {"no data chunk", noData},
        {"wave file", wave},
        {"track beyond the file", trackTooLong},
        {"header length 7", headerSeven},
        {"format 3", Smf(3)},
        {"no tracks", Smf(0, 0, 96, 0)},
        {"fewer tracks than announced", Smf(1, 2, 96, 1)},
        {"SMPTE timing", Smf(0, 1, 0xE728)},
        {"division 0", Smf(0, 1, 0)},
        {"truncated header", smf.left(12)},
        {"rmi around damaged midi", Rmi(trackTooLong)},
    };
    for (const auto& [name, data] : cases) EXPECT_TRUE(MidiFile::ExtractMidiData(data).isEmpty()) << name;
}

TEST_F(MediaPlayerTest, OpenRefusesWhatItCannotPlay) {
    const QString wav = Write("klang.wav", QByteArray("RIFF") + Le32(4) + "WAVE");
    // A MIDI name on wave content: the extension alone must not be enough.
    const QString fakeMid = Write("klang.mid", QByteArray("RIFF") + Le32(4) + "WAVE");
    const QString mid = Write("lied.mid", Smf());
    struct Case {
        const char* Name;
        QString File;
        TMPDeviceTypes Type;
    };
    for (const Case& c :
         {Case{"no name", QString(), dtSequencer}, Case{"missing", Dir.filePath("fehlt.mid"), dtSequencer},
          Case{"not midi", fakeMid, dtSequencer}, Case{"wav by sequencer", wav, dtSequencer},
          Case{"wav auto-selected", wav, dtAutoSelect}, Case{"wave device", mid, dtWaveAudio},
          Case{"folder", Dir.path(), dtSequencer}}) {
        Player.SetFileName(c.File);
        Player.SetDeviceType(c.Type);
        EXPECT_THROW(Player.Open(), EMCIDeviceError) << c.Name;
        EXPECT_EQ(Player.Mode(), mpNotReady) << c.Name;
    }
    // The refusals above all happened before the device was touched.
    EXPECT_EQ(State.Opens, 0);
    EXPECT_THROW(Player.Play(), EMCIDeviceError);
    EXPECT_THROW(Player.Stop(), EMCIDeviceError);

    // The device itself failing (no audio output).
    State.FailOpen = true;
    Player.SetFileName(mid);
    Player.SetDeviceType(dtAutoSelect);
    EXPECT_THROW(Player.Open(), EMCIDeviceError);
    EXPECT_EQ(Player.Mode(), mpNotReady);
}

TEST_F(MediaPlayerTest, PlaysStopsAndRewindsAtTheEnd) {
    const QByteArray smf = Smf();
    Player.SetFileName(Write("Lied.RMI", Rmi(smf)));
    Player.SetDeviceType(dtAutoSelect);
    int notified = 0;
    Player.OnNotify = [&] {
        ++notified;
        // The mode must already have changed when the handler runs.
        EXPECT_EQ(Player.Mode(), mpStopped);
    };
    Player.Open();
    EXPECT_EQ(State.Data, smf);  // unwrapped
    EXPECT_EQ(State.SoundFont, TMediaPlayer::DefaultSoundFont());
    EXPECT_EQ(Player.Mode(), mpStopped);

    Player.Play();
    EXPECT_EQ(Player.Mode(), mpPlaying);
    EXPECT_TRUE(Player.Polling());
    Player.Poll();
    EXPECT_EQ(notified, 0);

    // Stop keeps the position: playing again does not rewind.
    Player.Stop();
    EXPECT_EQ(Player.Mode(), mpStopped);
    EXPECT_FALSE(Player.Polling());
    Player.Play();
    EXPECT_EQ(State.Rewinds, 0);
    EXPECT_EQ(State.Plays, 2);

    // The fake does not announce its end; the player finds out when Poll asks.
    State.Finished = true;
    Player.Poll();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(Player.NotifyValue(), nvSuccessful);
    EXPECT_FALSE(Player.Polling());
    // The end is reported once, however often Poll is called afterwards.
    Player.Poll();
    EXPECT_EQ(notified, 1);

    // At the end a play request starts from the beginning.
    Player.Play();
    EXPECT_EQ(State.Rewinds, 1);
    EXPECT_EQ(Player.Mode(), mpPlaying);

    State.Finished = true;
    Player.AutoRewind = false;
    Player.Notify = false;
    Player.Poll();
    EXPECT_EQ(notified, 1);
    Player.Play();  // nothing to play without a rewind
    EXPECT_EQ(Player.Mode(), mpStopped);
    Player.Rewind();
    Player.Play();
    EXPECT_EQ(Player.Mode(), mpPlaying);

    Player.Close();
    EXPECT_EQ(Player.Mode(), mpNotReady);
    EXPECT_EQ(State.Closes, 1);
    EXPECT_FALSE(Player.Polling());
}

TEST_F(MediaPlayerTest, OpeningAgainClosesFirstAndTakesTheSoundFontSetting) {
    Player.SetFileName(Write("a.mid", Smf()));
    Player.SetDeviceType(dtSequencer);
    Player.Open();
    TMediaPlayer::SetSoundFontFile(QStringLiteral("/opt/klang/eigen.sf2"));
    Player.Open();
    // The setting belongs to the class and would carry over into other tests, so it is put back
    // once the second Open has used it.
    TMediaPlayer::SetSoundFontFile(QString());
    EXPECT_EQ(State.Opens, 2);
    EXPECT_EQ(State.Closes, 1);
    EXPECT_EQ(State.SoundFont, QStringLiteral("/opt/klang/eigen.sf2"));
    EXPECT_EQ(TMediaPlayer::SoundFontFile(), TMediaPlayer::DefaultSoundFont());
}

// The real synthesizer, on drivers that do or do not exist here.
TEST_F(MediaPlayerTest, FluidSynthBackEnd) {
    const QString soundFont = TMediaPlayer::DefaultSoundFont();
    if (!QFileInfo::exists(soundFont)) GTEST_SKIP() << "no General MIDI SoundFont";
    const QByteArray smf = Smf();

    // Creating a back end succeeds even with a missing font or an unknown driver; the error comes
    // from Open.
    auto missingFont = CreateFluidSynthBackEnd(Dir.filePath("fehlt.sf2"), {QStringLiteral("file")});
    EXPECT_THROW(missingFont->Open(smf), EMCIDeviceError);
    auto noDevice = CreateFluidSynthBackEnd(soundFont, {QStringLiteral("kein-treiber")});
    EXPECT_THROW(noDevice->Open(smf), EMCIDeviceError);

    // The file driver renders in real time: the quarter-second piece ends
    // and is reported on the GUI thread.
    const QString output = Dir.filePath("out.raw");
    // The unknown first driver has to be passed over in favour of the second.
    TMediaPlayer player([&](const QString& font) {
        return CreateFluidSynthBackEnd(font, {QStringLiteral("kein-treiber"), QStringLiteral("file")}, output);
    });
    player.SetFileName(Write("kurz.mid", smf));
    player.SetDeviceType(dtSequencer);
    int notified = 0;
    player.OnNotify = [&] { ++notified; };
    player.Open();
    player.Play();
    // Nothing here calls Poll, so the end must come through the event loop.
    EXPECT_TRUE(SpinUntil([&] { return notified == 1; }, 10000));
    EXPECT_EQ(player.Mode(), mpStopped);
    player.Play();  // automatic rewind
    EXPECT_EQ(player.Mode(), mpPlaying);
    player.Stop();
    player.Close();
    EXPECT_GT(QFileInfo(output).size(), 0);
}
