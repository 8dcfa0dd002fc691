#pragma once
// What reply, forward and quote building need of the subsystems above the mail manager: the
// account manager's per-account options and From texts, the template store, the address books'
// display names, the message list's subject-tag rule, the newsgroup and board lists and the folder
// selected in the tree. The program installs one object at start-up; until then the defaults
// below answer (no options, no templates, nothing found, subjects unchanged).

#include <QString>

struct ParsedMessageRecord;

// The options of one account's option block that replies and forwards read.
struct ReplyAccountOptions {
    bool autoCc = false;
    QString autoCcList;
    bool autoBcc = false;
    QString autoBccList;
    // Stored in a pair of double quotes.
    QString replyQuoteMark = QStringLiteral("\"> \"");
    QString forwardQuoteMark = QStringLiteral("> ");
    QString replyHeaderTemplate;  // template titles; empty: none
    QString forwardHeaderTemplate;
};

class ReplyServices {
public:
    virtual ~ReplyServices() = default;

    // Account manager. The current option block is the active account's until SelectCurrentAccount
    // makes another account's current; a second account's block may be held loaded beside it.
    virtual QString MakeFromAddress(int accountIndex);
    virtual void SelectCurrentAccount(int accountIndex) { (void)accountIndex; }
    virtual ReplyAccountOptions CurrentAccountOptions() { return {}; }
    virtual int SecondBlockAccountIndex() { return -1; }
    virtual ReplyAccountOptions SecondBlockOptions() { return {}; }

    // Template store: the content of a reply-header (".rpy") or forward-header (".fwd") template;
    // empty when missing.
    virtual QString ReadReplyHeaderContent(const QString& title)
    {
        (void)title;
        return {};
    }
    virtual QString ReadForwardHeaderContent(const QString& title)
    {
        (void)title;
        return {};
    }

    // Address books: the display name listed for the address; empty when none.
    virtual QString LookupDisplayNameForAddress(const QString& address)
    {
        (void)address;
        return {};
    }

    // Message list: the parent subject with its mailing-list tag treated as the list's display
    // properties say.
    virtual QString AdjustReplySubject(const QString& subject, const ParsedMessageRecord& parent)
    {
        (void)parent;
        return subject;
    }
    // Message list: the reply mark the replied message's folder chooses, 0 for the account's
    // setting, n for the n-th mark style after it (CMailManeger::MakeReplySubject's folderStyle).
    virtual int FolderReplyMark(const ParsedMessageRecord& parent)
    {
        (void)parent;
        return 0;
    }

    // News and boards: whether the name is in one of the account's newsgroup lists or its board
    // list, and the status-file path of the folder selected in the tree (empty: none).
    virtual bool IsNewsgroupInList(int accountIndex, const QString& name)
    {
        (void)accountIndex, (void)name;
        return false;
    }
    virtual bool IsBoardInList(int accountIndex, const QString& name)
    {
        (void)accountIndex, (void)name;
        return false;
    }
    virtual QString SelectedFolderPath() { return {}; }
};

// Null restores the defaults. Returns the previous object.
ReplyServices* SetReplyServices(ReplyServices* services);
ReplyServices& TheReplyServices();
