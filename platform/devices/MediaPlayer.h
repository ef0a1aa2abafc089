#pragma once
// The media player as the forms know it, for MIDI background music: the
// sequencer device plays standard MIDI files and RIFF MIDI (.rmi) files
// through a software synthesizer. Other kinds of media are not played.
//
// The end of a piece is polled on the GUI thread and reported through
// OnNotify; a play request at the end of a piece starts it again from its
// beginning while AutoRewind is on.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/system/Exceptions.h"

class TTimer;

enum TMPDeviceTypes {
    dtAutoSelect,
    dtAVIVideo,
    dtCDAudio,
    dtDAT,
    dtDigitalVideo,
    dtMMMovie,
    dtOther,
    dtOverlay,
    dtScanner,
    dtSequencer,
    dtVCR,
    dtVideodisc,
    dtWaveAudio
};
enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

// A device that cannot open or play, or a request the device's state refuses.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// The synthesizer behind the sequencer. Tests put a fake one in its place.
class TMidiBackEnd {
public:
    virtual ~TMidiBackEnd();
    // Opens the audio output and loads the piece (standard MIDI data);
    // raises EMCIDeviceError when either fails.
    virtual void Open(const QByteArray& midiData) = 0;
    virtual void Play() = 0;      // from the current position
    virtual void Stop() = 0;      // keeps the position
    virtual void Rewind() = 0;    // back to the beginning, not playing
    virtual bool Finished() = 0;  // played to its end since the last Play
    virtual void Close() = 0;
};

namespace MidiFile {
// The standard MIDI data of a .mid file or of a RIFF MIDI file's 'data'
// chunk; empty when the data is neither, or a chunk size does not fit the
// file, or the synthesizer could not play it (SMPTE timing, no tracks).
QByteArray ExtractMidiData(const QByteArray& file);
bool IsPlayableStandardMidi(const QByteArray& data);
}  // namespace MidiFile

// The fluidsynth back end: the SoundFont and the audio drivers tried in
// order. outputFile is for the "file" driver only.
QStringList DefaultAudioDrivers();  // PulseAudio (also PipeWire desktops), then ALSA
std::unique_ptr<TMidiBackEnd> CreateFluidSynthBackEnd(const QString& soundFont,
                                                      const QStringList& drivers = DefaultAudioDrivers(),
                                                      const QString& outputFile = {});

class TMediaPlayer {
public:
    // Creates the back end at every Open, given the SoundFont to use.
    using TBackEndFactory = std::function<std::unique_ptr<TMidiBackEnd>(const QString& soundFont)>;

    // The General MIDI SoundFont of the system unless a setting names
    // another; an empty name restores the default.
    static QString DefaultSoundFont();
    static QString SoundFontFile();
    static void SetSoundFontFile(const QString& fileName);

    // Without a factory the player uses fluidsynth.
    explicit TMediaPlayer(TBackEndFactory backEnd = {});
    ~TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    // dtSequencer plays MIDI data; dtAutoSelect chooses the device by the
    // file's extension (.mid, .midi, .rmi: the sequencer); any other device
    // is not available here.
    TMPDeviceTypes DeviceType() const { return FDeviceType; }
    void SetDeviceType(TMPDeviceTypes type) { FDeviceType = type; }
    bool AutoRewind = true;
    // Whether the end of a piece raises OnNotify.
    bool Notify = true;
    TMPNotifyValues NotifyValue() const { return FNotifyValue; }
    std::function<void()> OnNotify;

    // Each raises EMCIDeviceError with a German text on failure. Open closes
    // a device that is open first.
    void Open();
    void Play();
    void Stop();
    void Rewind();
    void Close();
    TMPModes Mode() const { return FMode; }

    // Checks for the end of the piece; the player's timer calls it while
    // playing.
    void Poll();
    // Whether the poll timer runs (for tests).
    bool Polling() const;
    static constexpr int PollInterval = 100;  // ms

private:
    void CheckOpen() const;
    TBackEndFactory FFactory;
    std::unique_ptr<TMidiBackEnd> FBackEnd;
    std::unique_ptr<TTimer> FTimer;
    QString FFileName;
    TMPDeviceTypes FDeviceType = dtAutoSelect;
    TMPModes FMode = mpNotReady;
    TMPNotifyValues FNotifyValue = nvSuccessful;
    bool FAtEnd = false;
};
