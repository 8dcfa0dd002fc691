/*
 * Chooses, plays and stores the sounds. Event calls take an entry index and check the switches,
 * then hand a file name to PlaySoundFile, which passes wave files to the platform player on the
 * interface thread. A CSoundRepeat ties a playing file to an object's life, and the manager keeps
 * at most one as the current sound, guarded by currentLock_. The entry table lies outside that
 * lock. The section functions move the table to and from the program data file, after
 * InstallSoundDataFileSections has registered them.
 */
#include "shell/sound_manager.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "platform/interface_thread.h"
#include "platform/sound_player.h"
#include "transport/worker_threads.h"

#include <QCoreApplication>
#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {

// Runs the player's work on the interface thread, in the order asked: a sound asked for by a
// worker (a transfer, a rule) is queued there.
void OnInterfaceThread(std::function<void()> work)
{
    // Without an application object there is no event loop to queue on, so the work runs at once
    // on the calling thread.
    if (platform::OnInterfaceThread() || !QCoreApplication::instance()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

bool IndexInTable(int index)
{
    return index >= 0 && index < kSoundCount;
}

}  // namespace

// Judges by the name alone; the file is not opened. "a.WAV" is a wave, "d:" an audio CD, while
// "d:\x" and an empty name give kSoundNone.
SoundKind SoundKindOfFile(const QString& file)
{
    if (file.endsWith(u".wav"_s, Qt::CaseInsensitive))
        return kSoundWave;
    if (file.endsWith(u".mid"_s, Qt::CaseInsensitive))
        return kSoundMidi;
    if (file.size() == 2 && file[0].isLetter() && file[0].unicode() < 0x80 && file[1] == u':')
        return kSoundCd;
    return kSoundNone;
}

// ---- CSoundRepeat

CSoundRepeat::CSoundRepeat(const QString& file, bool repeat) : file_(file)
{
    if (!file_.isEmpty())
        TheSoundManager().PlaySoundFile(file_, repeat);
}

// Number 120 reads entry 119. When the number is out of range or the check refuses, file_ stays
// empty, so the destructor has nothing to stop.
CSoundRepeat::CSoundRepeat(int number, bool repeat, bool check)
{
    if (number < 1 || number > kSoundCount)
        return;
    const SoundEntry& entry = TheSoundManager().Entries()[number - 1];
    if (check && (DisableAllSound != 0 || entry.enabled == 0))
        return;
    file_ = entry.file;
    if (!file_.isEmpty())
        TheSoundManager().PlaySoundFile(file_, repeat);
}

CSoundRepeat::~CSoundRepeat()
{
    if (!file_.isEmpty())
        TheSoundManager().StopSoundFile(file_);
}

// ---- CSoundManeger

CSoundManeger::CSoundManeger()
{
    // Each entry starts with a numbered name, so none is blank before the data file is read; the
    // settings page refuses blank names.
    for (int i = 0; i < kSoundCount; ++i)
        entries_[i].name = u"サウンド "_s + QString::number(i + 1);
}

CSoundManeger::~CSoundManeger()
{
    delete current_;
}

SoundKind CSoundManeger::GetEventSoundKind(int index) const
{
    if (!IndexInTable(index))
        return kSoundNone;
    return SoundKindOfFile(entries_[index].file);
}

int CSoundManeger::IsEventSoundOn(int index) const
{
    if (DisableAllSound != 0 || !IndexInTable(index) || entries_[index].enabled == 0)
        return 0;
    return entries_[index].file.isEmpty() ? 0 : 1;
}

QString CSoundManeger::GetEventName(int index) const
{
    return IndexInTable(index) ? entries_[index].name : QString();
}

// The first entry with exactly this name decides. If singlePlay rejects it, the search ends with
// -1 and a later entry of the same name is not tried.
int CSoundManeger::FindEventByName(const QString& name, bool singlePlay) const
{
    for (int i = 0; i < kSoundCount; ++i) {
        if (entries_[i].name != name)
            continue;
        const SoundKind kind = GetEventSoundKind(i);
        if (singlePlay && (kind == kSoundMidi || kind == kSoundCd))
            return -1;
        return i;
    }
    return -1;
}

void CSoundManeger::PlayEventSoundOnce(int index)
{
    // NMPSound is compared as a sound number, with 0 matching every index: 5 matches index 4. The
    // mark is made ahead of the checks below, so it does not depend on the entry being enabled.
    if (TourReceiveFlag != 0 && (NMPSound == 0 || NMPSound == index + 1))
        newMailSoundPlayed_ = true;
    if (DisableAllSound != 0 || !IndexInTable(index) || entries_[index].enabled == 0
        || GetEventSoundKind(index) != kSoundWave)
        return;
    PlaySoundFile(entries_[index].file, false);
}

void CSoundManeger::PlaySoundFile(const QString& file, bool repeat)
{
    // MIDI and audio CD have no player here: they stay silent, as a failed device command does.
    if (SoundKindOfFile(file) != kSoundWave)
        return;
    // The file name is captured by value because the queued work can run after the caller has
    // returned.
    OnInterfaceThread([file, repeat] { platform::InstalledSoundPlayer().PlayWave(file, repeat); });
}

void CSoundManeger::StopSoundFile(const QString& file)
{
    if (SoundKindOfFile(file) != kSoundWave)
        return;
    OnInterfaceThread([] { platform::InstalledSoundPlayer().StopWave(); });
}

void CSoundManeger::ReplaySound(const QString& alias)
{
    // Only the MIDI and CD devices finish with a notice to replay; neither plays here.
    (void)alias;
}

// The lock covers both the test and the creation, so two threads cannot both start one. True means
// the slot was taken: a number the constructor turns down still occupies it, silently, until
// StopCurrentSound.
bool CSoundManeger::StartCurrentSound(int number, bool check)
{
    std::lock_guard guard(currentLock_);
    if (current_)
        return false;
    current_ = new CSoundRepeat(number, true, check);
    return true;
}

bool CSoundManeger::StartCurrentSoundFile(const QString& file, bool repeat)
{
    std::lock_guard guard(currentLock_);
    if (current_)
        return false;
    current_ = new CSoundRepeat(file, repeat);
    return true;
}

void CSoundManeger::StopCurrentSound()
{
    CSoundRepeat* current = nullptr;
    {
        std::lock_guard guard(currentLock_);
        // The pointer is taken out under the lock and deleted after it is released, so the
        // destructor's call to the player runs without the lock. With no current sound, the delete
        // of null does nothing.
        current = std::exchange(current_, nullptr);
    }
    delete current;
}

bool CSoundManeger::HasCurrentSound() const
{
    std::lock_guard guard(currentLock_);
    return current_ != nullptr;
}

// ---- The data file's sections

qsizetype CSoundManeger::MeasureSection(QByteArrayView data, bool first)
{
    return MeasureForeignSection(first ? ForeignSection::SoundsFirst : ForeignSection::SoundsSecond, data);
}

qsizetype CSoundManeger::ReadSection(QByteArrayView data, bool first)
{
    const int base = first ? 0 : kFirstSoundSectionCount;
    const qint32 limit = first ? kFirstSoundSectionCount : kSecondSoundSectionCount;
    DataFileReader in(data);
    // A count above the section's size is cut to it, and a zero or negative one reads no entries.
    // Entries past the count keep their present values.
    const qint32 count = std::min(in.ReadInt32(), limit);
    for (qint32 i = 0; i < count && in.Ok(); ++i) {
        SoundEntry entry;
        entry.enabled = quint32(in.ReadInt32());
        entry.name = in.ReadString();
        entry.file = in.ReadString();
        // An entry is stored only when all three fields were read, so truncated data cannot leave
        // one half filled. In the second section i = 2 goes to index 26, sound 27.
        if (in.Ok())
            entries_[base + i] = entry;
    }
    return in.Position();
}

qsizetype CSoundManeger::WriteSection(DataFileWriter& out, bool first) const
{
    // The writer may already hold other data, so the result is the growth in size, not the total.
    const qsizetype start = out.Size();
    const int base = first ? 0 : kFirstSoundSectionCount;
    const int count = first ? kFirstSoundSectionCount : kSecondSoundSectionCount;
    out.WriteInt32(count);
    for (int i = base; i < base + count; ++i) {
        out.WriteInt32(qint32(entries_[i].enabled));
        out.WriteString(entries_[i].name);
        out.WriteString(entries_[i].file);
    }
    return out.Size() - start;
}

CSoundManeger& TheSoundManager()
{
    static CSoundManeger manager;
    return manager;
}

namespace {

// Adapts one half of the table to the data file's section interface. It holds only which half it
// serves; the entries stay in the manager.
class SoundDataFileSection final : public DataFileSection {
public:
    explicit SoundDataFileSection(bool first) : first_(first) {}
    qsizetype Write(DataFileWriter& out) override { return TheSoundManager().WriteSection(out, first_); }
    qsizetype Read(QByteArrayView data) override { return TheSoundManager().ReadSection(data, first_); }
    qsizetype Measure(QByteArrayView data) const override { return CSoundManeger::MeasureSection(data, first_); }

private:
    bool first_;
};

}  // namespace

void InstallSoundDataFileSections()
{
    // Static, because their addresses are handed over and must stay valid after this function
    // returns.
    static SoundDataFileSection first(true);
    static SoundDataFileSection second(false);
    InstallDataFileSection(ForeignSection::SoundsFirst, &first);
    InstallDataFileSection(ForeignSection::SoundsSecond, &second);
}
