#pragma once
// The account settings file "korvi.acd" in every account folder, the record AccountOptions that
// holds its values in memory, and the account's small ini file "korvi.aci".
//
// The file has no header, version or checksum: 24 sections back to back, integers 32-bit
// little-endian, strings UTF-16LE ended by one zero unit, fonts 92-byte font records. It is 4 to
// 0x3BFFF bytes long. The program always writes all 24 sections, so a file that ends before its
// last section is a cut file and refused like any other invalid one: the defaults of its missing
// sections (delete-after-receive among them) are not the user's settings. A file is validated
// whole before one value is taken over; an invalid file loads nothing and stays on disk as it is
// until the next successful save, which writes the new content beside it and renames it into
// place, so that a failed save never leaves a cut file.
//
// Passwords are plain in memory. The file holds their scrambled forms, or the marker of the
// keyring that holds them (foundation/password_store.h); the keys name the account folder, the
// folder of the file, given to the functions below that build or read the file's bytes (empty:
// the file holds every password, as without a keyring).

#include "foundation/program_data_file.h"
#include "transport/connection_security.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <QStringView>

#include <array>

// The standard folders' names where an account's settings name none, in the order of
// AccountOptions::folderNames.
inline constexpr std::array<QStringView, 7> kBuiltInFolderNames
    = {u"受信", u"送信", u"待ち", u"草稿", u"ごみ箱", u"インポート", u"リモート"};
constexpr int kImportFolderNameIndex = 5;
constexpr int kRemoteFolderNameIndex = 6;

class CComInfo;

// The account's options: the fields of sections 3 to 12 and 14 to 24, in file order.
struct AccountOptions {
    struct CharsetFont {
        qint32 enabled = 0;
        LogFontRecord font;
        bool operator==(const CharsetFont&) const = default;
    };

    AccountOptions();

    // 3
    qint32 sortReceived = 1;
    QString replyQuoteMark;  // "> " in double quotes: the settings page strips and adds the pair
    qint32 deleteAfterReceive = 1;
    qint32 checkAfterSend = 0;
    // 4
    QString signatureTitle;
    // 5
    qint32 selectiveReceiveLines = 10;
    qint32 replySubjectForm = 2;
    // 6
    qint32 keepSendLog = 0;
    qint32 keepReceivedSource = 1;
    QString logFilePrefix;
    QString replyHeaderTemplate;
    // 7
    qint32 newMailSound = 0;
    qint32 sendingSound = 0;
    qint32 receivingSound = 0;
    qint32 manualSound = 0;
    qint32 reservedSound = 0;
    // 8
    QString extraHeaderTemplate;
    // 9: inbox, sent, waiting, drafts, trash, import, remote (empty: kBuiltInFolderNames)
    std::array<QString, 7> folderNames;
    // 10
    qint32 openFolderKind = 0;
    QString lastShownFolder;
    QString chosenFolder;
    // 11
    qint32 deleteOldOnServer = 0;
    qint32 deleteAfterDays = 7;
    // 12
    QString forwardHeaderTemplate;
    QString forwardQuoteMark;
    // 14
    qint32 splitLargeMessages = 0;
    qint32 splitSizeKb = 1000;
    // 15
    qint32 receiveCharset = 0;
    qint32 sendCharset = 0;
    qint32 sendEncoding = 0;
    qint32 useCustomFont = 0;
    LogFontRecord customFont;
    // 16
    LogFontRecord listFont;
    LogFontRecord fieldFont;
    // 17
    qint32 popBeforeSmtpWait = 0;
    // 18
    qint32 autoCc = 0;
    QString ccAddresses;
    qint32 autoBcc = 0;
    QString bccAddresses;
    qint32 httpPort = 80;
    qint32 useProxy = 0;
    qint32 proxyPort = 80;
    QString proxyServer;
    // 19: iso-2022-jp, us-ascii, iso-8859-1, iso-8859-2
    qint32 switchFontByCharset = 0;
    std::array<CharsetFont, 4> charsetFonts;
    // 20
    QString smtpAuthUserId;
    QString smtpAuthPassword;
    // 21
    QString imapTrashFolder;
    QString imapMailDirectory;
    // 22
    QString imapDraftsFolder;
    QString imapWaitingFolder;
    QString imapSentFolder;
    qint32 imapFlagMark = 0;
    // 23: connection 0 plain, 1 SSL from the start, 2 STARTTLS; variant 0 SSLv23 .. 3 TLSv1
    qint32 receiveSecurity = 0;
    qint32 receiveTlsVariant = 0;
    qint32 smtpSecurity = 0;
    qint32 smtpTlsVariant = 0;
    qint32 verifyCertificate = 1;
    qint32 useClientCertificate = 0;
    // 24: the attachment-delivery service
    qint32 useDelivery = 0;
    qint32 deliveryMinKb = 0;
    qint32 deliveryAsk = 0;
    QString deliveryAddress;
    QString deliveryPassword;
    QString deliveryName;
    QString deliveryReserved;

    bool operator==(const AccountOptions&) const = default;
};

// The stored blocks of the account's sorting rules (section 1) and server filter (section 13).
// The rules subsystem reads and writes them; this layer keeps and measures them.
struct AccountRuleBlocks {
    AccountRuleBlocks();
    QByteArray sortingRules;
    QByteArray serverFilter;
    bool operator==(const AccountRuleBlocks&) const = default;
};

// How the rules subsystem measures its two blocks; it installs its own at start-up. Without one,
// the blocks are measured by their stored layouts. Returns the previous one (null: the default).
class AccountRuleBlockMeasure {
public:
    virtual ~AccountRuleBlockMeasure() = default;
    virtual qsizetype MeasureSortingRules(QByteArrayView data) const = 0;
    virtual qsizetype MeasureServerFilter(QByteArrayView data) const = 0;
};
AccountRuleBlockMeasure* SetAccountRuleBlockMeasure(AccountRuleBlockMeasure* measure);
// The server filter's stored layout, for a measure installed before the filter measures its own.
qsizetype MeasureServerFilterLayout(QByteArrayView data);

// One account's settings as the file holds them.
struct AccountSettingsRef {
    AccountOptions& options;
    AccountRuleBlocks& rules;
    CDataFile& dataFile;
};

// The options of CurrentAccountIndex and SelectedAccountIndex, with their blocks.
extern AccountOptions DefaultAccountOptions;
extern AccountOptions SelectedAccountOptions;
extern AccountRuleBlocks DefaultAccountRules;
extern AccountRuleBlocks SelectedAccountRules;
extern CDataFile DefaultAccountDataFile;
extern CDataFile SelectedAccountDataFile;

// The current account's rules live in a store of the rules subsystem while the program runs: it
// takes them from the blocks each time the current account's settings file has been loaded, and
// puts them back into the blocks just before that file is saved. Installed at start-up; with
// none the blocks are saved as they were read. Interface thread only. Returns the previous one.
class CurrentAccountRuleStore {
public:
    virtual ~CurrentAccountRuleStore() = default;
    virtual void RulesLoaded(const AccountRuleBlocks& blocks) = 0;
    virtual void RulesSaving(AccountRuleBlocks* blocks) = 0;
};
CurrentAccountRuleStore* SetCurrentAccountRuleStore(CurrentAccountRuleStore* store);

// File limits: the build and read buffer, and the longest valid file.
inline constexpr qsizetype kAccountFileBufferSize = 0x3C000;
inline constexpr qsizetype kAccountFileMaxLength = kAccountFileBufferSize - 1;
inline constexpr int kAccountFileSections = 24;

// The section family: section is 1..24. The writer appends and returns the bytes written; the
// reader takes a section that the measure accepted and returns the bytes consumed; the measure
// returns the section's length at the start of data, or 0 when it does not lie whole within data
// or breaks its bounds.
void SetAccountSectionDefaults(int section, AccountSettingsRef target);
qsizetype WriteAccountSection(int section, DataFileWriter& out, const AccountSettingsRef& source,
                              const QString& accountFolder = {});
qsizetype ReadAccountSection(int section, QByteArrayView data, AccountSettingsRef target,
                             const QString& accountFolder = {});
qsizetype MeasureAccountSection(int section, QByteArrayView data);

// Every section of the target at its default.
void SetAccountSettingsDefaults(AccountSettingsRef target);
// The whole file; false (and nothing built) when it would pass kAccountFileMaxLength.
bool BuildAccountSettingsFile(const AccountSettingsRef& source, QByteArray* out, const QString& accountFolder = {});
// True when the length is at most 0x3BFFF and all 24 sections lie whole in it, one after another
// from the start; bytes after the last section are not looked at.
bool ValidateAccountSettingsFile(qsizetype length, const char* buffer);
// Reads the sections of a validated file into the target, which holds its defaults.
void ParseAccountSettingsFile(QByteArrayView data, AccountSettingsRef target, const QString& accountFolder = {});

// Writes the settings to path (temporary file, then rename). On failure shows 59420 and returns 0;
// the file on disk is then as before.
int WriteAccountSettingsFile(const QString& path, const AccountSettingsRef& source);
// How a read of a settings file ended. Unreadable and Invalid refuse the file: the target holds
// the defaults, which are not the account's settings.
enum class AccountFileRead { Loaded, Missing, Unreadable, Invalid };
// Sets the defaults, then reads path, showing nothing.
AccountFileRead LoadAccountSettingsData(const QString& path, AccountSettingsRef target);
// The same, with the messages: a missing file returns 0 silently; a file that cannot be read
// shows 59419, an invalid one 59421; both return 0 with the defaults in place. 1 when read.
int ReadAccountSettingsFile(const QString& path, AccountSettingsRef target);
// The message and result of ReadAccountSettingsFile for a read that ended so.
int ReportAccountSettingsRead(AccountFileRead read);

// The stored form of the delivery-service password (section 24) and back. The stored form is
// the scrambled password behind a '*', which base64 never holds; a stored text without it is the
// older base64 form, still read (and written in the new form at the next save).
QString StoreDeliveryPassword(const QString& password);
QString LoadDeliveryPassword(const QString& stored);

// The signature of the current (Default) or selected (Current) account: empty when its title is
// empty, else the template's content, preceded by "\r\n\r\n" with withBlankLine.
QString GetDefaultAccountSignatureText(bool withBlankLine);
QString GetCurrentAccountSignatureText(bool withBlankLine);
// With the account's custom-font switch on, copies its font and returns 1; else 0, out untouched.
int GetDefaultAccountFont(LogFontRecord* out);
int GetCurrentAccountFont(LogFontRecord* out);
