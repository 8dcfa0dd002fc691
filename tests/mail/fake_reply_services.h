/*
 * Supplies reply and forward building with canned accounts, templates and address book names, and
 * counts beeps. Both classes register themselves when constructed and restore the former services
 * when destroyed, each in a separate slot, so a test can use either alone or both together.
 * Objects of the same class must be destroyed in reverse order of creation.
 */
#pragma once
// A fake of what reply and forward building ask of the subsystems above the mail manager, and a
// beep counter; both installed for one test's lifetime.

#include "foundation/system_helpers.h"
#include "mail/reply_services.h"

#include <QMap>
#include <QSet>
#include <QString>

class FakeReplyServices : public ReplyServices {
public:
    FakeReplyServices() { previous_ = SetReplyServices(this); }
    ~FakeReplyServices() override { SetReplyServices(previous_); }
    FakeReplyServices(const FakeReplyServices&) = delete;
    FakeReplyServices& operator=(const FakeReplyServices&) = delete;

    QString MakeFromAddress(int accountIndex) override { return fromTexts.value(accountIndex); }
    // Only records the index. CurrentAccountOptions goes on returning the same options whichever
    // account is selected, so a test that needs others must change the field.
    void SelectCurrentAccount(int accountIndex) override { selectedAccount = accountIndex; }
    ReplyAccountOptions CurrentAccountOptions() override { return options; }
    int SecondBlockAccountIndex() override { return secondAccount; }
    ReplyAccountOptions SecondBlockOptions() override { return secondOptions; }
    // An unknown title reads as an empty string, just like a template stored empty. Forward
    // templates have their own map, so one title can have different content in each.
    QString ReadReplyHeaderContent(const QString& title) override { return replyTemplates.value(title); }
    QString ReadForwardHeaderContent(const QString& title) override { return forwardTemplates.value(title); }
    QString LookupDisplayNameForAddress(const QString& address) override { return bookNames.value(address); }
    QString AdjustReplySubject(const QString& subject, const ParsedMessageRecord&) override
    {
        // Empty means "leave the subject alone", so this fake cannot return an empty subject for
        // one that has text.
        return adjustedSubject.isEmpty() ? subject : adjustedSubject;
    }
    // The account index is ignored: a listed newsgroup or board is found for every account.
    bool IsNewsgroupInList(int, const QString& name) override { return newsgroups.contains(name); }
    bool IsBoardInList(int, const QString& name) override { return boards.contains(name); }
    QString SelectedFolderPath() override { return selectedFolder; }

    QMap<int, QString> fromTexts;
    int selectedAccount = -1;
    ReplyAccountOptions options;
    int secondAccount = -1;
    ReplyAccountOptions secondOptions;
    QMap<QString, QString> replyTemplates, forwardTemplates, bookNames;
    QString adjustedSubject;
    QSet<QString> newsgroups, boards;
    QString selectedFolder;

private:
    ReplyServices* previous_ = nullptr;
};

class MainWindowBeepCounter : public MainWindowServices {
public:
    MainWindowBeepCounter() { previous_ = SetMainWindowServices(this); }
    ~MainWindowBeepCounter() override { SetMainWindowServices(previous_); }
    MainWindowBeepCounter(const MainWindowBeepCounter&) = delete;
    MainWindowBeepCounter& operator=(const MainWindowBeepCounter&) = delete;

    // Fixed answer, so code under test sees an attachment pane without items.
    bool AttachPaneHasItems() override { return false; }
    void Beep() override { ++beeps; }

    int beeps = 0;

private:
    MainWindowServices* previous_ = nullptr;
};
