// Load and save of the [Mailer] settings: one walk over the catalogue table each way.

#include "foundation/mailer_settings.h"

#include "foundation/mailer_settings_catalogue.h"
#include "foundation/string_parsing.h"
#include "foundation/text_search.h"
#include "platform/profile.h"
#include "platform/seam.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Moves the mailer's options between the profile and the global variables by walking one catalogue
// table of rows, where each row's kind picks how a value is parsed, repaired and written. The walk
// is split in two halves that can also be called alone; file-level pointers hand the open profile
// or writer from the first half to the second, so that one load reads the file once and one save
// writes it once. An installed writer takes the place of the file during a save. These pointers
// and the settings are unguarded globals, so loads and saves must not overlap.
const QString kMailerSection = u"Mailer"_s;

// Empty until SetIniValueWriter installs a writer; both save functions ask it and fall back to the
// profile file when it holds none.
platform::Seam<IniValueWriter> iniValueWriterSeam{"IniValueWriter"};
// The profile and the writer of a load or save in progress, which the second half continues.
const platform::ProfileFile* loadingProfile = nullptr;
// Points at a local of SaveSettings, so it must be null again before that function returns; a
// leftover pointer would send a later call of the second half to a dead object.
IniValueWriter* savingWriter = nullptr;

// Writes into the profile file itself, kept in memory during the save and written back once.
class ProfileFileWriter final : public IniValueWriter {
public:
    explicit ProfileFileWriter(const QString& path)
        : path_(path), profile_(platform::ProfileFile::Load(path, &readable_))
    {}
    bool WriteIniInt(const QString& section, const QString& key, int value) override
    {
        return WriteIniValueDirect(section, key, QString::number(value));
    }
    // Changes the copy in memory, so the result is true even for a file that cannot be written; a
    // disk failure shows in Flush.
    bool WriteIniValueDirect(const QString& section, const QString& key, const QString& text) override
    {
        profile_.SetValue(section, key, text);
        return true;
    }
    // A profile that exists but could not be read is left alone rather than replaced.
    bool Flush() const { return readable_ && profile_.Save(path_); }

private:
    QString path_;
    // Must stay declared before profile_: members are initialised in declaration order, and Load
    // reports through this address while profile_ is built. Declared after it, the initialiser
    // would reset a reported false to true.
    bool readable_ = true;
    platform::ProfileFile profile_;
};

// The rows before EnAutoFwd. If no row has that key, find_if gives the end, so this half is the
// whole table and the second half is empty.
std::span<const MailerSetting> FirstHalf()
{
    const auto catalogue = MailerSettingsCatalogue();
    const auto second = std::find_if(catalogue.begin(), catalogue.end(), [](const MailerSetting& setting) {
        return qstrcmp(setting.key, "EnAutoFwd") == 0;
    });
    return catalogue.first(static_cast<std::size_t>(second - catalogue.begin()));
}

std::span<const MailerSetting> SecondHalf()
{
    return MailerSettingsCatalogue().subspan(FirstHalf().size());
}

void LoadSetting(const MailerSetting& setting, const platform::ProfileFile& profile)
{
    const auto stored = profile.Value(kMailerSection, QString::fromLatin1(setting.key));
    switch (setting.kind) {
    case MailerSetting::Kind::Integer: {
        int value = stored ? platform::ProfileValueToInt(*stored, setting.integerDefault) : setting.integerDefault;
        // The rule also runs on a default, so a default outside its own rule would be replaced
        // too.
        value = setting.rule.Apply(value);
        *setting.integer = value;
        // Both copies start equal; without this, an exit save with no change made would write the
        // stale copy over the stored value.
        if (setting.integerToSave)
            *setting.integerToSave = value;
        break;
    }
    case MailerSetting::Kind::Text: {
        QString value = stored ? *stored : QString::fromUtf16(setting.textDefault);
        // The check gets the default as well, so that it can fall back to it.
        if (setting.textCheck)
            setting.textCheck(value, QStringView(setting.textDefault));
        *setting.text = value;
        if (setting.textToSave)
            *setting.textToSave = value;
        break;
    }
    case MailerSetting::Kind::Int64: {
        qint64 value = StringToInt64(stored ? *stored : QString::fromUtf16(setting.textDefault));
        if (setting.int64Check)
            setting.int64Check(value);
        *setting.int64 = value;
        break;
    }
    // No stored text is passed on as an empty one, which gives the identity order.
    case MailerSetting::Kind::AccountOrder:
        ParseOrderList50(stored ? *stored : QString());
        break;
    }
}

void SaveSetting(const MailerSetting& setting, IniValueWriter& writer)
{
    if (!setting.written)
        return;
    const QString key = QString::fromLatin1(setting.key);
    switch (setting.kind) {
    case MailerSetting::Kind::Integer:
        // The copy to be saved wins over the value in effect, so a change made to the latter alone
        // is not written.
        writer.WriteIniInt(kMailerSection, key, setting.integerToSave ? *setting.integerToSave : *setting.integer);
        break;
    case MailerSetting::Kind::Text: {
        const QString& value = setting.textToSave ? *setting.textToSave : *setting.text;
        writer.WriteIniValueDirect(kMailerSection, key, setting.textSaveForm ? setting.textSaveForm(value) : value);
        break;
    }
    case MailerSetting::Kind::Int64:
        writer.WriteIniValueDirect(kMailerSection, key, Int64ToString(*setting.int64));
        break;
    case MailerSetting::Kind::AccountOrder:
        writer.WriteIniValueDirect(kMailerSection, key, FormatOrderList50());
        break;
    }
}

}  // namespace

// Returns the value to use for a loaded one: the value itself or the rule's replacement. Only the
// first listedCount entries of listed count; the rest of the array is ignored.
int IntRule::Apply(int value) const
{
    const auto unsignedValue = static_cast<quint32>(value);
    const bool listedValue
        = std::find(listed.begin(), listed.begin() + listedCount, value) != listed.begin() + listedCount;
    switch (form) {
    case Form::None:
        return value;
    case Form::Valid:
        if (zeroStays && value == 0)
            return value;
        return (value < low || value > high || listedValue) ? replacement : value;
    case Form::Above:
        // The unsigned comparison catches negative numbers with a single test: with low 10, -1
        // becomes 4294967295 and is replaced, while 10 itself stays.
        return (unsignedValue > static_cast<quint64>(low) || listedValue) ? replacement : value;
    case Form::AtLeast:
        return (unsignedValue >= static_cast<quint64>(low) || listedValue) ? replacement : value;
    case Form::Below:
        return value < low ? replacement : value;
    case Form::OneOf:
        return listedValue ? value : replacement;
    case Form::Fixed:
        return replacement;
    case Form::Custom:
        custom(value);
        return value;
    }
    return value;
}

// Sets the identity order first and overwrites it after the last check, so each early return
// leaves a complete, usable order.
void ParseOrderList50(const QString& text)
{
    std::array<int, 50> identity;
    for (int slot = 0; slot < 50; ++slot)
        identity[static_cast<std::size_t>(slot)] = slot;
    SeamlessAccountArray = identity;
    if (text.isEmpty())
        return;

    // Up to 50 numbers separated by commas, read as far as the format holds: each number may
    // have blanks and a sign before it; the comma must follow it directly; text after the 50th
    // number is ignored.
    std::array<quint32, 50> numbers{};
    int count = 0;
    qsizetype pos = 0;
    while (count < 50) {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+'))
            negative = text[pos++] == u'-';
        const qsizetype digits = pos;
        quint32 number = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            number = number * 10 + static_cast<quint32>(text[pos].unicode() - u'0');
            ++pos;
        }
        if (pos == digits)
            break;
        // A minus sign wraps as unsigned: -1 becomes 4294967295 and fails the range test below,
        // while -0 stays 0.
        numbers[static_cast<std::size_t>(count++)] = negative ? 0u - number : number;
        if (count == 50 || pos >= text.size() || text[pos] != u',')
            break;
        ++pos;
    }
    // Profiles of the time of 20 accounts hold 20 entries; the slots added later keep their place.
    if (count == 20) {
        // The added slots take 20 to 49, so the 20 stored numbers must be 0 to 19 in some order; a
        // stored 25 would meet the added 25 and be refused as a duplicate.
        for (int slot = 20; slot < 50; ++slot)
            numbers[static_cast<std::size_t>(slot)] = static_cast<quint32>(slot);
        count = 50;
    }
    if (count != 50)
        return;

    std::array<bool, 50> seen{};
    for (quint32 number : numbers) {
        // Fifty numbers, each at most 49 and none repeated, must use every slot once, so no
        // separate test for missing slots is needed.
        if (number > 49 || seen[number])
            return;
        seen[number] = true;
    }
    for (int slot = 0; slot < 50; ++slot)
        SeamlessAccountArray[static_cast<std::size_t>(slot)]
            = static_cast<int>(numbers[static_cast<std::size_t>(slot)]);
}

QString FormatOrderList50()
{
    QString text;
    for (std::size_t slot = 0; slot < SeamlessAccountArray.size(); ++slot) {
        if (slot > 0)
            text += u',';
        text += QString::number(SeamlessAccountArray[slot]);
    }
    return text;
}

IniValueWriter* SetIniValueWriter(IniValueWriter* writer)
{
    return iniValueWriterSeam.Set(writer);
}

void LoadSettings(const QString& profilePath)
{
    const platform::ProfileFile profile = platform::ProfileFile::Load(profilePath);
    for (const MailerSetting& setting : FirstHalf())
        LoadSetting(setting, profile);
    // Lends the local profile to the second half, which then does not read the file again; it is
    // cleared before the local goes out of scope.
    loadingProfile = &profile;
    LoadSettingsSecondHalf(profilePath);
    loadingProfile = nullptr;
}

void LoadSettingsSecondHalf(const QString& profilePath)
{
    if (loadingProfile) {
        for (const MailerSetting& setting : SecondHalf())
            LoadSetting(setting, *loadingProfile);
        return;
    }
    const platform::ProfileFile profile = platform::ProfileFile::Load(profilePath);
    for (const MailerSetting& setting : SecondHalf())
        LoadSetting(setting, profile);
}

void SaveSettings(const QString& profilePath)
{
    // An installed writer gets both halves and the profile file is not touched here; the second
    // half finds the same writer through the seam.
    if (IniValueWriter* writer = iniValueWriterSeam.Installed()) {
        for (const MailerSetting& setting : FirstHalf())
            SaveSetting(setting, *writer);
        SaveSettingsSecondHalf(profilePath);
        return;
    }
    ProfileFileWriter fileWriter(profilePath);
    for (const MailerSetting& setting : FirstHalf())
        SaveSetting(setting, fileWriter);
    // Makes the second half add to this writer's copy, so that the single Flush below stores both
    // halves together.
    savingWriter = &fileWriter;
    SaveSettingsSecondHalf(profilePath);
    savingWriter = nullptr;
    fileWriter.Flush();
}

void SaveSettingsSecondHalf(const QString& profilePath)
{
    // A save in progress comes first, then the installed writer; with neither, this half loads,
    // changes and stores the file by itself.
    IniValueWriter* writer = savingWriter ? savingWriter : iniValueWriterSeam.Installed();
    if (writer) {
        for (const MailerSetting& setting : SecondHalf())
            SaveSetting(setting, *writer);
        return;
    }
    ProfileFileWriter fileWriter(profilePath);
    for (const MailerSetting& setting : SecondHalf())
        SaveSetting(setting, fileWriter);
    fileWriter.Flush();
}
