/*
 * Turns an account's settings into one binary file and back, as numbered sections laid end to end
 * with no tags or lengths between them. A reader can therefore find a section only by measuring
 * those before it, so a load sets defaults, measures the whole file, and parses only if every
 * section fits. Plain sections share a single field walk among writing, reading, measuring and
 * resetting, while the rule blocks, the dial-up block and the charset fonts have code of their
 * own. The manager methods apply this to the Default and Selected global records or to a job's own
 * record, then lay the administration template over the result. Font, signature and news-list
 * helpers at the end draw on the same records and on a separate ini file.
 */
#include "transport/account_file.h"

#include "foundation/base64_utf.h"
#include "foundation/data_file_fields.h"
#include "foundation/message_box.h"
#include "foundation/password_scrambler.h"
#include "foundation/password_store.h"
#include "foundation/text_search.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "platform/seam.h"

#include <QFileInfo>
#include <QtEndian>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// LoadAccountSettingsFile fills the Default records from the folder in CurrentFolderSet, and
// SaveAccountSettingsFile writes them back. LoadSelectedAccountSettings fills the Selected ones
// from SelectedFolderSet. Being globals, they run their constructors during static initialisation,
// so whatever those constructors call must work before main starts.
AccountOptions DefaultAccountOptions;
AccountOptions SelectedAccountOptions;
AccountRuleBlocks DefaultAccountRules;
AccountRuleBlocks SelectedAccountRules;
CDataFile DefaultAccountDataFile;
CDataFile SelectedAccountDataFile;

namespace {

LogFontRecord ProgramDefaultFont()
{
    LogFontRecord font = FixedFontFace(kDefaultFontFaceIndex);
    font.height = 9;
    return font;
}

// ---- The stored layouts of the rules' two blocks, used until the rules subsystem measures them.

// Sorting rules: a count of at most 500 (below 1: an empty section of 4 bytes), then per rule
// ten fields of which three are strings.
qsizetype MeasureSortingRulesLayout(QByteArrayView data)
{
    // Returns the section's length in bytes, or 0 when the data is cut short or the count is too
    // large. A negative count skips the loop and gives 4, the count word alone, just as a count of
    // 0 does.
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    if (!in.Ok() || count > 500)
        return 0;
    for (qint32 i = 0; i < count; ++i) {
        // Seven of the ten fields are 4-byte words, so 4 + 4 + 12 + 8 = 28 bytes are needed before
        // the strings are even counted. The check ends a bogus count early; the Ok test below
        // still catches strings that run past the end.
        if (in.Remaining() < 28)
            return 0;
        in.ReadInt32();    // state word
        in.SkipString();   // target folder
        in.ReadInt32();    // item 1
        in.SkipString();   // pattern 1
        in.ReadBytes(12);  // options 1, conjunction, item 2
        in.SkipString();   // pattern 2
        in.ReadBytes(8);   // options 2, action
        if (!in.Ok())
            return 0;
    }
    return in.Position();
}

}  // namespace

// Server filter: a count of at most 100, per rule twelve fields of which three are strings, then
// six words.
qsizetype MeasureServerFilterLayout(QByteArrayView data)
{
    // Same contract as the sorting rules' measure: the length in bytes, or 0 for data that doesn't
    // fit the layout. With no rules the result is 4 for the count plus 24 for the closing words,
    // 28 in all.
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    if (!in.Ok() || count > 100)
        return 0;
    for (qint32 i = 0; i < count; ++i) {
        // Nine of the twelve fields are words: 12 + 12 + 8 + 4 = 36 bytes, without the three
        // strings.
        if (in.Remaining() < 36)
            return 0;
        in.ReadBytes(12);  // enabled, action, item 1
        in.SkipString();   // pattern 1
        in.ReadBytes(12);  // options 1, conjunction, item 2
        in.SkipString();   // pattern 2
        in.ReadBytes(8);   // options 2, reserved
        in.SkipString();   // action text
        in.ReadInt32();    // reserved
        if (!in.Ok())
            return 0;
    }
    // The six closing words are there even when the count is 0, so a section that ends right after
    // its rules counts as cut and measures 0.
    in.ReadBytes(24);
    return in.Ok() ? in.Position() : 0;
}

namespace {

// An installed measure replaces the layout walks above entirely. Its result decides where the next
// section starts and how many bytes are kept as the rule block, so it has to follow the same rule:
// the exact length, or 0 for bad data.
platform::Seam<AccountRuleBlockMeasure> accountRuleBlockMeasureSeam{"AccountRuleBlockMeasure"};

qsizetype MeasureSortingRules(QByteArrayView data)
{
    AccountRuleBlockMeasure* measure = accountRuleBlockMeasureSeam.Installed();
    return measure ? measure->MeasureSortingRules(data) : MeasureSortingRulesLayout(data);
}

qsizetype MeasureServerFilter(QByteArrayView data)
{
    AccountRuleBlockMeasure* measure = accountRuleBlockMeasureSeam.Installed();
    return measure ? measure->MeasureServerFilter(data) : MeasureServerFilterLayout(data);
}

// Builds a block in the file's byte order whatever the host's: {0, 3} becomes the eight bytes 00
// 00 00 00 03 00 00 00.
QByteArray LittleEndianWords(std::initializer_list<qint32> words)
{
    QByteArray bytes;
    for (qint32 word : words) {
        char le[4];
        qToLittleEndian(word, le);
        bytes.append(le, 4);
    }
    return bytes;
}

// ---- Sections 3 to 12 and 14 to 24: one walk per section over its fields, shared by the
// writer, the reader and the measure. Passwords pass through the visitor as stored forms.

// The fields of a plain section. Options is AccountOptions or const AccountOptions.
template <typename Visitor, typename Options>
void VisitPlainSection(int section, Visitor& v, Options& o)
{
    // The order of calls within a case is the file format. Moving, adding or dropping a field
    // shifts everything after it, and since sections carry no length, existing files would then be
    // misread from that point on. Sections 1, 2, 13 and 19 have no case here and visit nothing;
    // their callers handle them separately.
    switch (section) {
    case 3:
        v.Int(o.sortReceived);
        v.Str(o.replyQuoteMark);
        v.Int(o.deleteAfterReceive);
        v.Int(o.checkAfterSend);
        return;
    case 4:
        v.Str(o.signatureTitle);
        return;
    case 5:
        v.Int(o.selectiveReceiveLines);
        v.Int(o.replySubjectForm);
        return;
    case 6:
        v.Int(o.keepSendLog);
        v.Int(o.keepReceivedSource);
        v.Str(o.logFilePrefix);
        v.Str(o.replyHeaderTemplate);
        return;
    case 7:
        v.Int(o.newMailSound);
        v.Int(o.sendingSound);
        v.Int(o.receivingSound);
        v.Int(o.manualSound);
        v.Int(o.reservedSound);
        return;
    case 8:
        v.Str(o.extraHeaderTemplate);
        return;
    case 9:
        // No count is stored with the names. The writer and reader take the number from the record
        // they are given and the measure takes it from a default record, so all of these must hold
        // equally many names.
        for (auto& name : o.folderNames)
            v.Str(name);
        return;
    case 10:
        v.Int(o.openFolderKind);
        v.Str(o.lastShownFolder);
        v.Str(o.chosenFolder);
        return;
    case 11:
        v.Int(o.deleteOldOnServer);
        v.Int(o.deleteAfterDays);
        return;
    case 12:
        v.Str(o.forwardHeaderTemplate);
        v.Str(o.forwardQuoteMark);
        return;
    case 14:
        v.Int(o.splitLargeMessages);
        v.Int(o.splitSizeKb);
        return;
    case 15:
        v.Int(o.receiveCharset);
        v.Int(o.sendCharset);
        v.Int(o.sendEncoding);
        v.Int(o.useCustomFont);
        v.Font(o.customFont);
        return;
    case 16:
        v.Font(o.listFont);
        v.Font(o.fieldFont);
        return;
    case 17:
        v.Int(o.popBeforeSmtpWait);
        return;
    case 18:
        v.Int(o.autoCc);
        v.Str(o.ccAddresses);
        v.Int(o.autoBcc);
        v.Str(o.bccAddresses);
        v.Int(o.httpPort);
        v.Int(o.useProxy);
        v.Int(o.proxyPort);
        v.Str(o.proxyServer);
        return;
    case 20:
        v.Str(o.smtpAuthUserId);
        v.Str(o.smtpAuthPassword);
        return;
    case 21:
        v.Str(o.imapTrashFolder);
        v.Str(o.imapMailDirectory);
        return;
    case 22:
        v.Str(o.imapDraftsFolder);
        v.Str(o.imapWaitingFolder);
        v.Str(o.imapSentFolder);
        v.Int(o.imapFlagMark);
        return;
    case 23:
        v.Int(o.receiveSecurity);
        v.Int(o.receiveTlsVariant);
        v.Int(o.smtpSecurity);
        v.Int(o.smtpTlsVariant);
        v.Int(o.verifyCertificate);
        v.Int(o.useClientCertificate);
        return;
    case 24:
        v.Int(o.useDelivery);
        v.Int(o.deliveryMinKb);
        v.Int(o.deliveryAsk);
        v.Str(o.deliveryAddress);
        v.Str(o.deliveryPassword);
        v.Str(o.deliveryName);
        v.Str(o.deliveryReserved);
        return;
    default:
        return;
    }
}

// The writer puts this number in front of a loop over the whole charsetFonts array, so the two
// must agree. It is also the limit up to which the reader stores entries.
constexpr qint32 kCharsetFontCount = 4;
constexpr qsizetype kCharsetFontEntrySize = 4 + LogFontRecord::kSize;

qsizetype MeasureCharsetFonts(QByteArrayView data)
{
    DataFileReader in(data);
    in.ReadInt32();
    const qint32 count = in.ReadInt32();
    // Unlike the rule blocks, a count of 0 is refused here. Up to 50 entries are accepted although
    // only four are kept, so a file with a longer list still loads. The bound also keeps the
    // multiplication below small.
    if (!in.Ok() || count < 1 || count > 50)
        return 0;
    // Entries have a fixed size, so they can be stepped over in one read: four of them make a
    // section of 8 + 4 * kCharsetFontEntrySize bytes.
    in.ReadBytes(count * kCharsetFontEntrySize);
    return in.Ok() ? in.Position() : 0;
}

}  // namespace

AccountOptions::AccountOptions()
    : replyQuoteMark(u"\"> \""_s),
      logFilePrefix(u"ac"_s),
      forwardQuoteMark(u"> "_s),
      customFont(ProgramDefaultFont()),
      listFont(ProgramDefaultFont()),
      fieldFont(ProgramDefaultFont()),
      imapTrashFolder(u"Trash"_s),
      imapDraftsFolder(u"Draft"_s),
      imapWaitingFolder(u"Wait"_s),
      imapSentFolder(u"Sent"_s)
{
    for (auto& entry : charsetFonts)
        entry.font = ProgramDefaultFont();
}

// Both defaults must themselves measure as valid sections, because they are written to the file
// unchanged. The sorting block is a lone count of 4 bytes; the filter block is a count and six
// words, 28 bytes.
AccountRuleBlocks::AccountRuleBlocks()
    : sortingRules(LittleEndianWords({0})),
      // no rules; mode 3; window 0..1439 minutes; logging on; default action 0; minimum size 0
      serverFilter(LittleEndianWords({0, 3, 0, 1439, 1, 0, 0}))
{}

AccountRuleBlockMeasure* SetAccountRuleBlockMeasure(AccountRuleBlockMeasure* measure)
{
    return accountRuleBlockMeasureSeam.Set(measure);
}

namespace {
// Connects the live rules to the raw blocks: the store is handed the block record before the
// current account is saved, and again after it is loaded. With no store installed, the blocks are
// carried from file to file as plain bytes.
platform::Seam<CurrentAccountRuleStore> currentAccountRuleStoreSeam{"CurrentAccountRuleStore"};
}  // namespace

CurrentAccountRuleStore* SetCurrentAccountRuleStore(CurrentAccountRuleStore* store)
{
    return currentAccountRuleStoreSeam.Set(store);
}

// The leading asterisk marks the scrambled form and is what LoadDeliveryPassword looks for. An
// empty password stays empty, without the mark, so it reads back as empty.
QString StoreDeliveryPassword(const QString& password)
{
    if (password.isEmpty())
        return {};
    QString stored = password;
    ScrambleStoredPassword(stored);
    return u'*' + stored;
}

QString LoadDeliveryPassword(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    // The asterisk is not in the base64 alphabet, so a value in the older form can't be taken for
    // a scrambled one.
    if (stored.startsWith(u'*')) {
        QString password = stored.mid(1);
        UnscrambleStoredPassword(password);
        return password;
    }
    // The older form: base64 of the password's bytes in the system code page.
    bool ok = false;
    // The decoded text is turned back into single bytes first, because those bytes are in the
    // system code page and still need converting to Unicode. Text that fails to decode gives an
    // empty password.
    const QByteArray bytes = DecodeBase64ToString(stored, &ok).toLatin1();
    return ok ? MakeStringFromMbcs(bytes.constData(), bytes.size()) : QString();
}

// ---- The section family

void SetAccountSectionDefaults(int section, AccountSettingsRef target)
{
    // Resets one section and leaves the rest of the target alone. Sections with no fields of their
    // own in the walk and no case here change nothing.
    const AccountOptions defaults;
    switch (section) {
    case 1:
        target.rules.sortingRules = AccountRuleBlocks().sortingRules;
        return;
    case 2:
        target.dataFile.SetDialupDefaults();
        return;
    case 13:
        target.rules.serverFilter = AccountRuleBlocks().serverFilter;
        return;
    case 19:
        target.options.switchFontByCharset = defaults.switchFontByCharset;
        target.options.charsetFonts = defaults.charsetFonts;
        return;
    default: {
        // Copy the section's fields from a default record, field by field.
        struct Copier {
            std::vector<qint32> ints;
            std::vector<QString> strings;
            std::vector<LogFontRecord> fonts;
            void Int(const qint32& v) { ints.push_back(v); }
            void Str(const QString& s) { strings.push_back(s); }
            void Font(const LogFontRecord& f) { fonts.push_back(f); }
        } copier;
        // The walk visits one record at a time, so the copy takes two passes: the first gathers
        // the default values by type, the second hands them out. Both follow the same field order,
        // so the nth integer gathered goes to the nth integer field, and likewise for strings and
        // fonts.
        VisitPlainSection(section, copier, defaults);
        struct Paster {
            Copier& from;
            size_t i = 0, s = 0, f = 0;
            void Int(qint32& v) { v = from.ints[i++]; }
            void Str(QString& t) { t = from.strings[s++]; }
            void Font(LogFontRecord& x) { x = from.fonts[f++]; }
        } paster{copier};
        VisitPlainSection(section, paster, target.options);
        return;
    }
    }
}

qsizetype WriteAccountSection(int section, DataFileWriter& out, const AccountSettingsRef& source,
                              const QString& accountFolder)
{
    // The result is the growth of the writer, which lets several sections go into one buffer.
    // Running out of room is not reported here; BuildAccountSettingsFile asks the writer once at
    // the end.
    const qsizetype before = out.Size();
    const AccountOptions& o = source.options;
    switch (section) {
    case 1:
        out.WriteBytes(source.rules.sortingRules);
        break;
    case 2:
        source.dataFile.WriteDialupBlock(out, PasswordSecretKey(accountFolder, PasswordField::Dialup));
        break;
    case 13:
        out.WriteBytes(source.rules.serverFilter);
        break;
    case 19:
        out.WriteInt32(o.switchFontByCharset);
        out.WriteInt32(kCharsetFontCount);
        for (const auto& entry : o.charsetFonts) {
            out.WriteInt32(entry.enabled);
            entry.font.Write(out);
        }
        break;
    case 20:
    case 24: {
        // Passwords go to the file only in their stored forms, or as the keyring's marker. Each
        // section stores only its own.
        AccountOptions stored = o;
        // The stored form goes into the copy, so the caller's options keep the password as the
        // program uses it. Assigning it to the source instead would scramble or replace the live
        // password with each save.
        if (section == 20)
            stored.smtpAuthPassword
                = StorePasswordField(PasswordSecretKey(accountFolder, PasswordField::SmtpAuth), o.smtpAuthPassword);
        else
            stored.deliveryPassword = StorePasswordField(PasswordSecretKey(accountFolder, PasswordField::Delivery),
                                                         o.deliveryPassword, StoreDeliveryPassword);
        DataFieldWriter writer{out};
        VisitPlainSection(section, writer, std::as_const(stored));
        break;
    }
    default: {
        DataFieldWriter writer{out};
        VisitPlainSection(section, writer, o);
        break;
    }
    }
    return out.Size() - before;
}

qsizetype MeasureAccountSection(int section, QByteArrayView data)
{
    // The data may run on past the section, as it does when a whole file is measured. The result
    // is the length of this section alone, and 0 means that it is malformed, cut or out of range.
    switch (section) {
    case 1:
        return MeasureSortingRules(data);
    case 2:
        return MeasureDialupBlock(data);
    case 13:
        return MeasureServerFilter(data);
    case 19:
        return MeasureCharsetFonts(data);
    default: {
        if (section < 1 || section > kAccountFileSections)
            return 0;
        DataFieldMeasure measure{DataFileReader(data)};
        // Only supplies fields for the walk to visit. It is const, so measuring can't change a
        // record.
        const AccountOptions shape;
        VisitPlainSection(section, measure, shape);
        return measure.in.Ok() ? measure.in.Position() : 0;
    }
    }
}

qsizetype ReadAccountSection(int section, QByteArrayView data, AccountSettingsRef target, const QString& accountFolder)
{
    // Measured before anything is assigned, so a section that doesn't fit leaves the target as it
    // was. The length is also needed to cut the rule blocks out of data that may hold the
    // following sections too.
    const qsizetype length = MeasureAccountSection(section, data);
    if (length == 0)
        return 0;
    AccountOptions& o = target.options;
    switch (section) {
    case 1:
        target.rules.sortingRules = data.first(length).toByteArray();
        return length;
    case 2:
        return target.dataFile.ReadDialupBlock(data, PasswordSecretKey(accountFolder, PasswordField::Dialup));
    case 13:
        target.rules.serverFilter = data.first(length).toByteArray();
        return length;
    case 19: {
        DataFileReader in(data);
        o.switchFontByCharset = in.ReadInt32();
        const qint32 count = in.ReadInt32();
        // Entries after the fourth are skipped; fewer leave the later ones at their defaults.
        for (qint32 i = 0; i < count; ++i) {
            const qint32 enabled = in.ReadInt32();
            const LogFontRecord font = LogFontRecord::Read(in);
            // Surplus entries are still read, since the reader must pass over them, but not
            // stored. With a count of 6, entries 0 to 3 are kept and 4 and 5 dropped.
            if (i < kCharsetFontCount)
                o.charsetFonts[i] = {enabled, font};
        }
        return length;
    }
    default: {
        DataFieldReader reader{DataFileReader(data)};
        VisitPlainSection(section, reader, o);
        // A number of days outside 1 to 1000 is replaced rather than refused: 0 or 1001 becomes 7,
        // and the rest of the file still loads.
        if (section == 11 && (o.deleteAfterDays < 1 || o.deleteAfterDays > 1000))
            o.deleteAfterDays = 7;
        // The walk has just put the stored form into the option. It is replaced in place by the
        // usable password, using the same key and field as in WriteAccountSection, otherwise a
        // password kept in the keyring would not be found.
        if (section == 20)
            o.smtpAuthPassword
                = LoadPasswordField(PasswordSecretKey(accountFolder, PasswordField::SmtpAuth), o.smtpAuthPassword);
        if (section == 24)
            o.deliveryPassword = LoadPasswordField(PasswordSecretKey(accountFolder, PasswordField::Delivery),
                                                   o.deliveryPassword, LoadDeliveryPassword);
        return reader.in.Position();
    }
    }
}

// Replaces the options and rules as a whole, but only the dial-up part of the data file object,
// which is the part that section 2 reads and writes.
void SetAccountSettingsDefaults(AccountSettingsRef target)
{
    target.options = AccountOptions();
    target.rules = AccountRuleBlocks();
    target.dataFile.SetDialupDefaults();
}

bool BuildAccountSettingsFile(const AccountSettingsRef& source, QByteArray* out, const QString& accountFolder)
{
    // All sections go into one buffer of the largest allowed size, which is then cut to what was
    // used. The caller's array is assigned only on success.
    QByteArray room(kAccountFileMaxLength, Qt::Uninitialized);
    DataFileWriter writer(std::span<char>(room.data(), room.size()));
    for (int section = 1; section <= kAccountFileSections; ++section)
        WriteAccountSection(section, writer, source, accountFolder);
    if (writer.Overflowed())
        return false;
    room.truncate(writer.Size());
    *out = std::move(room);
    return true;
}

bool ValidateAccountSettingsFile(qsizetype length, const char* buffer)
{
    // Checks structure only and changes nothing, so it can run before any setting is touched.
    // Field values are not judged, and bytes after the last section are ignored as long as the
    // total stays within the limit.
    if (length < 4 || length > kAccountFileMaxLength || buffer == nullptr)
        return false;
    const QByteArrayView data(buffer, length);
    qsizetype offset = 0;
    for (int section = 1; section <= kAccountFileSections; ++section) {
        // A section that would start at the end is missing: the file was cut.
        if (offset >= length)
            return false;
        const qsizetype sectionLength = MeasureAccountSection(section, data.sliced(offset));
        if (sectionLength == 0)
            return false;
        offset += sectionLength;
    }
    return true;
}

void ParseAccountSettingsFile(QByteArrayView data, AccountSettingsRef target, const QString& accountFolder)
{
    // Stops at the first section that can't be read and keeps what was read before it. Later
    // sections retain what the target already held, which is why LoadAccountSettingsData sets
    // defaults and validates first.
    qsizetype offset = 0;
    for (int section = 1; section <= kAccountFileSections && offset < data.size(); ++section) {
        const qsizetype consumed = ReadAccountSection(section, data.sliced(offset), target, accountFolder);
        if (consumed == 0)
            return;
        offset += consumed;
    }
}

int WriteAccountSettingsFile(const QString& path, const AccountSettingsRef& source)
{
    QByteArray bytes;
    // Content too long for the file is refused whole: a shortened file would lose settings
    // silently, and the old file stays as it was.
    if (!BuildAccountSettingsFile(source, &bytes, QFileInfo(path).absolutePath())) {
        MessageBoxById(DataFileWriteErrorStringId, MB_OK | MB_ICONERROR);
        return 0;
    }
    // The bytes go to a replacement that takes the place of the file only at commit, so a failed
    // write is reported without the new content having been put in place.
    platform::FileReplacement replacement;
    if (!replacement.begin(path)) {
        MessageBoxById(DataFileWriteErrorStringId, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!replacement.content().write(bytes.constData(), bytes.size()) || !replacement.commit()) {
        MessageBoxById(DataFileWriteErrorStringId, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

AccountFileRead LoadAccountSettingsData(const QString& path, AccountSettingsRef target)
{
    // Defaults come first so that each early return below leaves a complete record, not a mixture
    // with the settings of an account loaded earlier.
    SetAccountSettingsDefaults(target);
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) {
        const auto error = file.error();
        // A new account has no file yet (nor, perhaps, a folder): its defaults stand.
        if (error == platform::FileError::NotFound || error == platform::FileError::BadPath)
            return AccountFileRead::Missing;
        return AccountFileRead::Unreadable;
    }
    QByteArray bytes(kAccountFileBufferSize, Qt::Uninitialized);
    const qint64 length = file.read(bytes.data(), kAccountFileBufferSize);
    file.close();
    if (length < 0)
        return AccountFileRead::Unreadable;
    bytes.truncate(length);
    // Validation precedes parsing so that a damaged file is rejected whole; otherwise its first
    // sections would be applied and the remainder left at defaults.
    if (!ValidateAccountSettingsFile(bytes.size(), bytes.constData()))
        return AccountFileRead::Invalid;
    // The folder is part of the key for stored passwords. It is derived from the path in the same
    // way as in WriteAccountSettingsFile, and the two must stay alike for saved passwords to be
    // found again.
    ParseAccountSettingsFile(bytes, target, QFileInfo(path).absolutePath());
    return AccountFileRead::Loaded;
}

int ReportAccountSettingsRead(AccountFileRead read)
{
    switch (read) {
    case AccountFileRead::Loaded:
        return 1;
    // A missing file gives 0 without a message, since that is the normal state of a new account.
    // The caller can't tell it from a failure by this number and needs the AccountFileRead value
    // for that.
    case AccountFileRead::Missing:
        return 0;
    case AccountFileRead::Unreadable:
        MessageBoxById(DataFileReadErrorStringId, MB_OK | MB_ICONERROR);
        return 0;
    case AccountFileRead::Invalid:
        MessageBoxById(DataFileInvalidStringId, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 0;
}

int ReadAccountSettingsFile(const QString& path, AccountSettingsRef target)
{
    return ReportAccountSettingsRead(LoadAccountSettingsData(path, target));
}

// ---- The manager's file operations

namespace {

AccountSettingsRef DefaultSettings()
{
    return {DefaultAccountOptions, DefaultAccountRules, DefaultAccountDataFile};
}

AccountSettingsRef SelectedSettings()
{
    return {SelectedAccountOptions, SelectedAccountRules, SelectedAccountDataFile};
}

// An explicit path wins, even an empty one. Otherwise the file name is appended with no separator,
// so the folder must already end in one. No folder gives an empty path, which
// SaveAccountSettingsFile reports as a write error.
QString SettingsPathOf(const QString* path, const QString& accountFolder)
{
    if (path != nullptr)
        return *path;
    return accountFolder.isEmpty() ? QString() : accountFolder + AccountFileName;
}

}  // namespace

int CAccountManeger::SaveAccountSettingsFile(const QString* path)
{
    // After a failed load the Default records hold defaults, not the user's settings. Saving them
    // over the account's own file would destroy content that might still be recovered, so the call
    // returns 0 without a message. Saving to an explicit path is still allowed.
    if (path == nullptr && defaultSettingsRefused_)
        return 0;
    const QString target = SettingsPathOf(path, CurrentFolderSet.account);
    if (target.isEmpty()) {
        MessageBoxById(DataFileWriteErrorStringId, MB_OK | MB_ICONERROR);
        return 0;
    }
    // Must come before the write: the store gets a pointer to the block record, and whatever it
    // changes there goes into the file.
    if (CurrentAccountRuleStore* store = currentAccountRuleStoreSeam.Installed())
        store->RulesSaving(&DefaultAccountRules);
    return WriteAccountSettingsFile(target, DefaultSettings());
}

int CAccountManeger::LoadAccountSettingsFile(const QString* path, bool applyAdmin)
{
    const QString source = SettingsPathOf(path, CurrentFolderSet.account);
    const AccountFileRead read = LoadAccountSettingsData(source, DefaultSettings());
    const int result = ReportAccountSettingsRead(read);
    // A missing file does not set the flag, so a new account can be saved for the first time. Each
    // later load decides it afresh, and one that succeeds allows saving again.
    defaultSettingsRefused_ = read == AccountFileRead::Unreadable || read == AccountFileRead::Invalid;
    // The template is applied whatever the outcome of the read, so it also covers an account
    // running on defaults. The returned result still describes the file alone.
    if (applyAdmin)
        AccountServices().ApplyAdminTemplate(CurrentAccountIndex, 0, nullptr);
    // The rules take the blocks as the administration profile left them.
    if (CurrentAccountRuleStore* store = currentAccountRuleStoreSeam.Installed())
        store->RulesLoaded(DefaultAccountRules);
    return result;
}

int CAccountManeger::LoadAccountSettingsInto(CComInfo* job)
{
    // Fills the job's own record, leaving the global ones alone. No message box is shown; the
    // caller gets 1 for loaded, 0 for no file and -1 for a file that could not be read or was
    // invalid. In the last two cases the job still has defaults with the template applied.
    if (job == nullptr)
        return 0;
    const AccountSettingsRef target{job->options, job->ruleBlocks, job->dataFile};
    const AccountFileRead read = LoadAccountSettingsData(SettingsPathOf(nullptr, job->accountFolder), target);
    AccountServices().ApplyAdminTemplate(job->accountIndex, 2, job);
    switch (read) {
    case AccountFileRead::Loaded:
        return 1;
    case AccountFileRead::Missing:
        return 0;
    case AccountFileRead::Unreadable:
    case AccountFileRead::Invalid:
        break;
    }
    return -1;
}

int CAccountManeger::LoadSelectedAccountSettings(const QString* path)
{
    // Unlike LoadAccountSettingsFile, this neither touches the flag that blocks saving nor informs
    // the rule store, as both concern the Default records.
    const int result = ReadAccountSettingsFile(SettingsPathOf(path, SelectedFolderSet.account), SelectedSettings());
    AccountServices().ApplyAdminTemplate(SelectedAccountIndex, 1, nullptr);
    return result;
}

QString CAccountManeger::GetAccountIniPath(int index) const
{
    // An unused account slot yields an empty path, which the news-list methods below take as a
    // sign to do nothing.
    if (!Used(index))
        return {};
    return GetAccountFolderPath(index) + u"korvi.aci"_s;
}

int CAccountManeger::ReadNewsListInfo(int index, QString* date) const
{
    // Cleared before the path is checked, so the caller doesn't keep an old date when the account
    // is unused. The date pointer may be null if only the flag is wanted.
    if (date != nullptr)
        date->clear();
    const QString path = GetAccountIniPath(index);
    if (path.isEmpty())
        return 0;
    // The date is limited to its first 255 characters.
    if (date != nullptr)
        *date = platform::GetPrivateProfileString(u"Info", u"NewGroupsDate", u"", path).left(255);
    return platform::GetPrivateProfileInt(u"Info", u"ListUpNewGroups", 0, path);
}

void CAccountManeger::WriteNewsListInfo(int index, int listUp, const QString& date)
{
    const QString path = GetAccountIniPath(index);
    if (path.isEmpty())
        return;
    platform::WritePrivateProfileString(u"Info", u"ListUpNewGroups", QString::number(listUp), path);
    platform::WritePrivateProfileString(u"Info", u"NewGroupsDate", date, path);
}

// ---- Signature and font of the current and the selected account

namespace {

QString SignatureText(const AccountOptions& options, bool withBlankLine)
{
    // Without a signature title the result is empty even when a blank line is asked for, so no
    // stray line breaks are added to a message that has no signature.
    if (options.signatureTitle.isEmpty())
        return {};
    const QString content = AccountServices().ReadSignatureContent(options.signatureTitle);
    return withBlankLine ? u"\r\n\r\n"_s + content : content;
}

int CustomFont(const AccountOptions& options, LogFontRecord* out)
{
    // When the account has no custom font, the caller's record is left untouched and 0 is
    // returned, so a font put there beforehand stays as the fallback.
    if (!options.useCustomFont || out == nullptr)
        return 0;
    *out = options.customFont;
    return 1;
}

}  // namespace

QString GetDefaultAccountSignatureText(bool withBlankLine)
{
    return SignatureText(DefaultAccountOptions, withBlankLine);
}

QString GetCurrentAccountSignatureText(bool withBlankLine)
{
    // Despite the name, this reads the Selected record. The account loaded from CurrentFolderSet
    // is in the Default one, which the function above uses. The two font functions below are
    // divided in the same way.
    return SignatureText(SelectedAccountOptions, withBlankLine);
}

int GetDefaultAccountFont(LogFontRecord* out)
{
    return CustomFont(DefaultAccountOptions, out);
}

int GetCurrentAccountFont(LogFontRecord* out)
{
    return CustomFont(SelectedAccountOptions, out);
}
