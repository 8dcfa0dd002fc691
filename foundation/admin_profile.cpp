/*
 * Loads the administrator's settings for a logged-on user and imposes them on the mail accounts
 * and global options. RunAdminStartup checks the data folder against the permitted folders, reads
 * the user's CSV rows, then the options text and one template text per row, and calls
 * ApplyAdminProfile to turn them into settings. ApplyAdminSlotTemplates later merges the prepared
 * accounts into the installed account table, and ApplyAdminTemplate hands a slot's further values
 * to a receiver. The stages share AdminProfile and AdminLocks, so loading must come before
 * applying. Row k, template record k and account slot k belong together; a lock of 1 means the
 * administrator decides, 0 leaves the value to the user.
 */
#include "foundation/admin_profile.h"

#include "foundation/csv_lines.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/retry_file_read.h"
#include "foundation/tagged_values.h"
#include "platform/code_page_932.h"
#include "platform/seam.h"

#include <QCoreApplication>
#include <QDir>
#include <span>
#include <utility>

using namespace Qt::Literals::StringLiterals;

// File names are appended to this without a separator, so a non-empty value must end with a slash.
QString AdminFolder;
QString UsersCsvFileName = u"users.csv"_s;
// Stands in when no options name is given; ProfilePath then yields AdminFolder followed by
// "c1.xml".
QString DefaultAdminOptionsName = u"c1"_s;
QString DefaultAdminTemplateName = u"a1"_s;
QString AdminTextExtension = u".xml"_s;
QString MailboxPathsFileName = u"mbxpaths.inf"_s;

// Holds both the loaded input (rows, records, global options) and what ApplyAdminProfile derives
// from it (accounts, flag words, templates, option block). A reload does not refresh the derived
// part until ApplyAdminProfile runs again.
AdministrationProfile AdminProfile;
AdminLockFlags AdminLocks;

namespace {

// Empty means the application's own folder. GetMailboxPathsPath adds the slash itself, so this
// value needs none at its end.
QString ProgramFolderOverride;
// The live account table reaches this code through the seam; with none installed,
// ApplyAdminSlotTemplates does nothing.
platform::Seam<AdminAccountTable> adminAccountTableSeam{"AdminAccountTable"};

// Bits of an account's flag word that the template's switches set.
constexpr quint32 kFlagReceiveTourAccount = 0x1;
constexpr quint32 kFlagTimerReceivingAccount = 0x2;
constexpr quint32 kFlagReceiveServeApop = 0x4;
constexpr quint32 kFlagStayWithRead = 0x8;
constexpr quint32 kFlagMemoAccount = 0x10;
// Three bits handled as one group. No entry of kFlagWordBits sets them, so a slot whose
// checkReceiver lock is on gets all three cleared in ApplySlot.
constexpr quint32 kFlagCheckReceiverGroup = 0xE0;
constexpr quint32 kFlagCreateMessageId = 0x1000;
constexpr quint32 kFlagCheckMachineDependedChar = 0x2000;
constexpr quint32 kFlagSendTour = 0x4000;
constexpr quint32 kFlagAutoDistForSend = 0x8000;
constexpr quint32 kFlagPopBeforeSmtp = 0x20000;
constexpr quint32 kFlagHtmlSending = 0x200000;
constexpr quint32 kFlagSmtpAuthentication = 0x400000;
constexpr quint32 kFlagSmtpCramMd5 = 0x800000;
constexpr quint32 kFlagReceiveServeCramMd5 = 0x4000000;
// The bits the administrator always decides.
constexpr quint32 kAlwaysAdminFlags = 0x4 | 0x20000 | 0x40000 | 0x100000 | 0x400000 | 0x800000 | 0x1000000 | 0x2000000
                                      | 0x4000000 | 0x8000000 | 0x10000000;

// The news record of an administrator's account, emptied.
constexpr int kAdminNntpPort = 119;
// The low bits of the news option word that the administrator decides.
constexpr quint32 kAdminNewsOptionBits = 0x7;

using Record = AdminTemplateRecord;
using Locks = AdminLockFlags;

// Ties a tag name to the record member it fills, so that one loop can read the whole table.
struct SwitchKey {
    QStringView key;
    bool Record::*member;
};

// The keys are part of the template file format, including spellings such as
// "NotConfirmSeverCert". A key changed here no longer matches existing files, and its switch falls
// back to false.
constexpr SwitchKey kTemplateSwitches[] = {
    {u"SmtpAuthentication", &Record::smtpAuthentication},
    {u"SmtpCramMd5", &Record::smtpCramMd5},
    {u"PopBeforeSmtp", &Record::popBeforeSmtp},
    {u"ReceiveServeApop", &Record::receiveServeApop},
    {u"ReceiveServeCramMd5", &Record::receiveServeCramMd5},
    {u"NotConfirmSeverCert", &Record::notConfirmSeverCert},
    {u"AutoDistForSend", &Record::autoDistForSend},
    {u"CreateMessageId", &Record::createMessageId},
    {u"CheckMachineDependedChar", &Record::checkMachineDependedChar},
    {u"CheckNewmailAfterSend", &Record::checkNewmailAfterSend},
    {u"SendTour", &Record::sendTour},
    {u"UseAlwaysCcOption", &Record::useAlwaysCcOption},
    {u"UseAlwaysBccOption", &Record::useAlwaysBccOption},
    {u"HtmlSending", &Record::htmlSending},
    {u"UseVarno", &Record::useVarno},
    {u"CheckReceiver", &Record::checkReceiver},
    {u"DeleteMailAfterRetr", &Record::deleteMailAfterRetr},
    {u"StayWithRead", &Record::stayWithRead},
    {u"DeleteOverDatedMail", &Record::deleteOverDatedMail},
    {u"AutoDistribution", &Record::autoDistribution},
    {u"CollectReceiveLog", &Record::collectReceiveLog},
    {u"ReceiveTourAccount", &Record::receiveTourAccount},
    {u"TimerReceivingAccount", &Record::timerReceivingAccount},
    {u"MemoAccount", &Record::memoAccount},
    {u"ReplyMarkFormOption", &Record::replyMarkFormOption},
    {u"ReplySelectionOption", &Record::replySelectionOption},
    {u"ForwardSelectionOption", &Record::forwardSelectionOption},
    {u"SignSelectionOption", &Record::signSelectionOption},
    {u"ExheaderSelectionOption", &Record::exheaderSelectionOption},
    {u"SoundSelectionOption", &Record::soundSelectionOption},
    {u"DialupOption", &Record::dialupOption},
    {u"DistOption", &Record::distOption},
    {u"FilterOption", &Record::filterOption},
    {u"DefaultFolderNameOption", &Record::defaultFolderNameOption},
    {u"AccountCustomFontOption", &Record::accountCustomFontOption},
    {u"Imap4Option", &Record::imap4Option},
    {u"HowtoReceiveOption", &Record::howtoReceiveOption},
    {u"AcSendCharsetOption", &Record::acSendCharsetOption},
    {u"AcSendEncodingOption", &Record::acSendEncodingOption},
    {u"AcReceiveCharsetOption", &Record::acReceiveCharsetOption},
};

// Like SwitchKey for numbers, with the accepted range (both bounds passed to ReadIntValue) and the
// value used when the template gives none.
struct IntKey {
    QStringView key;
    int Record::*member;
    int minimum;
    int maximum;
    int defaultValue;
};

// Ports outside 1..65535 cannot be connected to: they count as not set.
constexpr IntKey kTemplateInts[] = {
    {u"PopBeforeSmtpWaitingSecond", &Record::popBeforeSmtpWaitingSecond, 0, 100, 0},
    {u"SmtpPortNumber", &Record::smtpPortNumber, 1, 65535, 25},
    {u"ReceivePortNumber", &Record::receivePortNumber, 1, 65535, 110},
    {u"DateCountForOverDated", &Record::dateCountForOverDated, 1, 1000, 1},
    {u"RemoteMailLineCount", &Record::remoteMailLineCount, 0, 99, 10},
};

// The per-slot fixed flags that follow a template switch (flag = not the switch).
struct SwitchLock {
    bool Record::*member;
    std::array<int, kMaxAccounts> Locks::*lock;
};

// For checkReceiver, useAlwaysCcOption, useAlwaysBccOption, htmlSending and useVarno the same
// switch is both a value and a permission. With htmlSending on, the lock is 0 and ApplySlot keeps
// the live bit as the user has it; with it off, the lock is 1 and the bit is forced to 0.
constexpr SwitchLock kSlotSwitchLocks[] = {
    {&Record::checkReceiver, &Locks::checkReceiver},
    {&Record::replyMarkFormOption, &Locks::replyMarkForm},
    {&Record::replySelectionOption, &Locks::replySelection},
    {&Record::forwardSelectionOption, &Locks::forwardSelection},
    {&Record::signSelectionOption, &Locks::signSelection},
    {&Record::exheaderSelectionOption, &Locks::exheaderSelection},
    {&Record::soundSelectionOption, &Locks::soundSelection},
    {&Record::dialupOption, &Locks::dialup},
    {&Record::distOption, &Locks::dist},
    {&Record::filterOption, &Locks::filter},
    {&Record::defaultFolderNameOption, &Locks::defaultFolderName},
    {&Record::accountCustomFontOption, &Locks::accountCustomFont},
    {&Record::imap4Option, &Locks::imap4},
    {&Record::howtoReceiveOption, &Locks::howtoReceive},
    {&Record::acSendCharsetOption, &Locks::acSendCharset},
    {&Record::acSendEncodingOption, &Locks::acSendEncoding},
    {&Record::acReceiveCharsetOption, &Locks::acReceiveCharset},
    {&Record::useAlwaysCcOption, &Locks::useAlwaysCc},
    {&Record::useAlwaysBccOption, &Locks::useAlwaysBcc},
    {&Record::htmlSending, &Locks::htmlSending},
    {&Record::useVarno, &Locks::useVarno},
};

// Pairs a template switch with the flag-word bit that ApplyUserRow sets when the switch is on.
struct FlagBit {
    bool Record::*member;
    quint32 bit;
};

constexpr FlagBit kFlagWordBits[] = {
    {&Record::autoDistForSend, kFlagAutoDistForSend},
    {&Record::createMessageId, kFlagCreateMessageId},
    {&Record::checkMachineDependedChar, kFlagCheckMachineDependedChar},
    {&Record::sendTour, kFlagSendTour},
    {&Record::htmlSending, kFlagHtmlSending},
    {&Record::stayWithRead, kFlagStayWithRead},
    {&Record::receiveTourAccount, kFlagReceiveTourAccount},
    {&Record::timerReceivingAccount, kFlagTimerReceivingAccount},
    {&Record::memoAccount, kFlagMemoAccount},
    {&Record::smtpAuthentication, kFlagSmtpAuthentication},
    {&Record::smtpCramMd5, kFlagSmtpCramMd5},
    {&Record::popBeforeSmtp, kFlagPopBeforeSmtp},
    {&Record::receiveServeApop, kFlagReceiveServeApop},
    {&Record::receiveServeCramMd5, kFlagReceiveServeCramMd5},
};

// The charset names shared by the send and receive lists, after their own first entries.
constexpr QStringView kSharedCharsetNames[] = {
    u"GB2312_簡体字中国語",
    u"HZ_GB_2312_簡体字中国語",
    u"GB18030_簡体字中国語",
    u"BIG5_繁体字中国語",
    u"EUC_KR_韓国語",
    u"ISO_2022_KR_韓国語",
    u"KS_C_5601_1987_韓国語",
    u"ISO_8859_1_西ヨーロッパ言語",
    u"ISO_8859_2_中央ヨーロッパ言語",
    u"ISO_8859_3_南ヨーロッパ言語",
    u"ISO_8859_4_北ヨーロッパ言語",
    u"ISO_8859_5_キリル言語",
    u"ISO_8859_6_アラビア語",
    u"ISO_8859_7_ギリシャ語",
    u"ISO_8859_8_ヘブライ語",
    u"ISO_8859_9_トルコ語",
    u"Windows_874_タイ語",
    u"Windows_1250_中央ヨーロッパ言語",
    u"Windows_1251_キリル言語",
    u"Windows_1252_西ヨーロッパ言語",
    u"Windows_1253_ギリシャ語",
    u"Windows_1255_ヘブライ語",
    u"Windows_1256_アラビア言",
    u"Windows_1257_北ヨーロッパ言語",
    u"Windows_1258_ベトナム語",
    u"KOI8_R_キリル言語",
    u"KOI8_U_キリル言語",
    u"ASMO_708_アラビア語",
};
// The position of a name is the number stored in the record, so reordering or inserting changes
// the meaning of stored values. The five entries here put the first shared name, GB2312, at 5 in
// the send list.
constexpr QStringView kSendCharsetHeads[]
    = {u"標準", u"UTF_8_日本語英語以外を含む時", u"UTF_7_日本語英語以外を含む時", u"UTF_8", u"UTF_7"};
// Six entries, so the shared names start at 6 here, one higher than in the send list. The same
// charset therefore has different numbers for sending and receiving.
constexpr QStringView kReceiveCharsetHeads[] = {u"標準", u"ISO_2022_JP", u"SHIFT_JIS", u"EUC_JP", u"UTF_8", u"UTF_7"};
constexpr QStringView kAccountTypes[] = {u"mail", u"bbs"};
constexpr QStringView kSmtpServerTypes[] = {u"SMTP", u"SMTPS", u"SMTP_STARTTLS"};
// The three POP3 names and the three IMAP4 names run in the same order of connection security;
// MakeTemplate relies on that when it folds one half onto the other.
constexpr QStringView kReceiveServerTypes[]
    = {u"POP3", u"POP3S", u"POP3_STARTTLS", u"IMAP4", u"IMAP4S", u"IMAP4_STARTTLS"};
constexpr QStringView kSendEncodings[] = {u"_7bit", u"_Base64", u"_Quoted_Printable", u"_8bit"};

// The index of value among the names (exact comparison), else 0.
int NameIndex(const QString& value, std::span<const QStringView> names, int base = 0)
{
    // The base is added to a hit and not to a miss: an unknown name gives plain 0, the first entry
    // of the caller's numbering, whatever the base.
    for (size_t i = 0; i < names.size(); ++i)
        if (value == names[i])
            return base + int(i);
    return 0;
}

int CharsetIndex(const QString& value, std::span<const QStringView> heads)
{
    // NameIndex returns 0 both for the first head and for a miss, so the extra comparison tells
    // them apart; without it the first head would be searched for again among the shared names.
    if (const int index = NameIndex(value, heads); index > 0 || value == heads[0])
        return index;
    // Shared names are numbered after the heads. In the receive list "EUC_KR_韓国語" is shared entry
    // 4 after 6 heads, giving 10; an unknown name gives 0, the standard entry.
    return NameIndex(value, kSharedCharsetNames, int(heads.size()));
}

QString ProfilePath(const QString& name, const QString& defaultName)
{
    return AdminFolder + (name.isEmpty() ? defaultName : name) + AdminTextExtension;
}

// The UTF-8 text of a profile file; empty when it cannot be read.
QString ReadProfileText(const QString& path)
{
    int success = 0;
    const QByteArray bytes = ReadFileWithRetryA(path, kAdminFileMaxBytes, &success);
    // A failed read and an empty file both come out as empty text, and the loaders treat either as
    // a missing profile.
    return success ? MultiByteToCString(bytes) : QString();
}

// The absolute form of a path with "." and ".." resolved; empty for an empty path.
QString NormalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    // A relative path is taken from the current directory. Cleaning also drops a trailing slash,
    // except on the root, which IsSameOrBelow depends on.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// Expects both paths in the form NormalPath gives, since it compares characters and resolves
// nothing.
bool IsSameOrBelow(const QString& path, const QString& folder)
{
    // The root already ends in its slash, so the test below would look at the "x" of "/x" and
    // refuse it.
    if (folder == u"/")
        return path.startsWith(u'/');
    // The character after the prefix must be a slash, or a sibling would pass: with folder
    // "/data/mail", path "/data/mail2" has "2" at index 10 and is refused. The index is valid
    // because an equal path is accepted first, so a path that reaches it is longer than the
    // folder.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

// Shows the message of a stop.
AdminStartupStop Shown(const AdminStartupStop& stop)
{
    // Message id 0 stands for no stop. The value is passed through unchanged, so callers can wrap
    // a result and still test it.
    if (stop.messageId != 0)
        MessageBoxByStringId(stop.messageId, MB_OK | MB_ICONERROR, stop.argument);
    return stop;
}

void SetAll(std::array<int, kMaxAccounts>& flags, int value)
{
    flags.fill(value);
}

}  // namespace

QString GetUsersCsvPath()
{
    return AdminFolder + UsersCsvFileName;
}

QString GetAdminOptionsPath(const QString& name)
{
    return ProfilePath(name, DefaultAdminOptionsName);
}

QString GetAdminTemplatePath(const QString& name)
{
    return ProfilePath(name, DefaultAdminTemplateName);
}

// Returns the previous override so that a caller can put it back; an empty folder restores the
// application's own.
QString SetProgramFolder(const QString& folder)
{
    return std::exchange(ProgramFolderOverride, folder);
}

QString GetMailboxPathsPath()
{
    const QString folder
        = ProgramFolderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolderOverride;
    return folder + u'/' + MailboxPathsFileName;
}

// True when the data folder equals or lies below one of the listed folders. An unreadable list or
// an empty data folder counts as not permitted.
bool LoadMailboxPaths(const QString& dataFolder)
{
    int success = 0;
    const QByteArray bytes = ReadFileWithRetryA(GetMailboxPathsPath(), kAdminFileMaxBytes, &success);
    const QString path = NormalPath(dataFolder);
    if (!success || path.isEmpty())
        return false;
    const QString text = platform::Cp932BytesToString(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming removes the CR of a CR LF line end as well as stray blanks. A blank line
        // becomes an empty path and is skipped instead of standing for the current directory.
        const QString folder = NormalPath(line.trimmed().toString());
        if (!folder.isEmpty() && IsSameOrBelow(path, folder))
            return true;
    }
    return false;
}

// Collects the rows of one user into AdminProfile.userRows. Failure is not reported directly:
// callers look at userRowCount.
void LoadUsersCsv(const QString& userName)
{
    // Cleared first, so that each early return leaves no rows rather than those of an earlier
    // user.
    AdminProfile.userRowCount = 0;
    int success = 0;
    const QByteArray bytes = ReadFileWithRetryA(GetUsersCsvPath(), kAdminFileMaxBytes, &success);
    if (!success || bytes.isEmpty())
        return;
    const QStringList records = SplitCsvRecords(platform::Cp932BytesToString(bytes));
    // A file with too many records is refused as a whole, not cut off at the limit.
    if (records.isEmpty() || records.size() > kMaxUsersCsvLines)
        return;
    int rows = 0;
    QStringList fields;
    // Record 0 is skipped as the heading line. Matching rows beyond kMaxAdminUserRows are ignored.
    for (qsizetype i = 1; i < records.size() && rows < kMaxAdminUserRows; ++i) {
        if (records[i].trimmed().isEmpty())
            continue;
        // The field count is checked before fields[0] is touched, so a short row is passed over.
        // The user name must match exactly, including case.
        if (ParseCsvLine(records[i], fields, kUsersCsvParsedFields) < kUsersCsvRowFields || fields[0] != userName)
            continue;
        auto& row = AdminProfile.userRows[size_t(rows++)];
        // Field 0, the user name, is not kept, so row string k comes from field k + 1.
        for (int k = 0; k < kAdminUserRowStrings; ++k)
            row[size_t(k)] = fields[k + 1];
        // Replaces the password just copied in its encoded form; the other strings stay as the
        // file writes them.
        row[kRowPassword] = DecodeUsersCsvField(fields[4]);
    }
    // Published after the loop, once the rows it counts are filled.
    AdminProfile.userRowCount = rows;
}

// Leaves the user's rows loaded, which LoadAdminProfile needs, and shows the message itself when
// there are none.
bool LookUpLogonUser(const QString& userName)
{
    LoadUsersCsv(userName);
    if (AdminProfile.userRowCount > 0)
        return true;
    Shown({NoUserInformationStringId, userName});
    return false;
}

bool LoadAdminGlobalOptions(const QString& optionsName)
{
    const QString text = ReadProfileText(GetAdminOptionsPath(optionsName));
    if (text.isEmpty())
        return false;
    // Reached only with a non-empty text, so a failed load keeps the options of the previous one.
    AdminGlobalOptions& o = AdminProfile.globalOptions;
    // The default kAdminOptionNotSet lets ApplyGlobalOptions tell an option the file leaves out
    // from one it fixes.
    o.warningRatioForFolder = ReadIntValue(text, u"WarningRatioForFolder", 1, 100, kAdminOptionNotSet);
    o.listCacheMb = ReadIntValue(text, u"ListCacheMb", 0, 200, kAdminOptionNotSet);
    o.readCountForWarning = ReadIntValue(text, u"ReadCountForWarning", 10, 10000, kAdminOptionNotSet);
    o.simThreadCount = ReadIntValue(text, u"SimThreadCount", 1, 10, kAdminOptionNotSet);
    o.bbsThreadCount = ReadIntValue(text, u"BbsThreadCount", 1, 10, kAdminOptionNotSet);
    const std::pair<QStringView, bool AdminGlobalOptions::*> switches[] = {
        {u"MaileretSecurityOption", &AdminGlobalOptions::maileretSecurityOption},
        {u"DisplayHtmlMailOption", &AdminGlobalOptions::displayHtmlMailOption},
        {u"StartupMacroOption", &AdminGlobalOptions::startupMacroOption},
        {u"SimpleAdrOption", &AdminGlobalOptions::simpleAdrOption},
        {u"MailersetReceivebaseOption", &AdminGlobalOptions::mailersetReceivebaseOption},
        {u"HowtoProcUuencodeOption", &AdminGlobalOptions::howtoProcUuencodeOption},
        {u"HowtoProcDivMailOption", &AdminGlobalOptions::howtoProcDivMailOption},
        {u"PluginsOption", &AdminGlobalOptions::pluginsOption},
        {u"MailEditOption", &AdminGlobalOptions::mailEditOption},
        {u"ThreadEditOption", &AdminGlobalOptions::threadEditOption},
        {u"SpamRejectOption", &AdminGlobalOptions::spamRejectOption},
        {u"SpamTrashOption", &AdminGlobalOptions::spamTrashOption},
        {u"MacroOption", &AdminGlobalOptions::macroOption},
    };
    // A switch the file leaves out reads as false, which ApplyGlobalOptions turns into a lock:
    // what is not expressly allowed is closed to the user.
    for (const auto& [key, member] : switches)
        o.*member = ReadBoolValue(text, key, false);
    return true;
}

// Reads one template text into the record of the given user row. A row out of range or an empty
// text returns false and leaves the record untouched.
bool LoadAdminAccountTemplates(const QString& templateName, int row)
{
    if (row < 0 || row >= kMaxAdminUserRows)
        return false;
    const QString text = ReadProfileText(GetAdminTemplatePath(templateName));
    if (text.isEmpty())
        return false;
    Record& r = AdminProfile.templateRecords[size_t(row)];
    // Starts from a fresh record, so nothing of a template loaded earlier for this row survives.
    r = Record();
    // Names are matched exactly; an unknown or absent account type becomes 0, "mail". The server
    // types and the encoding fall back to their first entry in the same way.
    r.accountType = NameIndex(ReadTagValue(text, u"AccountType"), kAccountTypes);
    r.accountName = ReadTagValue(text, u"AccountName");
    r.smtpServerName = ReadTagValue(text, u"SmtpServerName");
    r.receiveServerName = ReadTagValue(text, u"ReceiveServerName");
    r.referenceStr = ReadTagValue(text, u"ReferenceStr");
    r.smtpServerType = NameIndex(ReadTagValue(text, u"SmtpServerType"), kSmtpServerTypes);
    r.receiveServerType = NameIndex(ReadTagValue(text, u"ReceiveServerType"), kReceiveServerTypes);
    for (const SwitchKey& s : kTemplateSwitches)
        r.*s.member = ReadBoolValue(text, s.key, false);
    for (const IntKey& k : kTemplateInts)
        r.*k.member = ReadIntValue(text, k.key, k.minimum, k.maximum, k.defaultValue);
    // Each charset is looked up with its own heads, because the two lists number the shared names
    // differently.
    r.sendCharset = CharsetIndex(ReadTagValue(text, u"SendCharset"), kSendCharsetHeads);
    r.receiveCharset = CharsetIndex(ReadTagValue(text, u"ReceiveCharset"), kReceiveCharsetHeads);
    r.sendEncoding = NameIndex(ReadTagValue(text, u"SendEncoding"), kSendEncodings);
    return true;
}

namespace {

// The options text, then one template text per user row; the stop names the text that failed.
AdminStartupStop LoadProfileTexts(const QString& optionsName)
{
    // An empty name is replaced by the default in the stop, so the message names the file that was
    // tried.
    if (!LoadAdminGlobalOptions(optionsName))
        return {NoOptionsInformationStringId, optionsName.isEmpty() ? DefaultAdminOptionsName : optionsName};
    // Depends on userRowCount, so LoadUsersCsv must have run; with no rows, no template is read
    // and the load succeeds. The first failing template ends the loop, with earlier records
    // already replaced.
    for (int row = 0; row < AdminProfile.userRowCount; ++row) {
        const QString& name = AdminProfile.userRows[size_t(row)][kRowTemplateName];
        if (!LoadAdminAccountTemplates(name, row))
            return {NoTemplateInformationStringId, name.isEmpty() ? DefaultAdminTemplateName : name};
    }
    return {};
}

}  // namespace

// Loads the texts for the rows already in AdminProfile and shows a failure, but does not apply
// them; that takes a call of ApplyAdminProfile.
bool LoadAdminProfile(const QString& optionsName)
{
    return Shown(LoadProfileTexts(optionsName)).messageId == 0;
}

// Returns an empty stop on success. Each failure has already been shown when it is returned, so
// the caller need not show it again, and it leaves before ApplyAdminProfile changes locks or
// settings.
AdminStartupStop RunAdminStartup(const QString& dataFolder, const QString& userName)
{
    if (!LoadMailboxPaths(dataFolder))
        return Shown({MailboxNotPermittedStringId, dataFolder});
    LoadUsersCsv(userName);
    if (AdminProfile.userRowCount == 0)
        return Shown({NoUserInformationStringId, userName});
    // The empty name selects the default options file.
    if (const AdminStartupStop stop = Shown(LoadProfileTexts({})); stop.messageId != 0)
        return stop;
    ApplyAdminProfile();
    return {};
}

// Closes the per-slot entries listed here for all slots. ApplyAdminProfile then opens single ones
// for slots that have a user row, so slots without one stay closed.
void SetAdminLockDefaults()
{
    AdminLocks = AdminLockFlags();
    for (auto* flags :
         {&AdminLocks.accountName, &AdminLocks.logonUser, &AdminLocks.password, &AdminLocks.furtherString1,
          &AdminLocks.furtherString2, &AdminLocks.smtpAuthUser, &AdminLocks.smtpAuthPassword})
        SetAll(*flags, 1);
    for (const SwitchLock& s : kSlotSwitchLocks)
        SetAll(AdminLocks.*s.lock, 1);
}

void ResetAdminOptions()
{
    AdminProfile.options = AdminOptionBlock();
}

// Empties the derived account data. It must run before ApplyUserRow, whose MakeTemplate builds on
// the slot's present template and takes over the values it does not set, such as the fonts.
void SetAdminTemplateDefaults()
{
    AdminProfile.accounts.fill(AccountTableSlot());
    AdminProfile.newsRecords.fill(AccountNewsRecord());
    AdminProfile.flagWords.fill(0);
    AdminAccountTemplate defaults;
    defaults.fonts[0].SetFaceName(u"MS UI Gothic");
    defaults.fonts[1] = FixedFontFace(kDefaultFontFaceIndex);
    defaults.fonts[2] = FixedFontFace(kDefaultFontFaceIndex);
    AdminProfile.templates.fill(defaults);
}

namespace {

// A present option is fixed and taken over; an absent one leaves the setting to the user.
void ApplyIntOption(int value, int& lock, int& optionValue, int& setting)
{
    // The lock is written in both cases, so an option that has become absent is released again.
    lock = value != kAdminOptionNotSet ? 1 : 0;
    if (value == kAdminOptionNotSet)
        return;
    optionValue = value;
    setting = value;
}

// Needs fresh locks and a fresh option block: an absent number writes nothing to the block, and an
// old value would stay there.
void ApplyGlobalOptions()
{
    const AdminGlobalOptions& o = AdminProfile.globalOptions;
    AdminOptionBlock& block = AdminProfile.options;
    AdminLockFlags& l = AdminLocks;
    ApplyIntOption(o.warningRatioForFolder, l.warningRatioForFolder, block.folderWarningRatio, WarningPercentForFolder);
    // Done by hand instead of through ApplyIntOption because the value is scaled to a record count
    // first and goes to two settings, the one in use and the one to save.
    l.listCache = o.listCacheMb != kAdminOptionNotSet ? 1 : 0;
    if (o.listCacheMb != kAdminOptionNotSet) {
        block.listCacheCount = o.listCacheMb * kListCacheRecordsPerUnit;
        ListCacheCount = ListCacheCountToSave = block.listCacheCount;
    }
    ApplyIntOption(o.readCountForWarning, l.readCountForWarning, block.readCountForWarning, ReadCountForWarning);
    ApplyIntOption(o.simThreadCount, l.simThreadCount, block.simThreadCount, SimThreadCount);
    ApplyIntOption(o.bbsThreadCount, l.bbsThreadCount, block.bbsThreadCount, BbsThreadCount);
    // From here on the switches grant permission, so each lock is the opposite of its switch: true
    // gives 0, false gives 1.
    l.maileretSecurity = !o.maileretSecurityOption;
    l.displayHtmlMail = !o.displayHtmlMailOption;
    l.startupMacro = l.startupMacro2 = !o.startupMacroOption;
    l.simpleAdr = !o.simpleAdrOption;
    l.mailersetReceivebase = !o.mailersetReceivebaseOption;
    l.howtoProcUuencode = !o.howtoProcUuencodeOption;
    l.howtoProcDivMail = !o.howtoProcDivMailOption;
    l.plugins = !o.pluginsOption;
    l.mailEdit = l.mailEdit2 = !o.mailEditOption;
    l.threadEdit = !o.threadEditOption;
    l.spamReject = !o.spamRejectOption;
    l.spamTrash = !o.spamTrashOption;
    l.macro = !o.macroOption;
}

// Builds a slot's template from its record and user row on top of the defaults passed in. The
// fixed Cc and Bcc texts are emptied, since the template carries just their switches.
AdminAccountTemplate MakeTemplate(const Record& r, const std::array<QString, kAdminUserRowStrings>& row,
                                  const AdminAccountTemplate& defaults)
{
    AdminAccountTemplate t = defaults;
    t.accountType = r.accountType;
    t.smtpServerType = r.smtpServerType;
    // Folds the IMAP4 types onto the numbers of their POP3 counterparts. With IMAP4 starting at
    // index 3, "IMAP4S" is 4 and becomes 1, the same as "POP3S"; the result no longer tells which
    // protocol was named.
    t.receiveServerType = r.receiveServerType >= kFirstImap4ReceiveType ? r.receiveServerType - kFirstImap4ReceiveType
                                                                        : r.receiveServerType;
    // The switch is worded as a negative, so it is turned round: a template without it asks for
    // the certificate check.
    t.confirmServerCertificate = r.notConfirmSeverCert ? 0 : 1;
    t.popBeforeSmtpWaitingSecond = r.popBeforeSmtpWaitingSecond;
    t.smtpAuthUser = row[kRowSmtpAuthUser];
    t.smtpAuthPassword = row[kRowSmtpAuthPassword];
    t.checkNewmailAfterSend = r.checkNewmailAfterSend;
    t.useAlwaysCc = r.useAlwaysCcOption;
    t.alwaysCc.clear();
    t.useAlwaysBcc = r.useAlwaysBccOption;
    t.alwaysBcc.clear();
    t.useVarno = r.useVarno;
    t.sendCharset = r.sendCharset;
    t.sendEncoding = r.sendEncoding;
    t.deleteMailAfterRetr = r.deleteMailAfterRetr;
    t.deleteOverDatedMail = r.deleteOverDatedMail;
    t.dateCountForOverDated = r.dateCountForOverDated;
    t.autoDistribution = r.autoDistribution;
    t.collectReceiveLog = r.collectReceiveLog;
    t.remoteMailLineCount = r.remoteMailLineCount;
    t.receiveCharset = r.receiveCharset;
    t.referenceStr = r.referenceStr;
    return t;
}

// Turns user row k and its template record into account slot k, with its flag word, template and
// string locks. The slot switch locks are set by ApplyAdminProfile beforehand.
void ApplyUserRow(int k)
{
    const Record& r = AdminProfile.templateRecords[size_t(k)];
    const auto& row = AdminProfile.userRows[size_t(k)];
    AdminLockFlags& l = AdminLocks;
    AdminProfile.newsRecords[size_t(k)] = AccountNewsRecord();
    AdminProfile.newsRecords[size_t(k)].nntpPort = kAdminNntpPort;
    AccountTableSlot& slot = AdminProfile.accounts[size_t(k)];
    slot.inUse = 1;
    // A template without an account name leaves the name to the user.
    l.accountName[size_t(k)] = r.accountName.isEmpty() ? 0 : 1;
    slot.accountName = r.accountName;
    slot.smtpServer = r.smtpServerName;
    slot.smtpPort = r.smtpPortNumber;
    slot.receiveServer = r.receiveServerName;
    slot.receivePort = r.receivePortNumber;
    // Built from zero, so a switch that is off gives a cleared bit. For example, sendTour and
    // memoAccount alone give 0x4000 | 0x10 = 0x4010.
    quint32 word = 0;
    for (const FlagBit& f : kFlagWordBits)
        if (r.*f.member)
            word |= f.bit;
    AdminProfile.flagWords[size_t(k)] = word;
    AdminProfile.templates[size_t(k)] = MakeTemplate(r, row, AdminProfile.templates[size_t(k)]);
    // Each entry names the slot's string, the row field it comes from and the lock that goes with
    // it.
    const std::pair<QString AccountTableSlot::*, std::pair<AdminUserField, std::array<int, kMaxAccounts> Locks::*>>
        strings[] = {
            {&AccountTableSlot::userId, {kRowLogonUser, &Locks::logonUser}},
            {&AccountTableSlot::password, {kRowPassword, &Locks::password}},
            {&AccountTableSlot::displayName, {kRowFurtherString1, &Locks::furtherString1}},
            {&AccountTableSlot::mailAddress, {kRowFurtherString2, &Locks::furtherString2}},
        };
    // A string the CSV leaves empty unlocks its field, so that the user can fill it in.
    for (const auto& [member, source] : strings) {
        slot.*member = row[source.first];
        (l.*source.second)[size_t(k)] = row[source.first].isEmpty() ? 0 : 1;
    }
    // The login fields open just when authentication is on and the CSV gives no value. With
    // authentication off they stay locked even if empty, as there is nothing to enter.
    const bool authWithoutUser = r.smtpAuthentication && row[kRowSmtpAuthUser].isEmpty();
    const bool authWithoutPassword = r.smtpAuthentication && row[kRowSmtpAuthPassword].isEmpty();
    l.smtpAuthUser[size_t(k)] = authWithoutUser ? 0 : 1;
    l.smtpAuthPassword[size_t(k)] = authWithoutPassword ? 0 : 1;
}

}  // namespace

// Derives the whole state anew from the loaded data, so it can be repeated after a reload. The
// three resets come first because the later steps change only part of what they set.
void ApplyAdminProfile()
{
    SetAdminLockDefaults();
    ResetAdminOptions();
    SetAdminTemplateDefaults();
    ApplyGlobalOptions();
    AdminLockFlags& l = AdminLocks;
    // These locks are single values, not one per slot, so AdminFlagMask puts their bits in the
    // mask of each slot.
    l.autoDistForSend = l.createMessageId = l.checkMachineDependedChar = l.sendTour = 1;
    // A template switch that is on opens its entry in this slot; the others keep the lock.
    for (int k = 0; k < AdminProfile.userRowCount; ++k)
        for (const SwitchLock& s : kSlotSwitchLocks)
            (l.*s.lock)[size_t(k)] = AdminProfile.templateRecords[size_t(k)].*s.member ? 0 : 1;
    l.receiveTourAccount = l.timerReceivingAccount = l.memoAccount = 1;
    for (int k = 0; k < AdminProfile.userRowCount; ++k)
        ApplyUserRow(k);
}

// Passes on the result of the seam's Set. The table is used by ApplyAdminSlotTemplates when that
// runs, not here.
AdminAccountTable* SetAdminAccountTable(AdminAccountTable* table)
{
    return adminAccountTableSeam.Set(table);
}

namespace {

// The flag-word bits of a slot that the administrator decides.
quint32 AdminFlagMask(int k)
{
    const AdminLockFlags& l = AdminLocks;
    // Bits such as 0x40000 and 0x100000 are in this fixed part but have no entry in kFlagWordBits,
    // so the merge in ApplySlot clears them.
    quint32 mask = kAlwaysAdminFlags;
    // Most bits have a lock of their own name; the stay-with-read bit follows the howtoReceive
    // lock instead.
    const std::pair<int, quint32> singles[] = {
        {l.autoDistForSend, kFlagAutoDistForSend},
        {l.createMessageId, kFlagCreateMessageId},
        {l.checkMachineDependedChar, kFlagCheckMachineDependedChar},
        {l.sendTour, kFlagSendTour},
        {l.receiveTourAccount, kFlagReceiveTourAccount},
        {l.timerReceivingAccount, kFlagTimerReceivingAccount},
        {l.memoAccount, kFlagMemoAccount},
        {l.htmlSending[size_t(k)], kFlagHtmlSending},
        {l.checkReceiver[size_t(k)], kFlagCheckReceiverGroup},
        {l.howtoReceive[size_t(k)], kFlagStayWithRead},
    };
    for (const auto& [flag, bits] : singles)
        if (flag != 0)
            mask |= bits;
    return mask;
}

// Merges prepared account k into the live table: servers and ports are overwritten, while name,
// strings and flag bits are replaced where the lock says so. A slot the table does not provide is
// skipped.
void ApplySlot(AdminAccountTable& table, int k)
{
    const AccountTableSlot& admin = AdminProfile.accounts[size_t(k)];
    AccountTableSlot* slot = table.Slot(k);
    if (!slot)
        return;
    // A slot the administrator has not assigned is switched off if it is live, and none of its
    // fields are written here.
    if (admin.inUse == 0) {
        if (slot->inUse != 0)
            table.SwitchOffAccount(k);
        return;
    }
    // Must come before the fields are written. The slot pointer obtained above is still used
    // afterwards, so CreateAccount must keep the slot where it is.
    if (slot->inUse == 0)
        table.CreateAccount(k);
    const AdminLockFlags& l = AdminLocks;
    if (l.accountName[size_t(k)])
        slot->accountName = admin.accountName;
    slot->smtpServer = admin.smtpServer;
    slot->smtpPort = admin.smtpPort;
    slot->receiveServer = admin.receiveServer;
    slot->receivePort = admin.receivePort;
    const quint32 mask = AdminFlagMask(k);
    // Masked bits come from the administrator, the rest stay as they are. Live 0x18 with mask 0x10
    // and prepared word 0 gives 0x08: the memo bit is cleared and the stay-with-read bit kept.
    table.SetFlagWord(k, (table.FlagWord(k) & ~mask) | (AdminProfile.flagWords[size_t(k)] & mask));
    const std::pair<QString AccountTableSlot::*, const std::array<int, kMaxAccounts>*> strings[] = {
        {&AccountTableSlot::userId, &l.logonUser},
        {&AccountTableSlot::password, &l.password},
        {&AccountTableSlot::displayName, &l.furtherString1},
        {&AccountTableSlot::mailAddress, &l.furtherString2},
    };
    // An unlocked string keeps the live value, so what the user has entered is not overwritten by
    // the empty one from the CSV.
    for (const auto& [member, flags] : strings)
        if ((*flags)[size_t(k)])
            slot->*member = admin.*member;
    // A slot may have no news record. Where it has one, just the three low option bits are
    // replaced; the prepared port is not copied here.
    if (AccountNewsRecord* news = table.NewsRecord(k))
        news->optionWord = (news->optionWord & ~kAdminNewsOptionBits)
                           | (AdminProfile.newsRecords[size_t(k)].optionWord & kAdminNewsOptionBits);
}

}  // namespace

// Call it after ApplyAdminProfile: slots whose prepared inUse is 0 are switched off in the live
// table, so running it on unprepared data could disable the user's accounts.
void ApplyAdminSlotTemplates()
{
    AdminAccountTable* table = adminAccountTableSeam.Installed();
    if (!table)
        return;
    for (int k = 0; k < kMaxAccounts; ++k)
        ApplySlot(*table, k);
}

// The leading :: in the body selects the free function; without it the member would call itself
// without end.
void AdminDataFileServices::ApplyAdminSlotTemplates()
{
    ::ApplyAdminSlotTemplates();
}

// Offers the slot's template to an account object. Returns false, without calling it, for a slot
// out of range, an unassigned slot or a null account.
bool ApplyAdminTemplate(int slot, int kind, AdminTemplateReceiver* account)
{
    if (slot < 0 || slot >= kMaxAccounts || AdminProfile.accounts[size_t(slot)].inUse == 0 || !account)
        return false;
    // The locks go along with the slot number because the template holds values for locked and
    // open entries alike; the receiver needs both to tell them apart.
    account->TakeAdminTemplate(kind, AdminProfile.templates[size_t(slot)], AdminLocks, slot);
    return true;
}
