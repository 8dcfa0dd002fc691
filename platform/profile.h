#pragma once
// The private-profile functions: ini files read and written as the program expects of them.
//
// - Sections and keys are found without regard to case; the first matching section and, within
//   it, the first matching key count. Blanks around names and values are ignored, and a value
//   enclosed in a pair of double or single quotes reads without them. Lines beginning with ";"
//   are comments.
// - A file that begins with the UTF-16LE byte order mark is UTF-16; any other file is in the ANSI
//   code page (932). A missing or empty file that is written becomes UTF-16 through the text calls
//   and ANSI through the byte calls.
// - Writing changes the file in place: a key that exists keeps its line and spelling and gets the
//   new value; a new key goes after the last line of its section; a new section goes at the end.
//   Every other line stays byte for byte, with its own line end. The file is replaced whole or not
//   at all, so a failed write leaves the old content.
// - A value is written up to its first line break: what follows could not be read back as part of
//   the value and would otherwise stand in the file as lines of their own.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace platform {

class ProfileFile {
public:
    enum class Encoding { Unknown, Utf16Le, Ansi };

    ProfileFile() = default;
    // A missing or unreadable file gives an empty profile; readable (when given) tells whether the
    // file could be read or does not exist, so that a write never replaces a file it could not read.
    static ProfileFile Load(const QString& path, bool* readable = nullptr);
    static ProfileFile FromBytes(const QByteArray& bytes);
    QByteArray ToBytes() const;
    bool Save(const QString& path) const;
    // As Save, without waiting for the disk (FileReplacement::Flush::Later): for a file whose loss
    // in a crash costs nothing that cannot be made again.
    bool SaveUnflushed(const QString& path) const;

    Encoding encoding() const { return encoding_; }

    // The value as the profile read gives it (trimmed, quotes removed); nothing when absent.
    std::optional<QString> Value(QStringView section, QStringView key) const;
    void SetValue(QStringView section, QStringView key, QStringView value);
    // Sections and keys as whole entries: whether the first matching section exists, an empty
    // section added at the end when there is none, and the first matching key, or the first
    // matching section with all its lines, removed. Every other line stays as it was.
    bool HasSection(QStringView section) const;
    void AddSection(QStringView section);
    void RemoveValue(QStringView section, QStringView key);
    void RemoveSection(QStringView section);

    // The same on byte strings in the ANSI code page.
    std::optional<QByteArray> ValueAnsi(const QByteArray& section, const QByteArray& key) const;
    void SetValueAnsi(const QByteArray& section, const QByteArray& key, const QByteArray& value);

private:
    enum class LineKind { Other, Section, Key };
    // Text is kept in the file's own units: UTF-16 code units, or one character per byte (0-255)
    // for an ANSI file, so that an unchanged line is written back exactly as it was read.
    struct Line {
        QString text;
        QString end;  // "\r\n", "\n", "\r", or empty for a last line without one
        LineKind kind = LineKind::Other;
        QString name;   // section or key name
        QString value;  // key value as read
    };

    static Line ParseLine(QString text, QString end);
    bool SameName(QStringView a, QStringView b) const;
    int FindSection(QStringView section) const;
    int FindKey(int sectionLine, QStringView key) const;
    std::optional<QString> UnitsValue(QStringView section, QStringView key) const;
    void SetUnitsValue(QStringView section, QStringView key, QStringView value);
    QString ToUnits(QStringView text) const;
    QString ToUnits(const QByteArray& bytes) const;
    QString FromUnitsToText(const QString& units) const;
    QByteArray FromUnitsToAnsi(const QString& units) const;

    Encoding encoding_ = Encoding::Unknown;
    std::vector<Line> lines_;
    QByteArray oddByte_;  // a UTF-16 file of odd length keeps its last byte
};

// The profile calls on a file path. A read returns the default when the key is absent (trailing
// blanks of the default removed); bufferChars > 0 cuts the value to bufferChars - 1 characters as a
// buffer of that size would.
QString GetPrivateProfileString(QStringView section, QStringView key, QStringView defaultText, const QString& path,
                                int bufferChars = 0);
int GetPrivateProfileInt(QStringView section, QStringView key, int defaultValue, const QString& path);
bool WritePrivateProfileString(QStringView section, QStringView key, QStringView value, const QString& path);

QByteArray GetPrivateProfileStringAnsi(const QByteArray& section, const QByteArray& key, const QByteArray& defaultText,
                                       const QString& path, int bufferBytes = 0);
int GetPrivateProfileIntAnsi(const QByteArray& section, const QByteArray& key, int defaultValue, const QString& path);
bool WritePrivateProfileStringAnsi(const QByteArray& section, const QByteArray& key, const QByteArray& value,
                                   const QString& path);

// The integer a present value reads as: leading blanks skipped, an optional sign, then decimal
// digits up to the first other character; no digits read as 0, and the digits wrap around in
// 32 bits, so "-1" reads as -1 and "4294967295" as -1 too. An empty value reads as the default.
int ProfileValueToInt(QStringView value, int defaultValue);

}  // namespace platform
