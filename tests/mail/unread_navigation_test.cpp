// The unread scans of the navigation, stopped by Esc, and showing a message through the window.
#include "folder_test_support.h"

#include "mail/stored_message_views.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString MakeMessage(const QString& id, const QString& parent)
{
    QString text = u"From: a@example.jp\r\nSubject: s\r\nMessage-Id: "_s + id + u"\r\n"_s;
    if (!parent.isEmpty())
        text += u"In-Reply-To: "_s + parent + u"\r\n"_s;
    return text + u"\r\nbody\r\n.\r\n"_s;
}

class ScriptedViews : public StoredMessageViews {
public:
    ScriptedViews() { previous_ = SetStoredMessageViews(this); }
    ~ScriptedViews() override { SetStoredMessageViews(previous_); }
    bool SelectFolderInTree(const QString& folder) override
    {
        calls.append(u"tree "_s + folder);
        return treeAnswer;
    }
    bool SelectMessageInList(int n) override
    {
        calls.append(u"list "_s + QString::number(n));
        return listAnswer;
    }
    bool PlaceViewCaret(int line, int column, int third) override
    {
        calls.append(u"caret %1 %2 %3"_s.arg(line).arg(column).arg(third));
        return viewAnswer;
    }
    bool EscapePressed() override { return ++polls > escapeAfter; }
    void WarningBeep() override { calls.append(u"beep"_s); }

    bool treeAnswer = true, listAnswer = true, viewAnswer = true;
    int escapeAfter = 1000000;
    int polls = 0;
    QStringList calls;

private:
    StoredMessageViews* previous_ = nullptr;
};

class UnreadNavigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnreadScanAborted = 0;
        // 0 read root; 1 unread reply to it; 2 unread root; 3 read reply to 2.
        const struct {
            const char* id;
            const char* parent;
            const char* status;
        } messages[] = {{"<root@x>", "", "00000\r\n"},
                        {"<reply@x>", "<root@x>", "10000\r\n"},
                        {"<other@x>", "", "11000\r\n"},
                        {"<late@x>", "<other@x>", "01000\r\n"}};
        for (const auto& m : messages) {
            ASSERT_GE(manager.AppendMessageToFolder(
                          nullptr, dir.folder(), MakeMessage(QString::fromLatin1(m.id), QString::fromLatin1(m.parent)),
                          QString(), QString::fromLatin1(m.status), 0),
                      0);
        }
    }
    TestFolder dir;
    CMailManeger manager;
};

TEST_F(UnreadNavigation, FindsUnreadMessagesByIdOrByParent)
{
    ScriptedViews views;
    const struct {
        const char* id;
        bool byId, byParent;
    } cases[] = {
        {"<root@x>", false, true},   // read itself, but an unread reply
        {"<reply@x>", true, false},  // unread itself, no replies
        {"<other@x>", true, false},  // its only reply is read
        {"<late@x>", false, false},  // read
        {"<root@x", false, false},   // ids compare whole
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(manager.FindUnreadForNavigation(dir.folder(), QString::fromLatin1(c.id)), c.byId);
        EXPECT_EQ(manager.FindUnreadForNavigationSwapped(dir.folder(), QString::fromLatin1(c.id)), c.byParent);
    }
    EXPECT_EQ(UnreadScanAborted.load(), 0);
    EXPECT_FALSE(manager.FindUnreadForNavigation(dir.folder() + u"-missing"_s, u"<reply@x>"_s));
}

TEST_F(UnreadNavigation, EscStopsTheScanAsFound)
{
    ScriptedViews views;
    views.escapeAfter = 2;  // Esc goes down while record 2 is reached
    EXPECT_TRUE(manager.FindUnreadForNavigation(dir.folder(), u"<nobody@x>"_s));
    EXPECT_EQ(UnreadScanAborted.load(), 1);
    EXPECT_EQ(views.polls, 3);
}

TEST(ShowMessageInFolder, EverySelectionMustHoldElseABeep)
{
    const CMailManeger manager;
    const struct {
        const char* name;
        bool tree, list, view;
        int line;
        QStringList calls;
        bool shown;
    } cases[] = {
        {"no view values", true, true, true, -1, {u"tree f"_s, u"list 4"_s}, true},
        {"caret placed", true, true, true, 0, {u"tree f"_s, u"list 4"_s, u"caret 0 -1 -1"_s}, true},
        {"view refuses", true, true, false, 7, {u"tree f"_s, u"list 4"_s, u"caret 7 -1 -1"_s, u"beep"_s}, false},
        {"no list item", true, false, true, 7, {u"tree f"_s, u"list 4"_s, u"beep"_s}, false},
        {"no tree", false, true, true, 7, {u"tree f"_s, u"beep"_s}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedViews views;
        views.treeAnswer = c.tree;
        views.listAnswer = c.list;
        views.viewAnswer = c.view;
        EXPECT_EQ(manager.ShowMessageInFolder(u"f"_s, 4, c.line, -1, -1), c.shown);
        EXPECT_EQ(views.calls, c.calls);
    }
}

}  // namespace
