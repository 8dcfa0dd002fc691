/*
 * Moves the address window's settings between a struct and two files: named values in one ini
 * section, and a separate text for the search history. Reading starts from a default-constructed
 * struct, and a missing or unusable value leaves that field at its default without affecting the
 * rest. Writing loads the present ini, sets its keys in it and saves it, then writes the history.
 * Both directions take the numbered keys from the same tables, whose indexes match the arrays of
 * the struct.
 */
#include "addressbook/adr_window_settings.h"

#include "foundation/file_io.h"
#include "platform/profile.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The value of the key, or the default when it is absent or outside low..high.
int ReadRangedInt(const platform::ProfileFile& ini, QStringView key, int defaultValue, int low, int high)
{
    const std::optional<QString> value = ini.Value(kAdrIniSection, key);
    if (!value)
        return defaultValue;
    const int number = platform::ProfileValueToInt(*value, defaultValue);
    // An out-of-range number is replaced by the default, not clamped: with a default of 50 and a
    // limit of 4000, a stored 5000 gives 50.
    return number >= low && number <= high ? number : defaultValue;
}

QString ReadCutText(const platform::ProfileFile& ini, QStringView key, const QString& defaultText, int maxLength)
{
    // The cut comes last, so it applies to the default as well as to a stored text.
    return ini.Value(kAdrIniSection, key).value_or(defaultText).left(maxLength);
}

const QString kMemoColNameKeys[kMemoFieldCount]
    = {u"MemoColName"_s, u"MemoColName1"_s, u"MemoColName2"_s, u"MemoColName3"_s, u"MemoColName4"_s};
// Memo column 0's width is the mailer setting of the list's comment column.
const QString kMemoColPixKeys[kMemoFieldCount]
    = {QString(), u"MemoColPix1"_s, u"MemoColPix2"_s, u"MemoColPix3"_s, u"MemoColPix4"_s};
// The order must match findPix: name, address, other, list.
const QString kFindPixKeys[kAdrResultColumnCount]
    = {u"FindNamePix"_s, u"FindAdrPix"_s, u"FindOtherPix"_s, u"FindListPix"_s};

}  // namespace

bool ParseAdrImportCol(QStringView text, std::array<int, kAdrImportColumnCount>& columns)
{
    // The split keeps empty parts, so "1,2,,0,0,0,0" has seven parts and fails only at the number
    // check.
    const QList<QStringView> parts = text.split(u',');
    if (parts.size() != kAdrImportColumnCount)
        return false;
    // Parsing goes into a local array so that a bad part leaves the caller's columns untouched;
    // ReadAdrWindowSettings ignores the result and relies on this to keep its defaults.
    std::array<int, kAdrImportColumnCount> parsed{};
    for (int i = 0; i < kAdrImportColumnCount; ++i) {
        bool ok = false;
        parsed[size_t(i)] = parts[i].trimmed().toInt(&ok);
        if (!ok || parsed[size_t(i)] < 0 || parsed[size_t(i)] > kMaxAdrImportColumn)
            return false;
    }
    columns = parsed;
    return true;
}

QString FormatAdrImportCol(const std::array<int, kAdrImportColumnCount>& columns)
{
    QStringList parts;
    for (int column : columns)
        parts << QString::number(column);
    // The default columns give "1,2,3,0,0,0,0", which ParseAdrImportCol reads back unchanged.
    return parts.join(u',');
}

AdrWindowSettings ReadAdrWindowSettings(const QString& addressFolder)
{
    AdrWindowSettings settings;
    const AdrWindowSettings defaults;
    // The file name is appended without a separator, so addressFolder must already end with one.
    const platform::ProfileFile ini = platform::ProfileFile::Load(addressFolder + kAdrIniFileName);
    for (int k = 0; k < kMemoFieldCount; ++k)
        settings.memoColNames[size_t(k)]
            = ReadCutText(ini, kMemoColNameKeys[k], defaults.memoColNames[size_t(k)], kMaxMemoColumnNameLength);
    // Starts at 1 because slot 0 of the key table is an empty string; the writer skips it too.
    for (int k = 1; k < kMemoFieldCount; ++k)
        settings.memoColPix[size_t(k)]
            = ReadRangedInt(ini, kMemoColPixKeys[k], defaults.memoColPix[size_t(k)], 0, kMaxAdrColumnPix);
    // Only negative numbers are refused here.
    settings.adrFindItem = ReadRangedInt(ini, u"AdrFindItem", 0, 0, INT_MAX);
    settings.adrFindPlace = ini.Value(kAdrIniSection, u"AdrFindPlace").value_or(QString());
    for (int c = 0; c < kAdrResultColumnCount; ++c)
        settings.findPix[size_t(c)]
            = ReadRangedInt(ini, kFindPixKeys[c], defaults.findPix[size_t(c)], 0, kMaxAdrColumnPix);
    settings.ldapOtherItemPos = ini.Value(kAdrIniSection, u"LdapOtherItemPos").value_or(QString());
    if (const std::optional<QString> columns = ini.Value(kAdrIniSection, u"AdrImportCol"))
        ParseAdrImportCol(*columns, settings.adrImportCol);
    // Four result columns with two kinds each allow 0 to 7.
    settings.adrResultSortType = ReadRangedInt(ini, u"AdrResultSortType", 0, 0, kAdrResultSortKinds - 1);
    settings.dsFindHis = ReadRangedInt(ini, u"DsFindHis", 0, INT_MIN, INT_MAX);
    settings.ldapItemStr = ReadCutText(ini, u"LdapItemStr", {}, kMaxLdapItemStrLength);

    bool ok = false;
    const QString history
        = ReadUnicodeTextFile(addressFolder + kAdrFindHistoryFileName, kMaxAdrFindHistoryBytes, &ok, true);
    if (ok)
        settings.findHistory = history;
    return settings;
}

bool WriteAdrWindowSettings(const QString& addressFolder, const AdrWindowSettings& settings)
{
    const QString iniPath = addressFolder + kAdrIniFileName;
    bool readable = true;
    platform::ProfileFile ini = platform::ProfileFile::Load(iniPath, &readable);
    // A file that is there but cannot be read is not replaced by one holding only these keys.
    if (!readable)
        return false;
    const auto put = [&ini](QStringView key, const QString& value) { ini.SetValue(kAdrIniSection, key, value); };
    for (int k = 0; k < kMemoFieldCount; ++k)
        put(kMemoColNameKeys[k], settings.memoColNames[size_t(k)]);
    for (int k = 1; k < kMemoFieldCount; ++k)
        put(kMemoColPixKeys[k], QString::number(settings.memoColPix[size_t(k)]));
    put(u"AdrFindItem", QString::number(settings.adrFindItem));
    put(u"AdrFindPlace", settings.adrFindPlace);
    for (int c = 0; c < kAdrResultColumnCount; ++c)
        put(kFindPixKeys[c], QString::number(settings.findPix[size_t(c)]));
    put(u"LdapOtherItemPos", settings.ldapOtherItemPos);
    put(u"AdrImportCol", FormatAdrImportCol(settings.adrImportCol));
    put(u"AdrResultSortType", QString::number(settings.adrResultSortType));
    put(u"DsFindHis", QString::number(settings.dsFindHis));
    put(u"LdapItemStr", settings.ldapItemStr);
    const bool iniWritten = ini.Save(iniPath);
    // The history is attempted even when the ini could not be saved, so one failure does not cost
    // the other file.
    const bool historyWritten
        = WriteWideBufferToFile(addressFolder + kAdrFindHistoryFileName, settings.findHistory, false);
    return iniWritten && historyWritten;
}
