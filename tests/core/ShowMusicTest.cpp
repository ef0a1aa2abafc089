/*
 * Runs the show's background music on a TMediaPlayer whose back end is a fake that only counts
 * calls, so no audio device is needed. Start looks for the file, opens it, if need be with a
 * second device type, and plays it; the end of a piece is simulated by a flag that the player's
 * Poll notices and that leads to the repeat. The fixture records the device type of every open and
 * every change of the enabled state, and the tests compare these lists.
 */
#include "core/ShowMusic.h"

#include "common/TestSupport.h"
#include "platform/devices/MediaPlayer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Kept outside the back end, because the factory makes a new one for every open and the counts
// must outlast it.
struct FakeSequencer {
    int Opens = 0, Plays = 0, Stops = 0, Rewinds = 0;
    int FailingOpens = 0;  // the next so many opens fail
    bool Finished = false;
};

class FakeBackEnd : public TMidiBackEnd {
public:
    explicit FakeBackEnd(FakeSequencer& s) : S(s) {}
    void Open(const QByteArray&) override {
        ++S.Opens;
        // The open is counted before it fails. With FailingOpens at 1 the first attempt throws and
        // the second one succeeds.
        if (S.FailingOpens > 0) {
            --S.FailingOpens;
            throw EMCIDeviceError(QStringLiteral("Für die Musikwiedergabe ist kein Audiogerät verfügbar."));
        }
    }
    void Play() override { ++S.Plays; }
    void Stop() override { ++S.Stops; }
    void Rewind() override {
        ++S.Rewinds;
        // Without this the next Poll would find the piece finished again.
        S.Finished = false;
    }
    bool Finished() override { return S.Finished; }
    void Close() override {}
    FakeSequencer& S;
};

class ShowMusicTest : public ::testing::Test {
protected:
    ShowMusicTest() {
        Music.OnEnabledChanged = [this](bool enabled) { Changes.push_back(enabled); };
        QDir(Dir.path()).mkpath(QStringLiteral("show"));
        // The document itself is not written; only its folder is needed to find the music.
        ShowFile = Dir.filePath(QStringLiteral("show/Urlaub.lvx"));
        // A minimal standard MIDI file next to the document.
        QFile f(Dir.filePath(QStringLiteral("show/Musik.mid")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("4D546864000000060000000100604D54726B0000000400FF2F00"));
    }
    // Lets the piece end at once, without waiting for the player to poll by itself.
    void EndOfPiece() {
        Sequencer.Finished = true;
        Player.Poll();
    }

    QTemporaryDir Dir;
    QString ShowFile;
    // Declared before Player, and Player before Music: members are destroyed in reverse order, so
    // the back end's reference to Sequencer stays valid until the player is gone.
    FakeSequencer Sequencer;
    std::vector<TMPDeviceTypes> DeviceTypes;  // the device type of every open
    TMediaPlayer Player{[this](const QString&) {
        DeviceTypes.push_back(Player.DeviceType());
        return std::make_unique<FakeBackEnd>(Sequencer);
    }};
    TShowMusic Music{Player};
    std::vector<bool> Changes;
};

}  // namespace

TEST_F(ShowMusicTest, StartsTheDocumentsMusicFoundBesideIt) {
    // Stored as a bare name: found in the document's folder.
    EXPECT_TRUE(Music.Start(true, QStringLiteral("Musik.mid"), ShowFile, true));
    EXPECT_TRUE(Music.Enabled());
    EXPECT_EQ(Changes, std::vector<bool>{true});
    EXPECT_EQ(Player.Mode(), mpPlaying);
    EXPECT_TRUE(Player.AutoRewind);
    EXPECT_EQ(DeviceTypes, std::vector<TMPDeviceTypes>{dtSequencer});
    EXPECT_EQ(Player.FileName(), Dir.filePath(QStringLiteral("show/Musik.mid")));
}

TEST_F(ShowMusicTest, NoMusicWhenOffMissingOrUnplayable) {
    EXPECT_FALSE(Music.Start(false, QStringLiteral("Musik.mid"), ShowFile, true));
    EXPECT_FALSE(Music.Start(true, QString(), ShowFile, true));
    EXPECT_FALSE(Music.Start(true, QStringLiteral("Fehlt.mid"), ShowFile, true));
    // In all three cases the player is not even asked to open something.
    EXPECT_TRUE(DeviceTypes.empty());

    // The sequencer fails, then automatic selection fails too: silence, no
    // message, the button stays off and M does nothing.
    MessageRecorder boxes;
    // One failure for each of the two device types that Start tries.
    Sequencer.FailingOpens = 2;
    EXPECT_FALSE(Music.Start(true, QStringLiteral("Musik.mid"), ShowFile, true));
    EXPECT_EQ(DeviceTypes, (std::vector<TMPDeviceTypes>{dtSequencer, dtAutoSelect}));
    EXPECT_FALSE(Music.Enabled());
    EXPECT_EQ(Player.Mode(), mpNotReady);
    EXPECT_NO_THROW(Music.MusicKey());
    EXPECT_EQ(Sequencer.Plays, 0);
    EXPECT_TRUE(boxes.Boxes.empty());
    // The state has not changed from off, so nobody is notified.
    EXPECT_TRUE(Changes.empty());
}

TEST_F(ShowMusicTest, FallsBackToAutomaticSelection) {
    Sequencer.FailingOpens = 1;
    EXPECT_TRUE(Music.Start(true, QStringLiteral("Musik.mid"), ShowFile, true));
    EXPECT_EQ(DeviceTypes, (std::vector<TMPDeviceTypes>{dtSequencer, dtAutoSelect}));
    EXPECT_EQ(Player.Mode(), mpPlaying);
    EXPECT_TRUE(Music.Enabled());
}

TEST_F(ShowMusicTest, RepeatsUntilTheUserSwitchesItOff) {
    ASSERT_TRUE(Music.Start(true, QStringLiteral("Musik.mid"), ShowFile, true));
    EndOfPiece();
    EXPECT_EQ(Player.Mode(), mpPlaying);
    // The repeat goes back to the start before it plays.
    EXPECT_EQ(Sequencer.Rewinds, 1);

    // M stops it and keeps the position; the end of a piece no longer
    // restarts it; M again resumes where it stopped.
    Music.MusicKey();
    EXPECT_TRUE(Music.OffByUser());
    EXPECT_EQ(Player.Mode(), mpStopped);
    // Called directly, as if the player had reported an end while the user has the music off.
    Music.Notify();
    EXPECT_EQ(Player.Mode(), mpStopped);
    Music.MusicKey();
    EXPECT_FALSE(Music.OffByUser());
    EXPECT_EQ(Player.Mode(), mpPlaying);
    // Still the one rewind from the repeat: the second M resumed the piece and did not restart it.
    EXPECT_EQ(Sequencer.Rewinds, 1);
    EndOfPiece();
    EXPECT_EQ(Sequencer.Rewinds, 2);
    EXPECT_EQ(Player.Mode(), mpPlaying);
}

TEST_F(ShowMusicTest, PlaysOnceWithoutRepeat) {
    ASSERT_TRUE(Music.Start(true, QStringLiteral("Musik.mid"), ShowFile, false));
    EndOfPiece();
    EXPECT_EQ(Player.Mode(), mpStopped);
    EXPECT_EQ(Sequencer.Plays, 1);
    // The button still plays it again from the start.
    Music.Toggle();
    EXPECT_EQ(Player.Mode(), mpPlaying);
    EXPECT_EQ(Sequencer.Rewinds, 1);
}

TEST_F(ShowMusicTest, StopClosesAndANewDocumentStartsAfresh) {
    ASSERT_TRUE(Music.Start(true, QStringLiteral("Musik.mid"), ShowFile, true));
    Music.MusicKey();  // switched off by the user
    Music.Stop();
    EXPECT_EQ(Player.Mode(), mpNotReady);
    EXPECT_TRUE(Player.FileName().isEmpty());
    EXPECT_FALSE(Music.Enabled());
    EXPECT_NO_THROW(Music.Stop());
    EXPECT_NO_THROW(Music.MusicKey());

    // The next document's music plays and repeats.
    ASSERT_TRUE(Music.Start(true, QStringLiteral("Musik.mid"), ShowFile, true));
    // The choice made for the previous document must not silence this one.
    EXPECT_FALSE(Music.OffByUser());
    EndOfPiece();
    EXPECT_EQ(Player.Mode(), mpPlaying);
    // A document without music ends the previous one.
    EXPECT_FALSE(Music.Start(false, QString(), ShowFile, true));
    EXPECT_EQ(Player.Mode(), mpNotReady);
    // One entry for each Start and each end of the music. The user's M, the second Stop and the M
    // without music add none, since M leaves Enabled as it is.
    EXPECT_EQ(Changes, (std::vector<bool>{true, false, true, false}));
}
