/*
 * Plays MIDI files by handing checked bytes to a fluidsynth back end. Open reads the file, reduces
 * it to standard MIDI data, has the factory create a back end for the current SoundFont and keeps
 * that back end only once it has loaded the piece. While a piece plays, a timer calls Poll, which
 * turns the back end's end of piece into a stopped player and a notification. Play, Stop and
 * Rewind need an earlier successful Open and raise an error without one; mode, end flag and timer
 * have to change together.
 */
#include "platform/devices/MediaPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <fluidsynth.h>

#include <cstdint>

#include "platform/system/LittleEndian.h"
#include "platform/system/Timer.h"

namespace {

Q_LOGGING_CATEGORY(lcMusic, "lumivex.music", QtWarningMsg)

constexpr qint64 MaxMusicFileSize = 16 * 1024 * 1024;

// Shared by all players in the process. It is read at each Open, so a change does not touch a
// piece that is already open.
QString SoundFontSetting;

// Each byte is widened to 32 unsigned bits before the shift, so a top byte of 0x80 or more cannot
// run into the sign of an int. The bytes 00 00 00 06 give 6. The caller has to make sure that four
// bytes are there.
std::uint32_t BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}
std::uint16_t BigEndian16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] << 8 | u[1]);
}

// Only the text after the last dot counts, in any case: "Song.v2.MID" gives "mid".
bool IsMidiExtension(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    return ext == u"mid" || ext == u"midi" || ext == u"rmi";
}

// fluidsynth writes its complaints to stderr; the music is left out quietly,
// so they go to a logging category instead.
void FluidLog(int level, const char* message, void*) {
    if (level <= FLUID_WARN) qCDebug(lcMusic, "fluidsynth: %s", message);
}

// The static's initializer runs once per process, so every later Open skips the loop. The log
// functions belong to the library as a whole, not to one synthesizer.
void SilenceFluidSynth() {
    static const bool done = [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, FluidLog, nullptr);
        return true;
    }();
    (void)done;
}

// Owns four fluidsynth handles, created in the order settings, synthesizer, player, driver, each
// built on earlier ones. A null handle means "not created", so Close can clean up after a failure
// at any stage of Open.
class TFluidSynthBackEnd : public TMidiBackEnd {
public:
    TFluidSynthBackEnd(QString soundFont, QStringList drivers, QString outputFile)
        : FSoundFont(std::move(soundFont)), FDrivers(std::move(drivers)), FOutputFile(std::move(outputFile)) {}
    ~TFluidSynthBackEnd() override { Close(); }

    void Open(const QByteArray& midiData) override {
        Close();
        SilenceFluidSynth();
        // Kept for the life of the piece, because Rewind loads a new player from it.
        FMidi = midiData;
        FSettings = new_fluid_settings();
        if (FSettings) FSynth = new_fluid_synth(FSettings);
        // Without settings FSynth stays null too, so this one test covers both failures.
        if (!FSynth) Fail(QStringLiteral("Der Synthesizer für die Musikwiedergabe kann nicht gestartet werden."));
        // The last argument resets the presets, so the channels take their instruments from the
        // font just loaded.
        if (fluid_synth_sfload(FSynth, QFile::encodeName(FSoundFont).constData(), 1) == FLUID_FAILED)
            Fail(QStringLiteral("Die SoundFont-Datei „%1“ kann nicht geladen werden.").arg(FSoundFont));
        NewPlayer();
        // Has to be set before the driver is created, which is when the "file" driver opens its
        // output.
        if (!FOutputFile.isEmpty())
            fluid_settings_setstr(FSettings, "audio.file.name", QFile::encodeName(FOutputFile).constData());
        // The first driver that starts is used. A name the setting refuses, or a driver that
        // returns null, only moves the loop on; an empty list ends in the error below.
        for (const QString& driver : FDrivers) {
            if (fluid_settings_setstr(FSettings, "audio.driver", driver.toUtf8().constData()) == FLUID_FAILED) continue;
            FDriver = new_fluid_audio_driver(FSettings, FSynth);
            if (FDriver) break;
        }
        if (!FDriver) Fail(QStringLiteral("Für die Musikwiedergabe ist kein Audiogerät verfügbar."));
    }

    void Play() override {
        if (FPlayer) fluid_player_play(FPlayer);
    }

    void Stop() override {
        if (!FPlayer) return;
        fluid_player_stop(FPlayer);
        // Channel -1 stands for all channels. Notes whose end the stopped player will no longer
        // send would otherwise keep sounding.
        fluid_synth_all_notes_off(FSynth, -1);
    }

    void Rewind() override {
        if (!FPlayer) return;
        // A fresh player starts at the beginning whatever state the old one
        // was in.
        fluid_player_stop(FPlayer);
        delete_fluid_player(FPlayer);
        FPlayer = nullptr;
        fluid_synth_all_notes_off(FSynth, -1);
        NewPlayer();
    }

    // The player reports done only seconds after the last event, letting
    // the synthesizer ring out; a piece ends with its last tick, as a
    // sequencer device reports it, so a repeat follows without a gap.
    bool Finished() override {
        if (!FPlayer || fluid_player_get_status(FPlayer) == FLUID_PLAYER_DONE) return true;
        const int total = fluid_player_get_total_ticks(FPlayer);
        // A total of 0 says nothing about the end: without the first test, 0 >= 0 would finish a
        // piece at once.
        return total > 0 && fluid_player_get_current_tick(FPlayer) >= total;
    }

    void Close() override {
        // The driver's thread calls into the synthesizer: it goes first.
        if (FDriver) delete_fluid_audio_driver(FDriver);
        if (FPlayer) delete_fluid_player(FPlayer);
        if (FSynth) delete_fluid_synth(FSynth);
        if (FSettings) delete_fluid_settings(FSettings);
        // Cleared so that Close can run again: the destructor calls it after an explicit Close or
        // a failed Open.
        FDriver = nullptr;
        FPlayer = nullptr;
        FSynth = nullptr;
        FSettings = nullptr;
    }

private:
    // Needs FSynth and FMidi in place. A failure closes the whole back end, also when the call
    // comes from Rewind.
    void NewPlayer() {
        FPlayer = new_fluid_player(FSynth);
        if (!FPlayer || fluid_player_add_mem(FPlayer, FMidi.constData(), size_t(FMidi.size())) != FLUID_OK)
            Fail(QStringLiteral("Die Musik kann nicht geladen werden."));
    }

    [[noreturn]] void Fail(const QString& message) {
        Close();
        throw EMCIDeviceError(message);
    }

    QString FSoundFont;
    QStringList FDrivers;
    QString FOutputFile;
    QByteArray FMidi;
    fluid_settings_t* FSettings = nullptr;
    fluid_synth_t* FSynth = nullptr;
    fluid_player_t* FPlayer = nullptr;
    fluid_audio_driver_t* FDriver = nullptr;
};

}  // namespace

TMidiBackEnd::~TMidiBackEnd() = default;

namespace MidiFile {

// Checks the header and walks the chunks, so that every declared track lies completely inside the
// data. The events within the tracks are not looked at.
bool IsPlayableStandardMidi(const QByteArray& data) {
    const qint64 size = data.size();
    const char* p = data.constData();
    // 14 bytes are the 8-byte chunk head and the 6 bytes of header fields read below.
    if (size < 14 || !data.startsWith("MThd") || BigEndian32(p + 4) != 6) return false;
    const int format = BigEndian16(p + 8);
    const int tracks = BigEndian16(p + 10);
    const int division = BigEndian16(p + 12);
    // The synthesizer knows formats 0 to 2 and ticks per quarter note only.
    if (format > 2 || tracks == 0 || division == 0 || (division & 0x8000)) return false;
    qint64 pos = 14;
    int found = 0;
    // Chunks of other kinds are stepped over without being counted, and bytes after the last
    // declared track are ignored. Each turn advances by at least 8, so the loop ends.
    while (found < tracks) {
        if (size - pos < 8) return false;
        const qint64 length = BigEndian32(p + pos + 4);
        // Compared with what is left rather than added to pos: with 40 bytes and pos 14, a chunk
        // may hold at most 40 - 14 - 8 = 18.
        if (length > size - pos - 8) return false;
        if (data.mid(pos, 4) == "MTrk") ++found;
        pos += 8 + length;
    }
    return true;
}

QByteArray ExtractMidiData(const QByteArray& file) {
    const qint64 size = file.size();
    if (size >= 12 && file.startsWith("RIFF") && file.mid(8, 4) == "RMID") {
        const qint64 riffSize = LittleEndian::Uint32(file, 4);
        // The RIFF size counts everything after the first 8 bytes, so it includes the 4 bytes of
        // "RMID" and can be at most size - 8.
        if (riffSize < 4 || riffSize > size - 8) return {};
        const qint64 end = 8 + riffSize;
        qint64 pos = 12;
        // The padding step may put pos one past end when the last chunk is odd and unpadded; the
        // difference is then -1 and the loop stops.
        while (end - pos >= 8) {
            const qint64 length = LittleEndian::Uint32(file, pos + 4);
            if (length > end - pos - 8) return {};
            if (file.mid(pos, 4) == "data") {
                // The first "data" chunk decides; if it is not playable, no later one is tried.
                QByteArray midi = file.mid(pos + 8, length);
                return IsPlayableStandardMidi(midi) ? midi : QByteArray();
            }
            pos += 8 + length + (length & 1);  // chunks are padded to even sizes
        }
        return {};
    }
    return IsPlayableStandardMidi(file) ? file : QByteArray();
}

}  // namespace MidiFile

QStringList DefaultAudioDrivers() { return {QStringLiteral("pulseaudio"), QStringLiteral("alsa")}; }

std::unique_ptr<TMidiBackEnd> CreateFluidSynthBackEnd(const QString& soundFont, const QStringList& drivers,
                                                      const QString& outputFile) {
    return std::make_unique<TFluidSynthBackEnd>(soundFont, drivers, outputFile);
}

QString TMediaPlayer::DefaultSoundFont() { return QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"); }

QString TMediaPlayer::SoundFontFile() { return SoundFontSetting.isEmpty() ? DefaultSoundFont() : SoundFontSetting; }

void TMediaPlayer::SetSoundFontFile(const QString& fileName) { SoundFontSetting = fileName; }

TMediaPlayer::TMediaPlayer(TBackEndFactory backEnd)
    : FFactory(backEnd ? std::move(backEnd)
                       : TBackEndFactory([](const QString& soundFont) { return CreateFluidSynthBackEnd(soundFont); })),
      FTimer(std::make_unique<TTimer>()) {
    // The timer stays off until Play. Its handler holds a pointer to this player, which therefore
    // must not be copied or moved.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(PollInterval);
    FTimer->OnTimer = [this] { Poll(); };
}

TMediaPlayer::~TMediaPlayer() {
    // Stopped first, so that no tick asks a back end that is being closed.
    FTimer->SetEnabled(false);
    if (FBackEnd) FBackEnd->Close();
}

void TMediaPlayer::CheckOpen() const {
    if (!FBackEnd) throw EMCIDeviceError(QStringLiteral("Das Gerät für die Musikwiedergabe ist nicht geöffnet."));
}

// A device already open is closed before any check, so a failed Open leaves the player not ready
// rather than on the old piece.
void TMediaPlayer::Open() {
    if (FBackEnd) Close();
    if (FFileName.isEmpty()) throw EMCIDeviceError(QStringLiteral("Es ist keine Musikdatei angegeben."));
    const bool sequencer = FDeviceType == dtSequencer || (FDeviceType == dtAutoSelect && IsMidiExtension(FFileName));
    if (!sequencer)
        throw EMCIDeviceError(
            QStringLiteral("Für die Datei „%1“ steht kein Wiedergabegerät zur Verfügung.").arg(FFileName));
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EMCIDeviceError(QStringLiteral("Die Musikdatei „%1“ kann nicht geöffnet werden.").arg(FFileName));
    if (file.size() > MaxMusicFileSize)
        throw EMCIDeviceError(QStringLiteral("Die Musikdatei „%1“ ist zu groß.").arg(FFileName));
    // The read has the same limit as the size test, so a file growing in between still cannot
    // exceed it.
    const QByteArray midi = MidiFile::ExtractMidiData(file.read(MaxMusicFileSize));
    if (midi.isEmpty())
        throw EMCIDeviceError(QStringLiteral("Die Datei „%1“ ist keine MIDI-Datei oder beschädigt.").arg(FFileName));
    auto backEnd = FFactory(SoundFontFile());
    if (!backEnd) throw EMCIDeviceError(QStringLiteral("Für die Musikwiedergabe ist kein Gerät verfügbar."));
    // The back end is still local here: if its Open throws, it is destroyed and FBackEnd stays
    // empty.
    backEnd->Open(midi);
    FBackEnd = std::move(backEnd);
    FMode = mpStopped;
    FAtEnd = false;
}

void TMediaPlayer::Play() {
    CheckOpen();
    if (FMode == mpPlaying) return;
    if (FAtEnd) {
        // At the end only a rewind plays anything again.
        if (!AutoRewind) return;
        FBackEnd->Rewind();
        FAtEnd = false;
    }
    FBackEnd->Play();
    FMode = mpPlaying;
    FTimer->SetEnabled(true);
}

void TMediaPlayer::Stop() {
    CheckOpen();
    FTimer->SetEnabled(false);
    // FAtEnd is left alone, so Play after a Stop at the end of a piece still rewinds first.
    if (FMode == mpPlaying) FBackEnd->Stop();
    FMode = mpStopped;
}

void TMediaPlayer::Rewind() {
    CheckOpen();
    FTimer->SetEnabled(false);
    FBackEnd->Rewind();
    FMode = mpStopped;
    FAtEnd = false;
}

void TMediaPlayer::Close() {
    FTimer->SetEnabled(false);
    if (FBackEnd) {
        // Moved out first, so the player already counts as closed while the device shuts down.
        auto backEnd = std::move(FBackEnd);
        backEnd->Close();
    }
    FMode = mpNotReady;
    FAtEnd = false;
}

void TMediaPlayer::Poll() {
    if (FMode != mpPlaying || !FBackEnd || !FBackEnd->Finished()) return;
    // All state is settled before OnNotify, so a handler that calls Play finds a stopped player at
    // its end and, with AutoRewind, starts the piece again.
    FTimer->SetEnabled(false);
    FMode = mpStopped;
    FAtEnd = true;
    FNotifyValue = nvSuccessful;
    if (Notify && OnNotify) OnNotify();
}

bool TMediaPlayer::Polling() const { return FTimer->Enabled(); }
