#pragma once
// CSoundManeger: the program's 120 numbered sounds (a name, a file and an enabled switch each),
// kept in two sections of the program data file, and their players. Everything else names a
// sound by its number (1..120, 0 none); the operations here take the entry index (number - 1).
// A wave file plays through the platform's player; MIDI and audio CD have no player on this
// system and stay silent. Whatever thread asks, playing happens on the interface thread.

#include <QString>

#include <array>
#include <atomic>
#include <mutex>

class DataFileWriter;
class QByteArrayView;

inline constexpr int kSoundCount = 120;
inline constexpr int kFirstSoundSectionCount = 24;
inline constexpr int kSecondSoundSectionCount = 96;
inline constexpr qsizetype kMaxSoundNameLength = 50;
inline constexpr qsizetype kMaxSoundFileLength = 260;

// The kinds of a sound's file.
enum SoundKind { kSoundWave = 0, kSoundMidi = 1, kSoundCd = 2, kSoundNone = 3 };
SoundKind SoundKindOfFile(const QString& file);

struct SoundEntry {
    quint32 enabled = 0;
    QString name;
    QString file;
    bool operator==(const SoundEntry&) const = default;
};
using SoundTable = std::array<SoundEntry, kSoundCount>;

// Plays a sound file while it lives (see CSoundManeger::PlaySoundFile).
class CSoundRepeat {
public:
    CSoundRepeat(const QString& file, bool repeat);
    // Sound number 1..120; with check, only when sounds are on and the entry is enabled.
    CSoundRepeat(int number, bool repeat, bool check);
    virtual ~CSoundRepeat();
    CSoundRepeat(const CSoundRepeat&) = delete;
    CSoundRepeat& operator=(const CSoundRepeat&) = delete;

    const QString& File() const { return file_; }

private:
    QString file_;
};

class CSoundManeger {
public:
    CSoundManeger();
    virtual ~CSoundManeger();

    SoundKind GetEventSoundKind(int index) const;
    int IsEventSoundOn(int index) const;
    QString GetEventName(int index) const;
    // With singlePlay, an entry whose kind is MIDI or audio CD does not count as found.
    int FindEventByName(const QString& name, bool singlePlay) const;
    void PlayEventSoundOnce(int index);
    void PlaySoundFile(const QString& file, bool repeat);
    void StopSoundFile(const QString& file);
    void ReplaySound(const QString& alias);

    // The current repeating sound (one at a time): a transfer's, the play command's or the
    // settings page's. Start does nothing while one is current; it returns whether it started.
    bool StartCurrentSound(int number, bool check);
    bool StartCurrentSoundFile(const QString& file, bool repeat);
    void StopCurrentSound();
    bool HasCurrentSound() const;

    // Set when a qualifying sound played during a periodic receive; a receive's start clears it.
    bool NewMailSoundPlayed() const { return newMailSoundPlayed_; }
    void ClearNewMailSoundFlag() { newMailSoundPlayed_ = false; }

    const SoundTable& Entries() const { return entries_; }
    void SetEntries(const SoundTable& entries) { entries_ = entries; }

    // The two sections of the program data file: first = sounds 1..24, else 25..120.
    static qsizetype MeasureSection(QByteArrayView data, bool first);
    qsizetype ReadSection(QByteArrayView data, bool first);
    qsizetype WriteSection(DataFileWriter& out, bool first) const;

private:
    SoundTable entries_;
    mutable std::mutex currentLock_;
    CSoundRepeat* current_ = nullptr;
    std::atomic<bool> newMailSoundPlayed_{false};
};

CSoundManeger& TheSoundManager();

// Puts the two sound sections of the program data file under the manager.
void InstallSoundDataFileSections();
