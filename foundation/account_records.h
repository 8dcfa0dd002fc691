#pragma once
// The account table's records as the program data file stores them, described once: the slot
// entry, the news record entry and the count rule of the table's three sections (slots, flag
// words, news records), each in two parts: part 1 holds accounts 1-20, part 2 accounts 21-50.
// The account table reads and writes its sections through these walks; while it has not
// installed itself, the data file's stand-ins measure the sections and write their empty forms
// through the same walks.

#include "foundation/data_file_fields.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The most accounts the program keeps, and the accounts of each part of a section.
inline constexpr int kMaxAccounts = 50;
inline constexpr int kFirstPartAccounts = 20;
inline constexpr int kSecondPartAccounts = 30;

// Identity and servers of one account. The receive server is the POP3 server of a POP3 account
// and the IMAP4 server of an IMAP4 account. Passwords are plain here; the file holds their stored
// forms, or the marker of the keyring that holds them (foundation/password_store.h).
struct AccountTableSlot {
    qint32 inUse = 0;
    QString accountName;
    qint32 smtpPort = 25;
    QString smtpServer;
    qint32 receivePort = 110;
    QString receiveServer;
    QString userId;
    QString password;
    QString displayName;
    QString mailAddress;
};

// The news side of one account, the plug-in module that serves a plug-in account and the second
// option word (0x1 drafts, 0x2 waiting, 0x4 sent folder kept on the IMAP4 server).
struct AccountNewsRecord {
    qint32 nntpPort = 119;
    QString newsServer;
    QString newsUserId;
    QString newsPassword;
    QString newsDisplayName;
    QString newsMailAddress;
    QString pluginModuleName;
    quint32 optionWord = 0;
};

// The bits of the second option word: an IMAP4 drafts, outbox and sent folder kept on the server.
inline constexpr quint32 kImapDraftsOption = 0x1;
inline constexpr quint32 kImapWaitingOption = 0x2;
inline constexpr quint32 kImapSentOption = 0x4;

// The index of the first account of a part, and the number of accounts the part writes.
int AccountPartBase(bool firstPart);
int AccountPartCount(bool firstPart);

// The count rule of the three sections: nonzero, and 50 or at most the part's own count. A
// negative count stands for an empty section of 4 bytes (emptySection).
bool AccountSectionCountValid(qint32 count, bool firstPart, bool& emptySection);

// A slot entry: the in-use word and, for a slot in use, its fields. Slot is AccountTableSlot,
// const or not. accountFolder names the keyring entry of the password (empty: none).
template <typename Visitor, typename Slot>
void VisitAccountSlot(Visitor& v, Slot& s, const QString& accountFolder = {})
{
    v.Int(s.inUse);
    if (s.inUse == 0)
        return;
    v.Str(s.accountName);
    v.Int(s.smtpPort);
    v.Str(s.smtpServer);
    v.Int(s.receivePort);
    v.Str(s.receiveServer);
    v.Str(s.userId);
    v.Password(s.password, PasswordSecretKey(accountFolder, PasswordField::Receive));
    v.Str(s.displayName);
    v.Str(s.mailAddress);
}

// A news record entry: the in-use word of the account's slot and, when it is nonzero, the
// record's fields. Record is AccountNewsRecord, const or not. accountFolder names the keyring
// entry of the password (empty: none).
template <typename Visitor, typename Word, typename Record>
void VisitAccountNewsRecord(Visitor& v, Word& inUse, Record& r, const QString& accountFolder = {})
{
    v.Int(inUse);
    if (inUse == 0)
        return;
    v.Int(r.nntpPort);
    v.Str(r.newsServer);
    v.Str(r.newsUserId);
    v.Password(r.newsPassword, PasswordSecretKey(accountFolder, PasswordField::News));
    v.Str(r.newsDisplayName);
    v.Str(r.newsMailAddress);
    v.Str(r.pluginModuleName);
    v.Int(r.optionWord);
}

// Writes a part's section: its count, then entry(writer, index) for each account of the part.
// Returns the bytes written.
template <typename Entry>
qsizetype WriteAccountTableSection(DataFileWriter& out, bool firstPart, Entry entry)
{
    const qsizetype before = out.Size();
    DataFieldWriter writer{out};
    const int base = AccountPartBase(firstPart);
    const int count = AccountPartCount(firstPart);
    writer.Int(count);
    for (int i = base; i < base + count; ++i)
        entry(writer, i);
    return out.Size() - before;
}

// Reads a section that its measure accepted: entry(reader, index) for each entry, index being the
// account the entry belongs to (50 or more for entries past the fiftieth account).
template <typename Entry>
void ReadAccountTableSection(QByteArrayView section, bool firstPart, Entry entry)
{
    DataFieldReader reader{DataFileReader(section)};
    qint32 count = 0;
    reader.Int(count);
    for (qint32 i = 0; i < count; ++i)
        entry(reader, AccountPartBase(firstPart) + i);
}

// The length of a section at the start of data, or 0 when it breaks the count rule or does not
// lie whole within data.
qsizetype MeasureAccountSlots(QByteArrayView data, bool firstPart);
qsizetype MeasureAccountFlagWords(QByteArrayView data, bool firstPart);
qsizetype MeasureAccountNewsRecords(QByteArrayView data, bool firstPart);

// The sections of an empty table: the part's count, then every slot unused, every flag word
// zero, every news record entry that of an unused slot.
void WriteEmptyAccountSlots(DataFileWriter& out, bool firstPart);
void WriteEmptyAccountFlagWords(DataFileWriter& out, bool firstPart);
void WriteEmptyAccountNewsRecords(DataFileWriter& out, bool firstPart);
