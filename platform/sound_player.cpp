/*
 * Plays a sound file through one QSoundEffect, replaced on each play. Callers reach a player
 * through InstalledSoundPlayer, which falls back to the built-in one while no other is installed.
 */
#include "platform/sound_player.h"

#include <QFile>

#include <filesystem>
#include <memory>
#include <system_error>

#ifdef KORVI_HAVE_QT_MULTIMEDIA
#include <QSoundEffect>
#include <QUrl>
#endif

namespace platform {

namespace {

#ifdef KORVI_HAVE_QT_MULTIMEDIA
class SystemSoundPlayer final : public SoundPlayer {
public:
    void PlayWave(const QString& path, bool loop) override
    {
        // Stops first, before the path is checked, so an unplayable file still silences the
        // current sound.
        StopWave();
        if (!IsPlayableSoundFile(path))
            return;
        // Kept in a member because play() returns at once and the effect must outlive the call to
        // be heard.
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(path));
        effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        effect_->play();
    }
    void StopWave() override
    {
        if (effect_)
            effect_->stop();
        effect_.reset();
    }

private:
    std::unique_ptr<QSoundEffect> effect_;
};
#else
// No sound library: every request is dropped, as a failed play is.
class SystemSoundPlayer final : public SoundPlayer {
public:
    void PlayWave(const QString& path, bool loop) override { (void)path, (void)loop; }
    void StopWave() override {}
};
#endif

SoundPlayer* installedPlayer = nullptr;

SoundPlayer& SystemPlayer()
{
    static SystemSoundPlayer player;
    return player;
}

}  // namespace

SoundPlayer* SetSoundPlayer(SoundPlayer* player)
{
    // Passing the returned pointer back restores the earlier state, null included.
    return std::exchange(installedPlayer, player);
}

SoundPlayer& InstalledSoundPlayer()
{
    return installedPlayer ? *installedPlayer : SystemPlayer();
}

bool SoundAvailable()
{
#ifdef KORVI_HAVE_QT_MULTIMEDIA
    return true;
#else
    return false;
#endif
}

bool IsPlayableSoundFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::error_code error;
    // The error_code overload makes a missing or unreadable path yield false instead of throwing;
    // a symbolic link counts as its target.
    return std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error);
}

}  // namespace platform
