/*
 * Plays one music file through a player it only borrows and reports by callback whether music is
 * open. Start closes the previous piece first and enables the music only once Play has returned
 * without an exception. From then on Toggle records the user's choice, and Notify weighs it with
 * the repeat setting when the player calls back.
 */
#include "core/ShowMusic.h"

#include <QFileInfo>

#include "core/Tools.h"
#include "platform/devices/MediaPlayer.h"
#include "platform/system/Logging.h"

TShowMusic::TShowMusic(TMediaPlayer& player) : FPlayer(player) {
    FPlayer.OnNotify = [this] { Notify(); };
}

// The callback holds this object's address, so it must not stay in the player, which lives on.
TShowMusic::~TShowMusic() { FPlayer.OnNotify = nullptr; }

void TShowMusic::SetEnabled(bool enabled) {
    if (FEnabled == enabled) return;
    FEnabled = enabled;
    if (OnEnabledChanged) OnEnabledChanged(enabled);
}

bool TShowMusic::Start(bool playMusic, const QString& musicFileName, const QString& showFileName, bool autoRewind) {
    SetEnabled(false);
    // The previous document's music does not go on under a new one.
    Stop();
    FAutoRewind = autoRewind;
    if (!playMusic || musicFileName.isEmpty()) return false;
    const QString located = LocateFile(musicFileName, showFileName);
    if (located.isEmpty() || !QFileInfo(located).isFile()) return false;
    FPlayer.AutoRewind = true;
    // The whole sequence runs again for the second device type, since the first may have failed at
    // any step.
    const auto attempt = [&](TMPDeviceTypes type) {
        FPlayer.SetDeviceType(type);
        FPlayer.SetFileName(located);
        FPlayer.Open();
        FPlayer.Play();
    };
    try {
        attempt(dtSequencer);
    } catch (...) {
        try {
            attempt(dtAutoSelect);
        } catch (...) {
            LogCurrentException(lcCore, QStringLiteral("Musik %1 wird nicht gespielt").arg(located));
            Stop();
            return false;
        }
    }
    // A new piece plays, so an earlier "off" of the user no longer holds.
    FMusicOffByUser = false;
    SetEnabled(true);
    return true;
}

void TShowMusic::Toggle() {
    if (FPlayer.Mode() == mpStopped) {
        FMusicOffByUser = false;
        FPlayer.Play();
    } else {
        // Set before Stop, so that a notification raised by stopping already finds it and does not
        // start the piece again.
        FMusicOffByUser = true;
        FPlayer.Stop();
    }
}

void TShowMusic::MusicKey() {
    if (FEnabled) Toggle();
}

void TShowMusic::Notify() {
    try {
        // A notification in another mode than stopped changes nothing.
        if (FPlayer.Mode() == mpStopped && FAutoRewind && !FMusicOffByUser) FPlayer.Play();
    } catch (...) {
        // Music that fails to go on is left out.
        LogCurrentException(lcCore, QStringLiteral("Musik nicht wieder von vorn gespielt"));
    }
}

void TShowMusic::Stop() {
    SetEnabled(false);
    try {
        if (FPlayer.Mode() != mpNotReady) FPlayer.Stop();
        FPlayer.Close();
        FPlayer.SetFileName(QString());
    } catch (...) {
        LogCurrentException(lcCore, QStringLiteral("Musik nicht beendet"));
    }
}
