#pragma once
// Stands in for the system's wave player while it lives: every request is written down as
// "play <file>", "loop <file>" or "stop", in the order the interface thread received them.

#include "platform/sound_player.h"

#include <QStringList>

class RecordingSoundPlayer final : public platform::SoundPlayer {
public:
    RecordingSoundPlayer() : previous_(platform::SetSoundPlayer(this)) {}
    ~RecordingSoundPlayer() override { platform::SetSoundPlayer(previous_); }
    RecordingSoundPlayer(const RecordingSoundPlayer&) = delete;
    RecordingSoundPlayer& operator=(const RecordingSoundPlayer&) = delete;

    void PlayWave(const QString& path, bool loop) override
    {
        calls << (loop ? QStringLiteral("loop ") : QStringLiteral("play ")) + path;
    }
    void StopWave() override { calls << QStringLiteral("stop"); }

    QStringList calls;

private:
    platform::SoundPlayer* previous_;
};
