#pragma once
// The exit's writer of the ini profile. In the in-memory mode (WriteIniDirectNew 1) it reads the
// profile's [Settings], [Mailer] and [Recent File List] sections into three texts, the settings
// saves change values in those texts, and the whole profile is then written once from them: other
// sections of the file are not kept. Outside that mode every value goes straight into the file
// and the reading and the final write do nothing.
//
// A section text is its header line and CR LF, then its lines as they stand in the file, each
// ended by CR LF. The file written is UTF-16LE with its byte-order mark and CR LF line ends.

#include "foundation/mailer_settings.h"

#include <QString>
#include <array>

class IniSections final : public IniValueWriter {
public:
    enum Section { SettingsSection, MailerSection, RecentFileListSection };
    // The largest profile read into memory; a larger one is never replaced.
    static constexpr qint64 kLargestProfileBytes = 4194304;

    IniSections(const QString& profilePath, bool inMemory);

    // Sets each text to its header line; in the in-memory mode then appends each section's lines
    // from the profile. False when the profile exists but could not be read whole (larger than
    // kLargestProfileBytes, or a read error): WriteIniSections then leaves it as it is.
    bool LoadIniSections();
    // Sets one value. Only "Settings" and "Mailer" (in any case) are served; any other section is
    // accepted and changes nothing. A key already present keeps its place (the first line that
    // names it) and gets the value when it differs; a new key is appended at the end of its
    // section. A value is kept up to its first line break.
    bool WriteIniValueDirect(const QString& section, const QString& key, const QString& text) override;
    // The value as signed decimal text.
    bool WriteIniInt(const QString& section, const QString& key, int value) override;
    // In the in-memory mode writes the profile from the three texts, replacing the old file in one
    // step (a crash leaves the old file or the new one). False when it could not be written or the
    // profile was not read whole; outside the in-memory mode nothing is left to write (true).
    bool WriteIniSections();

    const QString& SectionText(Section section) const { return texts_[section]; }

private:
    QString profilePath_;
    bool inMemory_;
    bool loaded_ = false;
    bool readable_ = true;
    std::array<QString, 3> texts_;
};
