#pragma once
// The background music of a show: the document's music file played with
// repeat, switched by the music button and the M key, stopped when the show
// window closes. Music that cannot be found or opened is left out quietly.
#include <QString>

#include <functional>

class TMediaPlayer;

class TShowMusic {
public:
    // Takes the player's OnNotify for the end of a piece.
    explicit TShowMusic(TMediaPlayer& player);
    ~TShowMusic();
    TShowMusic(const TShowMusic&) = delete;
    TShowMusic& operator=(const TShowMusic&) = delete;

    // The document's music: located against the document's file, opened as
    // a sequencer piece, else with automatic device selection, and played.
    // Answers whether music is open (the music button's state).
    bool Start(bool playMusic, const QString& musicFileName, const QString& showFileName, bool autoRewind);

    // Whether music is open: the music button is enabled exactly then.
    bool Enabled() const { return FEnabled; }
    // Told whenever Enabled changes.
    std::function<void(bool enabled)> OnEnabledChanged;

    // The music button: plays when stopped, else stops and keeps it off.
    // Errors of the player pass on.
    void Toggle();
    // The M key: the button's action while music is open, else nothing.
    void MusicKey();
    // The end of a piece: plays it again from the beginning while the
    // document repeats and the user has not switched the music off.
    void Notify();
    // Stops and closes the music and clears the file name (the window
    // closes, or the player offers another document); never fails.
    void Stop();

    bool OffByUser() const { return FMusicOffByUser; }

private:
    void SetEnabled(bool enabled);
    TMediaPlayer& FPlayer;
    bool FEnabled = false;
    bool FMusicOffByUser = false;
    bool FAutoRewind = false;
};
