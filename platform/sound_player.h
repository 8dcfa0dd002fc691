#pragma once
// The wave player behind the program's sounds: one wave at a time, played once or looped, a new
// one replacing the one that plays, as the system's wave call behaves. Without Qt Multimedia the
// player reports that sound is not available and plays nothing. Tests install a recorder.
// Calls come on the interface thread only.

#include <QString>

namespace platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the wave file (looping with loop); a file that cannot be played plays nothing.
    virtual void PlayWave(const QString& path, bool loop) = 0;
    // Stops whatever plays.
    virtual void StopWave() = 0;
};

// Installs a player (null: the system's player); returns the one installed before (null for the
// system's).
SoundPlayer* SetSoundPlayer(SoundPlayer* player);
SoundPlayer& InstalledSoundPlayer();

// True when the system's player can make sound at all.
bool SoundAvailable();

// Only a regular file is handed to a player: a missing file, a folder or a FIFO (whose reading
// would block the decoder until a writer comes) plays nothing.
bool IsPlayableSoundFile(const QString& path);

}  // namespace platform
