/*
 * Checks how the table of 120 sounds is looked up, written to and read from its two file sections,
 * and played. The tests change the table through SetEntries, call the program's one manager and
 * compare the calls that reached a recording player. As that manager is shared, the fixture puts
 * the start-up table back around each test. Sounds are numbered from 1 in their names and in
 * StartCurrentSound, but the event calls take an index from 0, so sound 7 is event 6. Playback
 * asked for on a worker thread reaches the player only once the interface thread runs its events.
 */
#include "shell/sound_manager.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "platform/sound_player.h"
#include "support/event_pump.h"
#include "support/recording_sound_player.h"
#include "support/scoped_setting.h"
#include "transport/worker_threads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A section as the file holds it, built here field by field: count, then per entry a u32 and two
// UTF-16LE texts ended by one NUL each.
QByteArray SectionBytes(qint32 count, const std::vector<SoundEntry>& entries)
{
    QByteArray bytes;
    // Lowest byte first, whatever the machine's own order: 25 becomes 19 00 00 00 in hexadecimal.
    auto u32 = [&bytes](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    // Each UTF-16 unit goes out low byte first, so 名 (U+540D) becomes 0D 54. An empty text is just
    // the two zero bytes of its NUL.
    auto text = [&bytes](const QString& s) {
        for (QChar c : s) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        bytes.append('\0').append('\0');
    };
    // The count comes from its own parameter, not from the list, so a test can build a section
    // whose count disagrees with its entries.
    u32(quint32(count));
    for (const SoundEntry& e : entries) {
        u32(e.enabled);
        text(e.name);
        text(e.file);
    }
    return bytes;
}

// The manager is one per program: every test starts from its start-up table and leaves it so.
class SoundManagerTest : public ::testing::Test {
protected:
    // A newly made manager supplies the start-up table, so no second copy of the default names is
    // needed here.
    void SetUp() override { TheSoundManager().SetEntries(CSoundManeger().Entries()); }
    // The order matters at the end: calls still queued for the interface thread are run here,
    // while the recording player, a member, still exists to receive them.
    void TearDown() override
    {
        TheSoundManager().StopCurrentSound();
        TheSoundManager().SetEntries(CSoundManeger().Entries());
        TheSoundManager().ClearNewMailSoundFlag();
        QCoreApplication::processEvents();
    }
    // Takes the sound's number, 1 to 120, and not its index; 0 would wrap round to a huge index.
    // SetEntries replaces the whole table, so the current one is copied and changed, which keeps
    // the entry's name and the other sounds.
    static void SetSound(int number, const QString& file, quint32 enabled = 1)
    {
        SoundTable table = TheSoundManager().Entries();
        table[size_t(number - 1)].file = file;
        table[size_t(number - 1)].enabled = enabled;
        TheSoundManager().SetEntries(table);
    }
    // Made anew for each test, so its list of calls starts empty.
    RecordingSoundPlayer player;
};

TEST(SoundKindTest, TheFileSaysWhatPlays)
{
    // The ending decides and its case does not matter, but it needs its dot. A CD is exactly one
    // Latin letter and a colon: a trailing backslash or a kana letter makes it no sound at all.
    const struct {
        const char16_t* file;
        SoundKind kind;
    } cases[] = {
        {u"/x/ring.WAV", kSoundWave},
        {u"/x/ring.wav", kSoundWave},
        {u"/x/tune.mid", kSoundMidi},
        {u"/x/tune.MID", kSoundMidi},
        {u"D:", kSoundCd},
        {u"D:\\", kSoundNone},
        {u"/x/tune.mp3", kSoundNone},
        {u"", kSoundNone},
        {u"wav", kSoundNone},
        {u"ぁ:", kSoundNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundKindOfFile(QString::fromUtf16(c.file)), c.kind) << QString::fromUtf16(c.file).toStdString();
}

TEST_F(SoundManagerTest, StartsWithNamedDisabledEntriesAndAnswersByIndex)
{
    // Index 119 is the last entry. Index 120 must give an empty name and no sound kind instead of
    // reading past the table.
    CSoundManeger& sounds = TheSoundManager();
    EXPECT_EQ(sounds.GetEventName(0), u"サウンド 1"_s);
    EXPECT_EQ(sounds.GetEventName(119), u"サウンド 120"_s);
    EXPECT_EQ(sounds.GetEventName(120), QString());
    EXPECT_EQ(sounds.GetEventSoundKind(120), kSoundNone);
    EXPECT_EQ(sounds.IsEventSoundOn(4), 0);

    SetSound(5, u"/x/ring.wav"_s);
    SetSound(6, u"/x/tune.mid"_s);
    EXPECT_EQ(sounds.IsEventSoundOn(4), 1);
    {
        // The switch silences an enabled wave without altering its entry.
        const ScopedSetting<int> silent(DisableAllSound, 1);
        EXPECT_EQ(sounds.IsEventSoundOn(4), 0);
    }
    // The rules play once: a MIDI entry does not count as found for them.
    EXPECT_EQ(sounds.FindEventByName(u"サウンド 6"_s, false), 5);
    // With true as second argument only a sound that can play once is found, so the MIDI entry
    // gives -1 although its name matches.
    EXPECT_EQ(sounds.FindEventByName(u"サウンド 6"_s, true), -1);
    EXPECT_EQ(sounds.FindEventByName(u"サウンド 5"_s, true), 4);
    // The whole name has to match; the part common to all the names finds nothing.
    EXPECT_EQ(sounds.FindEventByName(u"サウンド"_s, false), -1);
}

TEST_F(SoundManagerTest, SectionsAreWrittenFieldByField)
{
    // A path outside ASCII brings the high byte of each unit into play. Sound 25 is the first
    // entry of the second section, so each section has a changed entry.
    SetSound(1, u"/x/着信.wav"_s);
    SetSound(25, u"D:"_s, 0);
    for (const bool first : {true, false}) {
        const int count = first ? kFirstSoundSectionCount : kSecondSoundSectionCount;
        const int base = first ? 0 : kFirstSoundSectionCount;
        // Index 0 to 23 for the first section and 24 to 119 for the second.
        std::vector<SoundEntry> expected(TheSoundManager().Entries().begin() + base,
                                         TheSoundManager().Entries().begin() + base + count);
        // Far more room than a section of these short texts needs; only the bytes reported as
        // written are compared.
        QByteArray room(1 << 16, '\0');
        DataFileWriter out(std::span<char>(room.data(), room.size()));
        const qsizetype written = TheSoundManager().WriteSection(out, first);
        EXPECT_EQ(room.first(written), SectionBytes(count, expected)) << first;
        // Measuring must arrive at the length the writer reported, as the two walk the same
        // layout.
        EXPECT_EQ(CSoundManeger::MeasureSection(room.first(written), first), written);
    }
}

TEST_F(SoundManagerTest, ReadingFillsAsManyEntriesAsTheCountSays)
{
    std::vector<SoundEntry> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({1, u"音%1"_s.arg(i), u"/s/%1.wav"_s.arg(i)});
    // Sound 11 is index 10, the first entry behind the ten that are read, so it shows that reading
    // stops at the count and leaves the rest alone.
    SetSound(11, u"/kept.wav"_s);
    const QByteArray bytes = SectionBytes(10, ten);
    ASSERT_EQ(CSoundManeger::MeasureSection(bytes, true), bytes.size());
    // The answer is the number of bytes used up, here the whole section.
    EXPECT_EQ(TheSoundManager().ReadSection(bytes, true), bytes.size());
    EXPECT_EQ(TheSoundManager().Entries()[9], ten[9]);
    EXPECT_EQ(TheSoundManager().Entries()[10].file, u"/kept.wav"_s);

    // The second section fills from sound 25 on.
    const QByteArray second = SectionBytes(1, {{1, u"二"_s, u"/s/2.wav"_s}});
    // The same layout with false lands at index 24, behind the first section's 24 entries.
    EXPECT_EQ(TheSoundManager().ReadSection(second, false), second.size());
    EXPECT_EQ(TheSoundManager().Entries()[24].name, u"二"_s);
}

TEST_F(SoundManagerTest, BrokenSectionsAreRefused)
{
    std::vector<SoundEntry> one{{1, u"名"_s, u"/a.wav"_s}};
    // 26 bytes: 4 for the count, 4 for the enabled word, 4 for the name with its NUL and 14 for
    // the file with its NUL. The cuts below are made at places in this layout.
    const QByteArray whole = SectionBytes(1, one);
    // The entries themselves are well formed, so the too large count is the only reason for
    // refusing them.
    std::vector<SoundEntry> full(25, SoundEntry{0, u"n"_s, QString()});
    const struct {
        const char* name;
        QByteArray bytes;
        bool first;
    } cases[] = {
        {"count above the first section's 24", SectionBytes(25, full), true},
        {"count above the second section's 96", SectionBytes(97, std::vector<SoundEntry>(97, full[0])), false},
        {"count says more entries than there are", SectionBytes(2, one), true},
        {"enabled word cut", whole.first(6), true},
        {"file text without its NUL", whole.chopped(2), true},
        {"odd byte in the last text", whole.chopped(1), true},
        {"count cut", whole.first(3), true},
    };
    // A measure of 0 means refused. No valid section measures 0, since the count alone takes 4
    // bytes.
    for (const auto& c : cases)
        EXPECT_EQ(CSoundManeger::MeasureSection(c.bytes, c.first), 0) << c.name;
    // 24 is the first section's whole table; 96 the second's.
    EXPECT_GT(CSoundManeger::MeasureSection(SectionBytes(24, std::vector<SoundEntry>(24, full[0])), true), 0);
}

TEST_F(SoundManagerTest, AnEventPlaysOnceOnlyWhenItIsAnEnabledWave)
{
    // Index 6 is an enabled wave, 7 a disabled wave and 8 an enabled MIDI file. Index 120 and -1
    // lie just outside the table and must be ignored.
    SetSound(7, u"/s/seven.wav"_s);
    SetSound(8, u"/s/eight.wav"_s, 0);
    SetSound(9, u"/s/nine.mid"_s);
    CSoundManeger& sounds = TheSoundManager();
    sounds.PlayEventSoundOnce(6);
    sounds.PlayEventSoundOnce(7);
    sounds.PlayEventSoundOnce(8);
    sounds.PlayEventSoundOnce(120);
    sounds.PlayEventSoundOnce(-1);
    {
        const ScopedSetting<int> silent(DisableAllSound, 1);
        sounds.PlayEventSoundOnce(6);
    }
    // One call in all, and it is a play and not a loop.
    EXPECT_EQ(player.calls, QStringList{u"play /s/seven.wav"_s});
}

TEST_F(SoundManagerTest, APeriodicReceiveNotesTheQualifyingSound)
{
    SetSound(7, u"/s/seven.wav"_s);
    const struct {
        // A qualifying sound of 0 lets the event count whichever it is; otherwise it is a number
        // from 1 and must equal the index plus one, so 7 fits index 6 but not index 2.
        int tour, nmpSound, index;
        bool noted;
    } cases[] = {
        {0, 0, 6, false},
        {1, 0, 6, true},
        {1, 7, 6, true},
        {1, 7, 2, false},
        // Noted even when the sound itself stays silent (disabled entry).
        {1, 3, 2, true},
    };
    for (const auto& c : cases) {
        // The flag would otherwise carry over and make a later case look noted.
        TheSoundManager().ClearNewMailSoundFlag();
        const ScopedSetting<std::atomic<int>> tour(TourReceiveFlag, c.tour);
        const ScopedSetting<int> qualifying(NMPSound, c.nmpSound);
        TheSoundManager().PlayEventSoundOnce(c.index);
        EXPECT_EQ(TheSoundManager().NewMailSoundPlayed(), c.noted) << c.tour << ' ' << c.nmpSound << ' ' << c.index;
    }
}

TEST_F(SoundManagerTest, OneCurrentSoundLoopsUntilItIsStopped)
{
    SetSound(5, u"/s/five.wav"_s);
    SetSound(6, u"/s/six.wav"_s);
    CSoundManeger& sounds = TheSoundManager();
    // The first sound holds the single place, so the second start is refused and sound 5 goes on
    // looping.
    EXPECT_TRUE(sounds.StartCurrentSound(5, true));
    EXPECT_FALSE(sounds.StartCurrentSound(6, true));
    EXPECT_TRUE(sounds.HasCurrentSound());
    sounds.StopCurrentSound();
    EXPECT_FALSE(sounds.HasCurrentSound());
    // Silenced: the scope exists but plays nothing, and stopping it stops nothing.
    {
        const ScopedSetting<int> silent(DisableAllSound, 1);
        // The place is free again after the stop, so this start succeeds even though nothing will
        // be heard.
        EXPECT_TRUE(sounds.StartCurrentSound(6, true));
        sounds.StopCurrentSound();
    }
    // Neither the refused start nor the silenced pair left a trace.
    EXPECT_EQ(player.calls, (QStringList{u"loop /s/five.wav"_s, u"stop"_s}));
}

TEST_F(SoundManagerTest, AWorkerThreadsSoundPlaysOnTheInterfaceThread)
{
    SetSound(5, u"/s/five.wav"_s);
    // Start and stop follow at once, so both are waiting before the interface thread runs any
    // event.
    std::thread worker([] {
        TheSoundManager().StartCurrentSound(5, true);
        TheSoundManager().StopCurrentSound();
    });
    // After the join no other thread is running the sound calls, and this thread has not yet
    // processed events, so the list must still be empty.
    worker.join();
    // Nothing reached the player from the worker itself: it waits for the interface thread.
    EXPECT_TRUE(player.calls.isEmpty());
    // Runs events until both calls have arrived, with a limit so that a lost call fails the test
    // instead of hanging it.
    PumpEventsUntil([this] { return player.calls.size() == 2; }, 5000);
    // The calls must keep the order in which the worker made them; a stop arriving first would
    // leave the loop sounding.
    EXPECT_EQ(player.calls, (QStringList{u"loop /s/five.wav"_s, u"stop"_s}));
}

TEST(SoundFileTest, OnlyARegularFileIsHandedToThePlayer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wave = dir.filePath(u"ring.wav"_s);
    QFile file(wave);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four bytes are no complete wave file: the check is about the kind of file, not its contents.
    file.write("RIFF");
    file.close();
    const QString folder = dir.filePath(u"folder.wav"_s);
    // A folder and a pipe bearing the .wav ending show that the name alone is not enough.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(u"fifo.wav"_s);
    // Opening a named pipe for reading normally waits until someone opens it for writing, which
    // nobody does here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_TRUE(platform::IsPlayableSoundFile(wave));
    EXPECT_FALSE(platform::IsPlayableSoundFile(folder));
    EXPECT_FALSE(platform::IsPlayableSoundFile(fifo));
    EXPECT_FALSE(platform::IsPlayableSoundFile(dir.filePath(u"missing.wav"_s)));
    EXPECT_FALSE(platform::IsPlayableSoundFile(QString()));

    // The system's player takes them and returns at once: none of them blocks the caller.
    const platform::SoundPlayer* none = platform::SetSoundPlayer(nullptr);
    // The call answers the player installed before. Null means no recording player is left over,
    // so the loop below reaches the system's own player.
    ASSERT_EQ(none, nullptr);
    // There is nothing to compare here: the test passes by getting through the loop, since a
    // player that opened the pipe could wait for ever.
    for (const QString& path : {folder, fifo, dir.filePath(u"missing.wav"_s)}) {
        platform::InstalledSoundPlayer().PlayWave(path, true);
        platform::InstalledSoundPlayer().StopWave();
    }
}

}  // namespace
