// Every window and dialog of the program rendered offscreen with realistic Japanese and English
// data, one PNG each in the build folder's screenshots/, for a person to look at. Each window also
// checks what a reader would notice first: a control pushed outside its window, or a label or
// button too narrow for its own text.
//
// The windows are one table (kScreenshots at the end); each entry is a test named after its PNG.
#include "editor/document/tesmo_doc.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/account_paths.h"
#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "foundation/disp_attach_warning_dialog.h"
#include "foundation/frame_settings.h"
#include "foundation/input_dialog.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/shared_controls_widgets.h"
#include "foundation/temporary_data_folder.h"
#include "mail/dd_message_dialog.h"
#include "mail/do_compaction_dialog.h"
#include "mail/drop_import_dialog.h"
#include "mail/fake_menu_services.h"
#include "mail/folder_property_sheet.h"
#include "mail/mark_manager.h"
#include "mail/mark_menu_widgets.h"
#include "mail/mark_page.h"
#include "mail/move_manager.h"
#include "mail/move_menu_dialog.h"
#include "mail/move_menu_widgets.h"
#include "mail/reasm_dialog.h"
#include "mail/save_mail_dialog.h"
#include "platform/dialup.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_bars.h"
#include "shell/main_frame.h"
#include "extensions/ext_menu_manager.h"
#include "shell/atab_dialog_box.h"
#include "shell/atab_manager.h"
#include "shell/tesmo_status_bar.h"
#include "transport/account_table.h"
#include "shell/new_mail_popup_window.h"
#include "shell/popup_size_dialog.h"
#include "shell/sound_page.h"
#include "shell/remote_folder_warning_dialog.h"
#include "shell/result_dialog.h"
#include "shell/tesmo_status_bar.h"
#include "support/mail_window_document.h"
#include "support/modal_dialog_driver.h"
#include "support/screenshot_support.h"
#include "support/scoped_install.h"
#include "support/scoped_setting.h"
#include "transport/account_list_dialog.h"
#include "transport/account_order_dialog.h"
#include "transport/account_table.h"
#include "transport/communication_error_dialog.h"
#include "transport/dialup.h"
#include "transport/dialup_window.h"
#include "transport/interval_dialog.h"
#include "transport/logon_dialog.h"
#include "transport/macro_list.h"
#include "transport/news_lists.h"
#include "transport/newsgroup_dialog.h"
#include "transport/newsgroup_load_dialog.h"
#include "transport/newsgroup_options_dialog.h"
#include "transport/newsgroup_properties_dialog.h"
#include "transport/rsv_dialog.h"
#include "transport/rsv_manager.h"
#include "views/list/message_list_model.h"
#include "views/message/app_path_chooser.h"
#include "views/message/attachment_panes.h"
#include "views/message/message_browser.h"
#include "views/message/tesmo_view.h"
#include "views/list/reg_list.h"
#include "views/folder_tree_fixture.h"
#include "views/reg_list_test_access.h"
#include "views/tree/folder_tree.h"

#include <QMainWindow>
#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QLinearGradient>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include "shell/popup_manager.h"
#include <QPainter>
#include <QScrollBar>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// ---- Data and set-up several windows share ----

// Marks a user set up, as the program data file keeps them.
MarkTable JapaneseMarks()
{
    // The literals sit in reading order, name first. A MarkTable entry takes the enabled flag, the
    // colour and the background before the name, so the loop below reorders the fields.
    struct Mark {
        const char16_t* name;
        quint32 colour;
        qint32 background;
        qint32 enabled;
    };
    // Eight rows are given. With a larger kMarkCount the remaining rows would be zero-filled, and
    // fromUtf16 turns their null names into empty strings; with a smaller one the array would not
    // compile.
    const Mark marks[kMarkCount] = {
        {u"至急", 0x003C14DC, 0, 1},           {u"要返信", 0x00C85A00, 0, 1},
        {u"保留 (on hold)", 0x00800080, 0, 0}, {u"Invoice 請求書", 0x00808040, 0, 1},
        {u"家族", 0x00C8FFC8, 1, 1},           {u"旅行の計画", 0x00FFE6B4, 1, 0},
        {u"読んだ", 0x00B4FAFF, 1, 1},         {u"マーク(B) 8", 0x0080FF80, 1, 1},
    };
    MarkTable table;
    // The first row {至急, 0x003C14DC, 0, 1} becomes the entry {1, 0x003C14DC, 0, 至急, {}}: the flag
    // moves to the front and the entry's last member stays empty.
    for (int i = 0; i < kMarkCount; ++i)
        table[i] = {marks[i].enabled, marks[i].colour, marks[i].background, QString::fromUtf16(marks[i].name), {}};
    return table;
}

// The user's marks in the mark manager while it lives; the previous ones afterwards.
class ScopedJapaneseMarks {
public:
    // saved_ is initialised before this body runs, although it is declared below, so it holds the
    // marks as they were before CopyMarks replaces them.
    ScopedJapaneseMarks() { TheMarkManager().CopyMarks(JapaneseMarks()); }
    ~ScopedJapaneseMarks() { TheMarkManager().CopyMarks(saved_); }
    // A copy would put the marks back a second time, at the end of its own life, so copying is
    // ruled out.
    ScopedJapaneseMarks(const ScopedJapaneseMarks&) = delete;
    ScopedJapaneseMarks& operator=(const ScopedJapaneseMarks&) = delete;

private:
    const MarkTable saved_ = TheMarkManager().Marks();
};

// A dial-up service that plays queued outcomes, bound as the program's while this lives.
class ScriptedDialup {
public:
    // The scripted service is installed before the library is loaded, and the destructor undoes
    // the two steps in reverse. A constructor cannot use gtest's ASSERT macros, so the outcome is
    // kept in loaded and each function using this class asserts it first.
    ScriptedDialup()
    {
        previous_ = platform::SetDialupServiceOverride(&service);
        loaded = LoadRasLibrary();
    }
    ~ScriptedDialup()
    {
        // The library is freed while the scripted service is still installed; only then does the
        // previous service return. The members, service among them, are destroyed after this body,
        // so the service outlives both calls.
        FreeRasLibrary();
        platform::SetDialupServiceOverride(previous_);
    }
    ScriptedDialup(const ScriptedDialup&) = delete;
    ScriptedDialup& operator=(const ScriptedDialup&) = delete;

    // These two settings take their values before the constructor body loads the library, and get
    // their old values back only after the destructor body has freed it.
    const ScopedSetting<int> dialingBox{DisplayDialingBox, 1};
    const ScopedSetting<int> savePlace{SaveDialingBoxPos, 0};
    platform::ScriptedDialupService service;
    bool loaded = false;

private:
    platform::DialupService* previous_ = nullptr;
};

// Five accounts of the folder tree; treeOrder is the tree's order of them.
class FiveTreeAccounts {
public:
    // Writes slots 0 to 4. The names put into slots 0 to 2 replace those of Screenshots::SetUp and
    // are not restored here: Screenshots::TearDown clears these slots after each window. Slots 3
    // and 4 are outside that loop, so this class saves them itself.
    FiveTreeAccounts()
    {
        const QString names[] = {u"仕事用 (taro@example.co.jp)"_s, u"自宅"_s, u"Newsletter"_s,
                                 u"営業部 共有 (sales@example.co.jp)"_s, u"ニュース (news.example.jp)"_s};
        for (int i = 0; i < 5; ++i) {
            TheAccountManager().Slot(i)->inUse = 1;
            TheAccountManager().Slot(i)->accountName = names[i];
        }
    }
    // Each element is a slot number at a tree position: position 1 holds slot 3 (営業部 共有) and
    // position 2 holds slot 1 (自宅). Only five positions are given and any further ones are zero,
    // which would read as slot 0, so the dialogs are also told a count of 5.
    const std::array<int, kMaxAccounts> treeOrder{0, 3, 1, 4, 2};

private:
    // The first three slots are the fixture's; these two are restored here.
    const ScopedSetting<AccountTableSlot> slot3_{*TheAccountManager().Slot(3)};
    // Saved as a whole slot before the constructor body changes inUse and accountName, so both
    // fields return to their earlier state.
    const ScopedSetting<AccountTableSlot> slot4_{*TheAccountManager().Slot(4)};
};

// A move menu of three groups over a temporary data folder.
struct MoveMenuFixture {
    // Fills the groups first and calls BuildMenu last, so that the menu is built from the complete
    // groups. The keys Account1 and Account2 of accountNames are the first path parts of the
    // folders used in the groups.
    MoveMenuFixture()
    {
        services.accountNames = {{u"Account1"_s, u"仕事 (taro@example.co.jp)"_s}, {u"Account2"_s, u"自宅"_s}};
        MoveMenuGroup& work = menu.groups[0];
        work.title = u"仕事"_s;
        const QString names[] = {u"請求書"_s, QString(), u"プロジェクト A"_s, u"見積もり (quotes)"_s};
        const QString folders[] = {u"Account1/受信/請求書.ctx"_s, QString(), u"Account1/受信/プロジェクト A.ctx"_s,
                                   u"Account1/受信/見積もり.ctx"_s};
        // Names and folders belong together by index. Index 1 is empty in both arrays and still
        // takes a place, so count is 4 although only three entries name a folder.
        for (int i = 0; i < 4; ++i) {
            work.names[i] = names[i];
            work.folders[i] = folders[i];
        }
        work.count = 4;
        // These two groups are set as aggregates: title, count, names, folders. The count is
        // written by hand and has to agree with the number of names beside it.
        menu.groups[1] = {u"家族"_s, 1, {u"家族・親戚"_s}, {u"Account2/家族.ctx"_s}};
        menu.groups[2] = {u"Mailing lists"_s,
                          2,
                          {u"korvi-dev"_s, u"お知らせ"_s},
                          {u"Account1/lists/korvi-dev.ctx"_s, u"Account1/lists/お知らせ.ctx"_s}};
        menu.BuildMenu();
    }

    // The order of these members matters: services is initialised from data.path(), so data has to
    // exist first. Members are destroyed in reverse, so the temporary folder is removed last.
    QTemporaryDir data;
    FakeMenuServices services{data.path() + u'/'};
    CMoveManeger menu;
};

// Template titles as a user's lists hold them.
class ScreenshotTemplateLists : public FolderPropertyPageServices {
public:
    // The object installs itself as the program's source of template titles and the destructor
    // puts the previous source back. It has to outlive the dialog that asks it, and because its
    // address is registered it cannot be copied.
    ScreenshotTemplateLists() { previous_ = SetFolderPropertyPageServices(this); }
    ~ScreenshotTemplateLists() override { SetFolderPropertyPageServices(previous_); }
    ScreenshotTemplateLists(const ScreenshotTemplateLists&) = delete;
    ScreenshotTemplateLists& operator=(const ScreenshotTemplateLists&) = delete;

    QStringList TemplateTitles(int list) override
    {
        // The titles that ShootFolderProperty puts into its record come from these lists: 会社用
        // (営業部) and 個人用 from the first, 週報 from the second, 見積送付のご案内 from the third, then 返信ヘッダ標準
        // and 転送ヘッダ. A title renamed in one place has to be renamed in the other.
        const QStringList titles[kFolderTemplateListCount] = {
            {u"会社用 (営業部)"_s, u"個人用"_s, u"English signature"_s},
            {u"週報"_s, u"月次報告"_s},
            {u"見積送付のご案内"_s, u"お礼"_s},
            {u"返信ヘッダ標準"_s, u"Reply (English)"_s},
            {u"転送ヘッダ"_s},
        };
        // The index is used unchecked, so list has to lie between 0 and kFolderTemplateListCount -
        // 1.
        return titles[list];
    }

private:
    FolderPropertyPageServices* previous_ = nullptr;
};

// A folder tree's images: coloured folders, custom ones in eight shades each.
QList<QPixmap> ScreenshotFolderImages()
{
    QList<QPixmap> images;
    for (int i = 0; i < 160; ++i) {
        QPixmap image(16, 16);
        // A new QPixmap has undefined contents, so the part around the drawn folder is cleared to
        // transparent before painting.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The hue advances by 37 degrees and wraps at 360: image 9 has hue 333 and image 10 has
        // hue 10. As 37 and 360 share no factor, a hue repeats only after 360 images, so the 160
        // here all differ.
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 160, 230));
        painter.setPen(QColor(90, 90, 90));
        painter.drawRect(1, 4, 13, 10);
        painter.drawRect(1, 2, 6, 2);
        images << image;
    }
    return images;
}

// Builds one row of the message list from literals. The four figures after the time are read,
// attachment, reply state and mark; the last three default to 0, so a plain row ends with its read
// flag.
MessageListRecord ListRow(const char16_t* subject, const char16_t* from, const char16_t* to, quint32 bytes,
                          const QDateTime& time, quint8 read, quint8 attachment = 0, quint8 reply = 0, quint8 mark = 0)
{
    MessageListRecord record;
    record.valid = 1;
    record.subject = QString::fromUtf16(subject);
    record.from = QString::fromUtf16(from);
    // Two U+0001 characters follow the recipients in the record. They are added here, so callers
    // pass the bare addresses.
    record.recipients = QString::fromUtf16(to) + u"\x01\x01"_s;
    record.length = bytes;
    // The times are given as local clock times, so the stored number of seconds depends on the
    // time zone the test runs in.
    record.time = time.toSecsSinceEpoch();
    record.read = read;
    record.attachment = attachment;
    record.replyState = reply;
    record.mark = mark;
    return record;
}

// An inbox of a Japanese office worker: unread, marked, replied, forwarded and with attachments.
std::vector<MessageListRecord> ScreenshotInbox()
{
    // The dates are fixed rather than taken from the clock, so that the pictures do not change
    // from day to day. The last two rows fall on the following day.
    const QDate day(2026, 12, 15);
    // The trailing figures of the family photos, 0, 1, 0, 5, mean unread, with an attachment, no
    // reply state and mark 5. The first row stops at 1, 0, 1: read, no attachment, reply state 1.
    // ShootMessageList is called with selected row 1, which is the quotation in these rows.
    return {
        ListRow(u"来週の定例会議について", u"山田 花子 <hanako@example.co.jp>", u"taro@example.co.jp", 3100,
                QDateTime(day, QTime(9, 12)), 1, 0, 1),
        ListRow(u"Re: 見積もりの件 (第2版を添付します)", u"佐藤 一郎 <ichiro.sato@example.jp>", u"taro@example.co.jp",
                254000, QDateTime(day, QTime(10, 47)), 1, 1, 1),
        ListRow(u"[korvi-dev:0421] Release notes for 2.3", u"announce@example.org", u"korvi-dev@example.org", 12400,
                QDateTime(day, QTime(11, 3)), 1, 0, 2),
        ListRow(u"【至急】サーバー停止のお知らせ", u"情報システム部 <it@example.co.jp>", u"all@example.co.jp", 2048,
                QDateTime(day, QTime(13, 30)), 0, 0, 0, 1),
        ListRow(u"家族旅行の写真 (Kyoto trip photos)", u"山田 次郎 <jiro@example.ne.jp>", u"taro@example.co.jp",
                1830000, QDateTime(day, QTime(18, 5)), 0, 1, 0, 5),
        ListRow(u"Invoice #2026-1187 from Example Cloud", u"billing@example.com", u"taro@example.co.jp", 45800,
                QDateTime(day.addDays(1), QTime(7, 45)), 0, 1),
        ListRow(u"Weekly digest: 12 new posts in your groups", u"Example Groups <noreply@example.net>",
                u"taro@example.co.jp", 8900, QDateTime(day.addDays(1), QTime(8, 0)), 1),
    };
}

// What the user sent: the sender column shows the recipients.
std::vector<MessageListRecord> ScreenshotSentFolder()
{
    const QDate day(2026, 12, 14);
    // The sender is the same own address in each row; what differs is the recipient. That is why
    // message_list_sent calls ShootMessageList with recipients set, which titles the sender column
    // accordingly.
    return {
        ListRow(u"Re: 来週の定例会議について", u"taro@example.co.jp", u"山田 花子 <hanako@example.co.jp>", 2600,
                QDateTime(day, QTime(17, 2)), 1),
        ListRow(u"見積書送付のご案内", u"taro@example.co.jp", u"株式会社サンプル 営業部 <sales@example.jp>", 98000,
                QDateTime(day, QTime(17, 40)), 1, 1),
        ListRow(u"Re: Release notes for 2.3", u"taro@example.co.jp", u"Bob Smith <bob@example.com>", 1500,
                QDateTime(day.addDays(1), QTime(9, 15)), 1),
    };
}

// The work account's inbox as its message list shows it.
QWidget* MessageListStandIn()
{
    // Created without a parent and returned as a raw pointer. ShootMainFrame passes it to
    // addSubWindow, whose sub-window takes ownership of it.
    auto* list = new CRegList;
    list->OnCreate();
    // The rows are static because the list lives on after this function returns; a local vector
    // would be gone by the time the list is painted.
    static const std::vector<MessageListRecord> rows = ScreenshotInbox();
    RegListTestAccess::SetItems(*list, rows);
    return list;
}

// ---- The windows ----

// Three accounts in use, registered as tabs, for the tab bar and the add dialog.
struct ScreenshotTabAccounts {
    // The members declared below are initialised before this body, so the folders, the slots and
    // the tab table are already saved when it overwrites them. Whoever uses the tab data keeps
    // this object alive until the picture is taken.
    ScreenshotTabAccounts()
    {
        DataFolders.accountFolder = u"/nowhere/data/"_s;
        const QString names[] = {u"仕事"_s, u"自宅"_s, u"news.example.jp"_s};
        for (int i = 0; i < 3; ++i) {
            TheAccountManager().Slot(i)->inUse = 1;
            TheAccountManager().Slot(i)->accountName = names[i];
        }
        // Two of the three accounts are entered in the tab table, and count has to match the
        // number of path entries filled here.
        TheAtabManager().count = 2;
        TheAtabManager().path[0] = u"Account2/"_s;
        TheAtabManager().path[1] = u"Account3/"_s;
    }
    const ScopedSetting<DataFolderPaths> folders{DataFolders};
    // Each saver is bound to one slot, so the array spells out an initialiser for each. They hold
    // whole slots, as the constructor changes both the in-use flag and the name.
    const ScopedSetting<AccountTableSlot> accountSlots[3]{
        ScopedSetting<AccountTableSlot>(*TheAccountManager().Slot(0)),
        ScopedSetting<AccountTableSlot>(*TheAccountManager().Slot(1)),
        ScopedSetting<AccountTableSlot>(*TheAccountManager().Slot(2))};
    const ScopedSetting<int> count{TheAtabManager().count};
    const ScopedSetting<std::array<QString, kMaxTabEntries>> paths{TheAtabManager().path};
};

// Shows the dialog without running it modally: the fields are filled, OnInitDialog is called by
// hand to carry them into the controls, and then show() suffices for the picture. Fields set after
// OnInitDialog would come too late. Many functions below follow the same order.
void ShootAtabDialog(const QString& name)
{
    // With no second argument the setting keeps its value for now; it is saved so that a change
    // made while the dialog is up does not reach the next window.
    const ScopedSetting<int> first(FirstDocumentTabIndex);
    ScreenshotTabAccounts accounts;
    CAtabDialog dialog;
    dialog.count = 3;
    dialog.path[0] = u"Account1/"_s;
    dialog.path[1] = u"Account2/"_s;
    dialog.path[2] = u"Account3/"_s;
    dialog.selectLine = 1;
    dialog.imageFlag = 1;
    dialog.OnInitDialog();
    dialog.show();
    Shoot(&dialog, name);
}

// Shows the tab bar for the current account, the two registered accounts of ScreenshotTabAccounts
// and three open documents. FirstDocumentTabIndex is only saved, while the other four settings are
// given fixed values so that the picture does not depend on the program's defaults.
void ShootTabBar(const QString& name)
{
    const ScopedSetting<int> first(FirstDocumentTabIndex), number(AddDocNumber, 1), images(EnAtabImage, 1),
        imageOn(EnableTabBarImage, 1), imageNo(TabBarImageNo, 2);
    ScreenshotTabAccounts accounts;
    CTabBar bar(u"タブ"_s, nullptr);
    for (int i = 0; i < 30; ++i)
        bar.addAction(QString());
    const std::vector<CompositionTab> documents{
        {u"見積書の件"_s, true, false}, {u"Re: 打ち合わせ日程"_s, false, false}, {u"memo.txt"_s, true, true}};
    bar.Rebuild(u"仕事"_s, 0, documents);
    bar.UpdateSizes();
    bar.SelectTab(3);
    // The size hint is read after Rebuild and UpdateSizes, so it reflects the finished tabs; six
    // pixels are added to its height. The width stays at 760 however many tabs there are.
    bar.resize(760, bar.sizeHint().height() + 6);
    bar.show();
    Shoot(&bar, name);
}

void ShootStatusBarProgress(const QString& name)
{
    QMainWindow window;
    auto* bar = new CTesmoStatusBar(&window);
    window.setStatusBar(bar);
    // Five indicators make panes 0 to 4, which bounds the pane numbers used below: the texts go to
    // panes 0, 1 and 4.
    const int panes[] = {0, 59149, 59145, 59146, 59556};
    ASSERT_TRUE(bar->SetIndicators(panes));
    bar->CreateTips(false);
    window.resize(760, 80);
    window.show();
    // The window is shown and its events are processed before the progress bar is created, so that
    // the panes have been laid out by then.
    QCoreApplication::processEvents();
    bar->CreateProgress();
    // A position of 120 in a range of 200 fills three fifths of the bar. The text 120/200 in pane
    // 0 is written separately and has to be changed along with it.
    bar->SetProgressRange(0, 200);
    bar->SetProgressPos(120);
    bar->SetPaneTextAndUpdate(0, u"仕事 : 受信中 120/200"_s);
    bar->SetPaneTextAndUpdate(1, u"12/200"_s);
    bar->SetPaneTextAndUpdate(4, u"00:13"_s);
    Shoot(&window, name);
}

// Draws the same ten menus in either form: flat goes straight into FlatExtMenuBar, with 0 for
// ext_bar_tabs and 1 for ext_bar_flat in the table.
void ShootExtBar(const QString& name, int flat)
{
    const ScopedSetting<int> form(FlatExtMenuBar, flat), images(AddImageToFlatExt, 1), count(ExtMenuCount, 10);
    const ScopedSetting<QString> numbers(FlatExtImageNum, u"01020304000102030400"_s);
    // The whole menu array is saved because the loop below overwrites the titles of its first ten
    // records.
    const ScopedSetting<std::array<ExtMenuRecord, kMaxExtMenus>> menus(TheExtMenuManager().menus);
    const QString titles[] = {u"返信"_s, u"転送"_s, u"定型文"_s, u"マクロ"_s, u"整形"_s,
                              u"検索"_s, u"署名"_s, u"ツール"_s, u"Web"_s,    u"その他"_s};
    // The bound of 10 is the same as the ExtMenuCount set above and the number of titles; all
    // three change together.
    for (int i = 0; i < 10; ++i)
        TheExtMenuManager().menus[size_t(i)].title = titles[i];
    CExtBar bar(u"拡張"_s, nullptr);
    bar.resize(900, 30);
    bar.Initialise();
    bar.Refresh();
    bar.show();
    Shoot(&bar, name);
}

void ShootCommunicationError(const QString& name)
{
    CComErrorDialog error(nullptr);
    error.m_message = u"pop.example.co.jp への接続中にエラーが発生しました。\n-ERR [AUTH] Authentication failed."_s;
    error.m_logLabel = u"Pop3ﾛｸﾞ(&P)"_s;
    // The pieces are adjacent literals that form one string. The u prefix of the first and the _s
    // suffix of the last apply to the whole, so the pieces between need neither.
    error.m_protocolLog
        = u"+OK Dovecot ready.\r\nUSER taro\r\n+OK\r\nPASS ********\r\n"
          "-ERR [AUTH] Authentication failed.\r\n"_s;
    error.m_socketLog
        = u"pop.example.co.jp (192.0.2.10) のポート 995 に接続しました。\r\n"
          "TLS 1.3 で暗号化しました。\r\n"_s;
    error.OnInitDialog();
    error.show();
    Shoot(&error, name);
}

void ShootMoreError(const QString& name)
{
    CMoreErrorDialog more(nullptr);
    more.m_text = u"エラー番号 : 3\n\nRETR 5\n-ERR Message 5 is gone (expunged by another session)"_s;
    more.OnInitDialog();
    more.show();
    Shoot(&more, name);
}

// Opens the dialog through platform::RunModal with a request built by hand, whose run callback
// calls DoModal. Both lambdas hold the dialog by reference, so it is a local of this function and
// not of the callback.
void ShootLogOn(const QString& name)
{
    CLogOnDialog dialog;
    dialog.pop3Flag = 1;
    dialog.userName = u"taro.yamada@example.co.jp"_s;
    ShootModal(name, [&] {
        platform::ModalRequest request;
        request.kind = platform::ModalRequest::Kind::Dialog;
        request.run = [&] { return dialog.DoModal(); };
        platform::RunModal(request);
    });
}

void ShootNewMailPopup(const QString& name)
{
    NewMailPopupContent content;
    // For the first account all three messages are new; for the third one is new out of twelve.
    // The second account's figures are not set here.
    content.news[0] = content.totals[0] = 3;
    content.news[2] = 1;
    content.totals[2] = 12;
    content.rows = {{u"山田 花子"_s, u"来週の定例会議について"_s, u"/d/in.ctx"_s, 4, QString()},
                    {u"GitHub"_s, u"[korvi] Release 1.2 is out"_s, u"/d/in.ctx"_s, 5, QString()},
                    {},
                    {u"鈴木 一郎"_s, u"Re: 見積書の件"_s, u"/d/in.ctx"_s, 6, QString()}};
    // The window at the size and column widths a new user has.
    const ScopedSetting<int> account(AccountNameWidthPix, 120), news(NMPCountWidthPix, 45), total(NMPTotalWidthPix, 45),
        subject(NMPSubjectWidthPix, 120), sender(NMPFromWidthPix, 80);
    // Installing a null pointer first lets InstallNewMailWindows start without an earlier
    // implementation. The one that was there before is put back when this object goes, after
    // DestroyPopup has run.
    const ScopedInstall<NewMailWindows> noWindows(SetNewMailWindows, nullptr);
    InstallNewMailWindows();
    NewMailWindows* windows = InstalledNewMailWindows();
    ASSERT_TRUE(windows->CreatePopup(content, 40, 40, 230, 160, false));
    CNMPopupWnd* popup = nullptr;
    // CreatePopup only reports success and does not hand out its window, so the popup is searched
    // for among the top-level widgets. The visibility test keeps out a popup that exists but is
    // hidden.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* shown = dynamic_cast<CNMPopupWnd*>(window); shown && shown->isVisible())
            popup = shown;
    }
    ASSERT_NE(popup, nullptr);
    Shoot(popup, name);
    // The popup belongs to the installed windows object, so it is taken down through that object
    // while it is still the installed one.
    windows->DestroyPopup();
}

void ShootSoundPage(const QString& name)
{
    const ScopedSetting<int> group(CSoundPage::LastGroup, 0);
    CSoundPage page;
    // The page is first filled as the main frame fills it, and the loop below then replaces the
    // first six sounds. In the other order the realistic names would be overwritten.
    CMainFrame::FillSoundPage(page);
    const struct {
        const char16_t* name;
        const char16_t* file;
        quint32 enabled;
    } rows[] = {
        {u"新着メール", u"/home/taro/sounds/chime.wav", 1}, {u"送信中", u"/home/taro/sounds/sending.wav", 1},
        {u"受信中", u"/home/taro/sounds/receiving.wav", 0}, {u"Mailing list", u"/usr/share/sounds/notify.wav", 1},
        {u"音楽", u"/home/taro/music/tune.mid", 0},         {u"CD", u"D:", 0},
    };
    // The local rows list name, file, enabled; a sound entry takes enabled first, then name and
    // file.
    for (size_t i = 0; i < std::size(rows); ++i)
        page.sounds[i] = {rows[i].enabled, QString::fromUtf16(rows[i].name), QString::fromUtf16(rows[i].file)};
    page.OnInitDialog();
    page.show();
    Shoot(&page, name);
}

void ShootPopupSizeDialog(const QString& name)
{
    CPopupSizeDialog dialog;
    dialog.width = 320;
    dialog.height = 180;
    dialog.maxHeight = 240;
    ShootModal(name, [&] { dialog.DoModal(); });
}

// The two arrays belong together by index and the 3 is their common length. The middle account
// received nothing, so the picture also shows a zero. The accounts are the slots named by
// Screenshots::SetUp.
void ShootReceiveResult(const QString& name)
{
    const int counts[] = {3, 0, 12};
    const int accounts[] = {0, 1, 2};
    CResultDialog result(counts, accounts, 3);
    result.OnInitDialog();
    result.show();
    Shoot(&result, name);
}

void ShootDialing(const QString& name)
{
    ScriptedDialup dialup;
    ASSERT_TRUE(dialup.loaded);
    // A dial that stops while the server checks the user: the window shows that step.
    platform::ScriptedDialupService::Outcome checking;
    checking.notices = {{platform::RASCS_AuthNotify, 0}};
    // The outcome is queued before the dialog is created, so that the dial finds it waiting.
    dialup.service.QueueOutcome(checking);
    auto* dial = new CDialDialog;
    dial->Block().useDialup = 1;
    dial->Block().entryName = u"会社 (Office ISDN)"_s;
    dial->Block().redialCount = 3;
    dial->Block().redialIntervalSeconds = 10;
    ASSERT_TRUE(dial->CreateModeless());
    Pump(100);
    // The pump lets the dial start, and WaitForNotices then holds the picture back until the
    // service has delivered its notice. Without the wait the window might still show an earlier
    // step.
    dialup.service.WaitForNotices();
    Shoot(dial, name);
    // The dial is cancelled and the loop pumped while dialup is still alive; at the end of the
    // function its destructor frees the library and takes the scripted service away.
    dial->OnCancel();
    Pump(50);
}

void ShootDisconnectCountdown(const QString& name)
{
    ScriptedDialup dialup;
    ASSERT_TRUE(dialup.loaded);
    // A tick of 1,000,000 ms is 1000 seconds, so the countdown still stands at 30 when the picture
    // is taken. The period is set before the dialog is made, so the dialog starts with it.
    const ScopedSetting<int> tick(CWaitDiscDialog::TimerPeriodMs, 1000000);
    auto* wait = new CWaitDiscDialog(30);
    wait->show();
    Shoot(wait, name);
    // The window is closed, and its pending events are handled, before the tick setting and the
    // dial-up service return to their former state.
    wait->reject();
    Pump(20);
}

void ShootDisconnectOptions(const QString& name)
{
    ScriptedDialup dialup;
    ASSERT_TRUE(dialup.loaded);
    CDiscOptDialog options;
    options.onlyByMe = 1;
    options.waitBefore = 1;
    options.waitSeconds = 30;
    ShootModal(name, [&] { options.DoModal(); });
}

void ShootDialupAccountChooser(const QString& name)
{
    ScriptedDialup dialup;
    ASSERT_TRUE(dialup.loaded);
    CDialupConnectDialog chooser;
    chooser.accountIndex = 0;
    chooser.mode = CDialupConnectDialog::ReceiveFrom;
    ShootModal(name, [&] { chooser.DoModal(); });
}

// The path ends in the value EmlExt is given here and the warning is switched on, so
// ConfirmAttachmentOpen has a reason to ask. The call blocks on its question, which is why it runs
// inside ShootModal.
void ShootEmlAttachmentWarning(const QString& name)
{
    const ScopedSetting<int> warning(DispAttachWarning, 1);
    const ScopedSetting<QString> extension(EmlExt, u".eml"_s);
    ShootModal(name, [] { ConfirmAttachmentOpen(u"/home/taro/転送メール_見積書の件.eml"_s); });
}

void ShootInput(const QString& name)
{
    CInputDialog input;
    input.m_title = u"フォルダ名の変更"_s;
    input.m_text = u"2024年 プロジェクト資料"_s;
    input.m_secondLabel = u"新しいフォルダ名を入力してください (Enter a new folder name)."_s;
    input.OnInitDialog();
    input.show();
    Shoot(&input, name);
}

void ShootErrora(const QString& name)
{
    CErroraDialog text;
    text.m_text
        = u"次のアドレスには送信できませんでした。\n\n"
          "hanako@example.co.jp: 550 5.1.1 User unknown\n"
          "bob@example.com: 452 4.2.2 Mailbox full, try again later"_s;
    text.OnInitDialog();
    text.show();
    Shoot(&text, name);
}

// Shows three small widgets on one host window. The string lists belong together by index: row 1
// is Bob Smith, his address, his note and the group Partners.
void ShootAddressListMemoWheel(const QString& name)
{
    const QStringList names{u"山田 太郎"_s, u"Bob Smith"_s, u"鈴木 花子"_s};
    const QStringList addresses{u"taro.yamada@example.co.jp"_s, u"bob@example.com"_s, u"hanako@example.jp"_s};
    const QStringList notes{u"営業部\t東京本社"_s, u"Sales\tLondon office"_s, u"総務部"_s};
    const QStringList groups{u"会社"_s, u"Partners"_s, u"家族"_s};
    QWidget host;
    auto* list = new CArListCtrl(&host);
    // The model is given pointers to the lists, which therefore have to outlive it. They are
    // declared before host, so host and its child list are destroyed first.
    list->Model().SetTables(&names, &addresses, &notes, &groups, &groups);
    list->Model().SetHeaders({u"名前"_s, u"アドレス"_s, u"メモ"_s, u"グループ"_s});
    const int rows[] = {0, 1, 2};
    list->Model().SetRows(rows);
    list->setGeometry(0, 0, 560, 130);
    // Only the first three of the four columns are fitted to their contents; the group column
    // keeps the width it has.
    for (int column = 0; column < 3; ++column)
        list->resizeColumnToContents(column);
    auto* memo = new CMemoIcon(&host);
    memo->setText(u"メモ(&M)"_s);
    memo->setGeometry(0, 136, memo->sizeHint().width() + 16, memo->sizeHint().height());
    auto* marker = new CWheelOrgWnd(&host);
    // Passing Qt::Widget as the flags turns the marker into an ordinary child of the host instead
    // of a window of its own. setParent hides a widget, so show() has to follow.
    marker->setParent(&host, Qt::Widget);
    marker->move(160, 136);
    marker->show();
    host.resize(560, 170);
    host.show();
    Shoot(&host, name);
}

void ShootMarkPage(const QString& name)
{
    const ScopedJapaneseMarks marks;
    FakeMenuServices services{QString()};
    CMarkPage page;
    // The page works on a copy of the marks. ScopedJapaneseMarks has to be in place before this
    // line, or the copy would hold the previous marks.
    page.marks = TheMarkManager().Marks();
    page.markX = 1;
    page.markY = 5;
    page.OnInitDialog();
    page.show();
    Shoot(&page, name);
}

// kind is CMarkMenu::SetMark or CMarkMenu::GoToMark.
void ShootMarkMenu(int kind, const QString& name)
{
    const ScopedJapaneseMarks marks;
    FakeMenuServices services{QString()};
    CMarkMenu menu(kind);
    // popup() returns at once, unlike exec(), so the menu can be shot while it is open. The active
    // action is set by hand to show the highlight, here on the second entry, and the menu is
    // hidden before it goes out of scope. The other menu functions work the same way.
    menu.popup(QPoint(20, 20));
    menu.setActiveAction(menu.actions()[1]);
    Shoot(&menu, name);
    menu.hide();
}

// The list header's sort menu over the icon column, unread first in force.
void ShootListSortMenu(const QString& name)
{
    // The sort key is set before the menu is made, so that the menu can show this order as the one
    // in force.
    const ScopedSetting<int> key(CurrentSortKey, kSortByUnreadKey);
    CRegList list;
    ASSERT_EQ(list.OnCreate(), 0);
    // The menu is declared after the list that made it and is therefore destroyed before it.
    const std::unique_ptr<QMenu> menu = list.MakeSortMenu();
    menu->popup(QPoint(20, 20));
    menu->setActiveAction(menu->actions()[4]);
    Shoot(menu.get(), name);
    menu->hide();
}

// The message list's right-click menus: the mark menu over the icon column, the list's own menu
// elsewhere.
void ShootListMarkMenu(const QString& name)
{
    const ScopedJapaneseMarks marks;
    CRegList list;
    const std::unique_ptr<CMarkMenu> menu = list.MakeMarkMenu();
    menu->popup(QPoint(20, 20));
    menu->setActiveAction(menu->actions()[2]);
    Shoot(menu.get(), name);
    menu->hide();
}

void ShootListPopupMenu(const QString& name)
{
    CPopupManeger popups;
    // This menu comes as a plain pointer, not as a unique_ptr like the others, so it is used only
    // while popups is alive and is not deleted here.
    QMenu* menu = popups.BuildListPopupMenu(nullptr);
    menu->popup(QPoint(20, 20));
    menu->setActiveAction(menu->actions()[0]);
    Shoot(menu, name);
    menu->hide();
}

// The tray icon's menu, its receive item under the keyboard.
void ShootTrayMenu(const QString& name)
{
    QMenu menu;
    // FillTrayMenu is called without a frame object, so the menu can be shown without creating the
    // main window or a tray icon.
    CMainFrame::FillTrayMenu(menu);
    menu.popup(QPoint(20, 20));
    menu.setActiveAction(menu.actions()[1]);
    Shoot(&menu, name);
    menu.hide();
}

void ShootMoveMenu(const QString& name)
{
    MoveMenuFixture fixture;
    ASSERT_TRUE(fixture.data.isValid());
    // The menu is made from the fixture's groups. Declared after the fixture, it is destroyed
    // first.
    const std::unique_ptr<QMenu> popup = MakeMoveMenu(fixture.menu);
    popup->popup(QPoint(20, 20));
    popup->setActiveAction(popup->actions()[1]);
    Shoot(popup.get(), name);
    popup->hide();
}

void ShootMoveMenuDialog(const QString& name)
{
    MoveMenuFixture fixture;
    ASSERT_TRUE(fixture.data.isValid());
    CMoveMenuDialog dialog;
    // The dialog edits its own copy of the groups, so the fixture's menu stays as it was built.
    dialog.working.CopyGroups(fixture.menu.groups);
    // The proposed folder is only a path below the temporary folder; it is not created on disk.
    dialog.proposedFolder = fixture.data.path() + u"/Account1/受信/2024年 経費精算.ctx"_s;
    dialog.OnInitDialog();
    dialog.show();
    Shoot(&dialog, name);
}

// The folder operations' questions, each with its remembered answer set as a user left it.
void ShootFolderOperationQuestion(const QString& name, const std::function<void()>& ask)
{
    // All four settings are fixed for each of the questions, although a question has its own one,
    // so that one function serves the three table entries. They return to their earlier values
    // afterwards, whatever the dialog stored.
    const ScopedSetting<int> duplicates(DDMessageTarget, 1), size(SkipSizeCheckForDm, 0),
        compaction(CompactionTarget, 2), kind(DropImportType, 2);
    // Saved without a new value: the separator keeps what it has, and a change made by the dialog
    // is undone.
    const ScopedSetting<QString> separator(DropImportSepStr);
    ShootModal(name, ask);
}

void ShootReassemblyOrder(const QString& name)
{
    CReasmDialog reassembly;
    // The parts are out of order on purpose, 2, 1, 4, 3, so that the picture shows a list the user
    // would have to rearrange.
    const QString parts[] = {u"【資料送付】第3四半期 営業報告 (2/4)"_s, u"【資料送付】第3四半期 営業報告 (1/4)"_s,
                             u"【資料送付】第3四半期 営業報告 (4/4)"_s, u"【資料送付】第3四半期 営業報告 (3/4)"_s};
    reassembly.m_partCount = 4;
    for (int i = 0; i < 4; ++i) {
        reassembly.m_partTexts[i] = parts[i];
        // Each text has a value at the same index: part 4/4 stands at index 2 and gets 122.
        // m_partCount tells how many entries of both arrays are filled.
        reassembly.m_partValues[i] = 120 + i;
    }
    ShootModal(name, [&] { platform::RunModalDialog(u"CReasmDialog"_s, [&] { return reassembly.DoModal(); }); });
}

// A real folder with two subfolders and three empty files is made first, as the dialog lists what
// is on disk. The temporary folder is declared before the dialog, so it is removed only after the
// dialog is gone.
void ShootSaveMail(const QString& name)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"受信箱のバックアップ"_s));
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"2024年 プロジェクト資料"_s));
    for (const QString& file : {u"見積書の件.mbx"_s, u"Mailing lists.txt"_s, u"送信済み_2024年.mbx"_s}) {
        QFile empty(folder.filePath(file));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    CSaveMailDialog save(u"エクスポート"_s, folder.path(), u"すべてのファイル(*.*) (*)"_s);
    save.m_format = CSaveMailDialog::RebuiltFormat;
    save.selectFile(u"見積書の件_2024年10月.mbx"_s);
    // The driver has to exist before DoModal is called, because that call blocks. Its callback
    // runs while the dialog is open, takes the picture and rejects the dialog; without the reject
    // DoModal would not return.
    ModalDialogDriver driver([&](QDialog* dialog) {
        Shoot(dialog, name);
        dialog->reject();
    });
    platform::RunModalDialog(u"CSaveMailDialog"_s, [&] { return save.DoModal(); });
    // Makes sure the dialog did appear exactly once. Otherwise the test could pass without having
    // taken a picture.
    EXPECT_EQ(driver.inspected, 1);
}

// kind is kFolderPropertyNew, kFolderPropertyReply or kFolderPropertyForward.
void ShootFolderProperty(int kind, const QString& name)
{
    ScreenshotTemplateLists templates;
    const QList<QPixmap> images = ScreenshotFolderImages();
    // The kind is a global that is set before the page is created and initialised. It is not a
    // ScopedSetting: the last line of the function sets it to kFolderPropertyNew for the windows
    // that follow.
    FolderPropertyEditKind = kind;
    auto* page = new CFolderPropertyDialog;
    // The page is given a pointer to the local list. The list is declared before the sheet and so
    // is still there when the sheet is destroyed.
    page->imageList = &images;
    page->folderPath = u"/home/taro/Korvi/Account/Account1/仕事/案件A.ctx"_s;
    page->customIconFlag = 1;
    page->accountIconKind = 3;
    FolderPropertyRecord& r = page->record;
    // The second address for new mail has a comma inside a quoted name, so the picture shows that
    // such an entry is one address and not two.
    const QStringList to[3] = {{u"山田 花子 <hanako@example.co.jp>"_s, u"\"鈴木, 一郎\" <ichiro@example.jp>"_s},
                               {u"営業部 <sales@example.co.jp>"_s},
                               {u"boss@example.co.jp"_s, u"Bob Smith <bob@example.com>"_s}};
    FolderPropertyRecord::AddressLists* lists[3] = {&r.newLists, &r.replyLists, &r.forwardLists};
    // Copies each list into its fixed array and sets the count to match: new mail gets 2 entries,
    // replies 1 and forwards 2. Entries past the count are left alone.
    for (int k = 0; k < 3; ++k) {
        lists[k]->to.count = int(to[k].size());
        for (int i = 0; i < to[k].size(); ++i)
            lists[k]->to.entries[size_t(i)] = to[k][i];
    }
    r.newLists.cc.count = 1;
    r.newLists.cc.entries[0] = u"総務部 <soumu@example.co.jp>"_s;
    r.replyLists.bcc.count = 1;
    r.replyLists.bcc.entries[0] = u"archive@example.co.jp"_s;
    r.fixedSubject = u"週報"_s;
    r.fixedBody = u"見積送付のご案内"_s;
    r.newSignature = u"会社用 (営業部)"_s;
    r.replySignature = u"個人用"_s;
    r.replyHeader = u"返信ヘッダ標準"_s;
    r.forwardHeader = u"転送ヘッダ"_s;
    r.newFrom = u"山田 太郎 <taro@example.co.jp>"_s;
    r.replyFrom = u"山田 太郎 (営業部) <taro@example.co.jp>"_s;
    r.replyQuoteMark = u">> "_s;
    r.forwardQuoteMark = u"| "_s;
    r.inheritBits = FolderPropertyRecord::kInheritReply;
    r.folderIcon = 4;
    r.customFontFlag = 1;
    r.customFont.SetFaceName(u"IPAゴシック");
    r.customFont.height = 11;
    // The record is complete by now; values assigned after OnInitDialog would not reach the
    // controls.
    page->OnInitDialog();
    CFolderPropertyPS sheet(CFolderPropertyDialog::SheetCaption(u"仕事 (taro@example.co.jp)/案件A"_s), nullptr, 0);
    sheet.AddPage(page, u"メッセージ"_s, [page] { return page->OnOK(); });
    sheet.show();
    Shoot(&sheet, name);
    FolderPropertyEditKind = kFolderPropertyNew;
}

void ShootReceiveTourList(const QString& name)
{
    const FiveTreeAccounts accounts;
    CAlistDialog dialog;
    dialog.mode = CAlistDialog::PeriodicReceiveMode;
    // treeOrder has room for kMaxAccounts entries and only five are meaningful, so count has to be
    // 5 as well. The names shown are those FiveTreeAccounts wrote into the slots.
    dialog.accountIndices = accounts.treeOrder;
    dialog.count = 5;
    dialog.checked = {1, 1, 0, 0, 1};
    dialog.entryToSelect = 1;
    ShootModal(name, [&] { dialog.DoModal(); });
}

void ShootAccountOrder(const QString& name)
{
    const FiveTreeAccounts accounts;
    CAorderDialog dialog;
    dialog.order = accounts.treeOrder;
    dialog.count = 5;
    ShootModal(name, [&] { dialog.DoModal(); });
}

void ShootPeriodicReceive(const QString& name)
{
    const FiveTreeAccounts accounts;
    const ScopedSetting<int> free(AdminLocks.mailersetReceivebase, 0);
    // A local source of macro names. One of them is 受信後の整理, the name set as trMacroName below, so
    // the chosen macro is among those offered.
    struct Macros final : MacroListSource {
        QStringList MacroNames() override { return {u"受信後の整理"_s, u"日次集計"_s, u"Archive old mail"_s}; }
    } macros;
    // Declared after macros, so the source is uninstalled before the object it points to is
    // destroyed.
    const ScopedInstall installed(SetMacroListSource, &macros);
    CIntervalDialog dialog;
    dialog.byBaseTime = 1;
    dialog.intervalMinutes = 15;
    dialog.trAutoDisconnect = 1;
    dialog.disableTRForTheTime = 1;
    // The pause runs from 22 to 7 and so passes midnight: the start hour is greater than the end
    // hour.
    dialog.disableTRStartH = 22;
    dialog.disableTREndH = 7;
    dialog.trShorterForTelepho = 1;
    dialog.trIntmForTelepho = 30;
    dialog.enableTRMacro = 1;
    dialog.trMacroName = u"受信後の整理"_s;
    dialog.trPopupForNewMail = 1;
    dialog.nmpSound = 3;
    dialog.nmpTRClosingSec = 10;
    dialog.nmpTRClosingType = 3;
    ShootModal(name, [&] { dialog.DoModal(); });
}

void ShootReservation(const QString& name)
{
    const ScopedSetting<int> enabled(EnSendReserve, 1);
    const ScopedSetting<QString> title(RsvBoxTitle, u"予約"_s);
    CRsvDialog dialog(u"件名: 月次報告のお知らせ\r\n\r\n本文です。\r\n"_s, 0, u"月次報告のお知らせ"_s);
    // A fixed date and time keep the picture the same on each run, whatever the dialog would
    // propose by itself.
    dialog.reservedTime = QDateTime(QDate(2026, 12, 24), QTime(9, 30));
    ShootModal(name, [&] { dialog.DoModal(); });
}

void ShootMainFrame(const QString& name)
{
    {
        // The frame lives in a block of its own and is fully destroyed at its end. It goes through
        // OnCreate, which returns 0 on success, before a window or a status text is put into it.
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(), 0);
        // The sub-window takes ownership of the list, so the list is deleted together with the
        // frame.
        QMdiSubWindow* mailWindow = frame.MdiArea()->addSubWindow(MessageListStandIn());
        mailWindow->setWindowTitle(u"仕事 (taro@example.co.jp) - 受信箱"_s);
        mailWindow->showMaximized();
        frame.OnViewActivated(0);
        frame.SetStatusMessageNow(u"仕事 (taro@example.co.jp) : 新着メッセージを 3 通受信しました"_s, -1);
        frame.SetCountdownPaneText(u"00:13"_s, 0);
        frame.resize(1100, 520);
        frame.show();
        Shoot(&frame, name);
        // The tick timer is stopped once the picture is taken, so that it does not fire while the
        // frame is being taken apart.
        frame.KillTimer(CMainFrame::kTickTimer);
    }
}

// One folder of the work account in the message list. selectedRow -1 selects nothing; with
// recipients the sender column is titled as a reload titles it for the sent folder; sortKey, when
// not 0, is the order the rows are sorted in as a column click or a sort command sorts them.
void ShootMessageList(const QString& name, const QString& folderFile, const std::vector<MessageListRecord>& rows,
                      int selectedRow, bool recipients, int sortKey = 0)
{
    // CurrentSortKey takes the caller's key, 0 for an unsorted list, and gets its old value back
    // at the end. SaveListSortType is held at 0 for the same span.
    const ScopedSetting<int> key(CurrentSortKey, sortKey), remember(SaveListSortType, 0);
    const ScopedJapaneseMarks marks;
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Saved as it is, because the next line changes only accountFolder. Declared after the
    // temporary folder, it is restored before that folder is removed.
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    DataFolders.accountFolder = data.path() + u"/Account/"_s;
    const ScopedSetting<int> account(ActiveAccountIndex, 0), active(ListIsActiveFlag, 1);
    CRegList list;
    ASSERT_EQ(list.OnCreate(), 0);
    RegListTestAccess::SetItems(list, rows);
    RegListTestAccess::SetFolder(list, GetAccountFolderPath(0) + folderFile);
    if (recipients)
        list.ListModel()->SetColumnTitle(CRegList::kSenderColumn, StringTableText(RecipientColumnStringId),
                                         Qt::AlignLeft | Qt::AlignVCenter);
    // The selection is made before the sort, so selectedRow counts in the order of the given rows:
    // 1 is the second record passed in, not the second line after sorting. With -1 this step is
    // skipped.
    if (selectedRow >= 0)
        list.setCurrentIndex(list.ListModel()->index(selectedRow, CRegList::kSubjectColumn));
    if (sortKey != 0)
        list.SortList(sortKey);
    // The width is the sum of all columns plus four pixels, so that the last column is not cut
    // off.
    list.resize(list.header()->length() + 4, 190);
    list.show();
    Shoot(&list, name);
}

// The folder tree of three accounts in the all-accounts mode: the first open with its own folders,
// Japanese names, unread mail in the inbox, in a folder and below a closed one. With dragging,
// the folder 家族 is being dragged with Ctrl held over プロジェクト, which shows as the drop target.
void ShootFolderTree(const QString& name, bool dragging = false)
{
    // The tree is built from real folders on disk. The data folders are redirected to a temporary
    // one before account 0 gets its default paths, so that these paths lie below it.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    DataFolders.accountFolder = data.path() + u"/Account/"_s;
    DataFolders.templateFolder = data.path() + u"/Template/"_s;
    const ScopedSetting<int> mode(bSeamlessAccount, 1), below(ConsiderSubFolderUnread, 1), icons(UseUnreadIcon, 1);
    TheAccountManager().SetDefaultAccountPaths(0);
    TheAccountManager().SelectCurrentAccount(0);
    // Makes one folder: a directory and, beside it, a file of the same name with .ctx that holds
    // the counts of unread and read mail. chopped(4) takes off .ctx, so プロジェクト.ctx gives the
    // directory プロジェクト. The ASSERT macros need a function returning void, so the lambda returns
    // nothing, and a failure leaves only the lambda.
    const auto folder = [](const QString& relative, int unread, int read) {
        const QString path = GetAccountFolderPath(0) + relative + u".ctx"_s;
        ASSERT_TRUE(QDir().mkpath(path.chopped(4)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Utf16(folder_tree_test::StatusText(unread, read)));
    };
    folder(u"受信"_s, 3, 12);
    folder(u"プロジェクト"_s, 0, 4);
    folder(u"プロジェクト/議事録"_s, 2, 5);
    folder(u"プロジェクト/見積もり"_s, 0, 2);
    folder(u"Newsletters"_s, 5, 20);
    folder(u"家族"_s, 0, 8);
    folder(u"旅行の写真"_s, 0, 0);
    // The parent 旅行の写真 has no unread mail itself and this child has one. With
    // ConsiderSubFolderUnread on, this is the case of unread mail below a closed folder.
    folder(u"旅行の写真/2026 京都"_s, 1, 3);
    CFolderTree tree;
    ASSERT_EQ(tree.OnCreate(), 0);
    tree.OnInitialUpdate();
    // This selection is only a step on the way to a tree with プロジェクト opened; the next line moves
    // the selection to the inbox, where it stays.
    tree.SelectFolderByPath(GetAccountFolderPath(0) + u"プロジェクト/議事録.ctx"_s, false);
    tree.SelectInboxItem();
    tree.resize(260, 380);
    tree.show();
    if (dragging) {
        const ScopedSetting<int> drag(EnableFolderDragDrop, 1);
        // The tree has to be laid out before pointOf asks for visualRect; the events of show() are
        // handled here first.
        Pump();
        const auto pointOf = [&tree](const QString& relative) {
            HTREEITEM item = tree.GetItemOfPath(GetAccountFolderPath(0) + relative + u".ctx"_s);
            return tree.visualRect(tree.TreeModel()->IndexOf(item)).center();
        };
        tree.OnBeginDrag(tree.GetItemOfPath(GetAccountFolderPath(0) + u"家族.ctx"_s));
        // The drag is played through the tree's own handlers, first the begin on 家族, then one move
        // to the middle of the target row. No real mouse is involved, so the picture does not
        // depend on the pointer.
        tree.OnMouseMove(pointOf(u"プロジェクト"_s), true);
        Shoot(&tree, name);
        // The drag is still under way in the picture and is ended here, before the tree is closed
        // and the drag setting restored.
        tree.CancelFolderDrag();
    } else {
        Shoot(&tree, name);
    }
    // Counterpart of OnCreate, called while the data folders still point to the temporary folder.
    tree.OnDestroy();
}

void ShootSelectiveReceiveBar(const QString& name)
{
    const ScopedSetting<int> top(RemoteBarTop, 1);
    CMainFrame frame;
    frame.setWindowTitle(u"仕事 (taro@example.co.jp) - リモート - "_s + ApplicationTitle());
    frame.resize(560, 180);
    // Unlike ShootMainFrame this does not call OnCreate: CreateRemoteBar makes the one bar that is
    // wanted, and SelectiveReceiveBar is used only after it.
    frame.CreateRemoteBar();
    frame.SelectiveReceiveBar->show();
    frame.show();
    Shoot(&frame, name);
}

void ShootRemoteFolderWarning(const QString& name)
{
    CWarningFroRemoteDialog dialog;
    ShootModal(name, [&] { platform::RunModalDialog(u"CWarningFroRemoteDialog"_s, [&] { return dialog.DoModal(); }); });
}

// A reply being written: nested quotes, a URL, a keyword, a marked line, a selection, the caret
// row coloured and the end-of-text mark.
void ShootEditor(const QString& name)
{
    // A display source with one keyword. Display() returns a reference to the member, so the
    // object has to outlive the editors that read it.
    class Keywords : public EditorDisplaySource {
    public:
        Keywords() { settings.keywords = {u"見積書"_s}; }
        const EditorDisplaySettings& Display() const override { return settings; }
        EditorDisplaySettings settings;
    };
    Keywords keywords;
    // Declared after keywords and outside the block below: the document and both editor windows
    // are gone before the source is uninstalled, and the source is uninstalled before it is
    // destroyed.
    const ScopedInstall installedDisplay(SetEditorDisplaySource, &keywords);
    {
        const ScopedSetting<int> eof(DispEofMark, 1), caretRow(ColorCursorLineBack, 1);
        auto doc = CTesmoDoc::Create();
        ASSERT_TRUE(doc);
        const QString text
            = u"鈴木様\r\n\r\nお世話になっております。山田です。\r\n見積書の件、承知しました。\r\n\r\n"
              u"> 来週の打ち合わせですが、\r\n> > 火曜日の午後はいかがでしょうか。\r\n"
              u"> > > 先週の資料は下記にあります。\r\n> > > > https://example.co.jp/docs/mitsumori.pdf\r\n"
              u"| 転送された引用です。\r\n\r\n火曜日 14:00 でお願いします。\r\n\r\n-- \r\n"
              u"山田 太郎 <taro@example.co.jp>"_s;
        // The length is counted in UTF-16 units, which is what QString::size() returns, so
        // Japanese characters need no conversion.
        doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                      false);
        // The line "火曜日 14:00 ..." is marked.
        doc->markedLines[0] = std::uint32_t(text.indexOf(u"\r\n火曜日 14"_s));
        doc->markedLineCount = 1;
        // The caret row is coloured only while nothing is selected: two windows on the text, the
        // lower one scrolled to the end with a selection and the end-of-text mark.
        QWidget panes;
        auto* layout = new QVBoxLayout(&panes);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto* upper = new CTesmoEV(*doc, nullptr, &panes);
        auto* lower = new CTesmoEV(*doc, nullptr, &panes);
        // Whole rows in each window, above its horizontal bar when it shows one.
        for (const auto& [window, rows] : {std::pair{upper, 12}, std::pair{lower, 5}}) {
            // The windows are not shown yet, so isVisible() would be false for any bar. isHidden()
            // tells whether the bar was hidden explicitly and gives the right answer before
            // show().
            const QScrollBar* bar = window->horizontalScrollBar();
            const int barHeight = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
            // The text origin, the whole rows, two pixels and the bar make up the height. With an
            // origin of 4, a row height of 16 and no bar, the upper window would get 4 + 12 * 16 +
            // 2 = 198 pixels.
            window->setFixedHeight(window->TextOrigin().y() + rows * window->RowHeight() + 2 + barHeight);
        }
        layout->addWidget(upper);
        layout->addWidget(lower);
        // The extra 2 is the layout's spacing between the two windows; the margins are 0, so
        // nothing else is added.
        panes.resize(600, upper->height() + lower->height() + 2);
        panes.show();
        // The text was put into the document alone: it is laid out before the windows bind to it.
        upper->RelayoutAll();
        for (CTesmoEV* window : {upper, lower})
            window->BindDocumentState(true);
        upper->SetCaret(0, 3, true, true);
        const int last = int(doc->RowCount()) - 1;
        // Putting the caret on the last row brings the lower window to the end of the text, where
        // the end-of-text mark is.
        lower->SetCaret(0, last, true, false);
        // The text has no final line break, so with unwrapped rows last is the name line. Three
        // rows above it is the 火曜日 14:00 line, and the selection runs from there into the
        // signature.
        lower->SelectFromTo({6, last - 3}, {5, last});
        Shoot(&panes, name);
    }
}

// ---- The message view's HTML display and the attachment panes ----

// The header picture of the newsletter: a winter banner drawn here, saved as a PNG.
void WriteBannerPng(const QString& path)
{
    QImage banner(560, 120, QImage::Format_RGB32);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 560, 120);
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1, QColor(0x5f, 0xa8, 0xd3));
    // A new QImage is not initialised, so the gradient has to cover the whole rectangle before
    // anything is drawn on it.
    painter.fillRect(banner.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    // % binds before +, so the centre is 30 + (i * 41) % 530 across. Circle 13 gives 533 % 530 =
    // 3, thus x = 33, and 481 % 95 = 6, thus y = 21, with a radius of 4 + 1 = 5. The remainders
    // keep all centres inside the banner.
    for (int i = 0; i < 14; ++i)
        painter.drawEllipse(QPointF(30 + i * 41 % 530, 15 + i * 37 % 95), 4 + i % 4, 4 + i % 4);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(24, 14, 520, 50), Qt::AlignLeft | Qt::AlignVCenter, u"冬の特別セール"_s);
    title.setPixelSize(16);
    title.setBold(false);
    painter.setFont(title);
    painter.drawText(QRect(26, 66, 520, 40), Qt::AlignLeft | Qt::AlignVCenter,
                     u"12月20日(金)〜1月10日(金)  全品送料無料"_s);
    // Painting is finished explicitly, because the image is saved while the painter object still
    // exists.
    painter.end();
    ASSERT_TRUE(banner.save(path, "PNG"));
}

// A shop's newsletter received as HTML, its banner stored beside it in the message's attachment
// folder, shown in the reading view.
// The mail window's reading view over the editor's own parts, with a Japanese message and its
// header summary.
void ShootReadingView(const QString& name)
{
    const ScopedInstall installedParts(SetMessageViewParts, InstallMessageViewParts());
    {
        // The document and the view live in an inner block, so both are gone before the installed
        // view parts are put back.
        auto doc = CTesmoDoc::Create(DocumentTemplate::MailWindow);
        ASSERT_TRUE(doc);
        QWidget frame;
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        std::unique_ptr<CTesmoView> view = CreateMessageView(*doc, &frame);
        ASSERT_TRUE(view);
        layout->addWidget(view.get());
        frame.resize(640, 420);
        frame.show();
        const QString header
            = u"日付: 2026/12/15 (火) 10:42\r\n差出人: 佐藤 花子 <hanako@example.co.jp>\r\n"
              u"宛先: 山田 太郎 <taro@example.jp>\r\n件名: 来週の打ち合わせについて\r\n"_s;
        const QString body
            = u"\r\n山田様\r\n\r\nいつもお世話になっております。佐藤です。\r\n"
              u"来週の打ち合わせですが、火曜日の14時からでいかがでしょうか。\r\n"
              u"資料は https://example.co.jp/docs/agenda.pdf にあります。\r\n\r\n"
              u"> 先日の件、承知しました。\r\n> > 見積書は金曜日までにお送りします。\r\n\r\n"
              u"よろしくお願いいたします。\r\n-- \r\n佐藤 花子\r\n"_s;
        view->ShowMessageText(header + body, 4, ShownMessage{u"受信箱"_s, 0, u"<agenda@example.co.jp>"_s});
        QCoreApplication::processEvents();
        Shoot(&frame, name);
        // The view has the frame as its parent and is also held by the unique_ptr. Deleting it
        // first takes it out of the frame's children, so the frame does not delete it a second
        // time.
        view.reset();
    }
}

void ShootMessageHtml(const QString& name)
{
    // Redirects the data folders for this window; the banner is then written below
    // DataFolders.attachmentFolder.
    const TemporaryDataFolder data;
    const ScopedSetting<int> display(DisplayHtmlMail, 1), check(CheckSecurityBase, 1), high(HighSecurity, 0);
    // This name ties three things together: the directory the banner is written to, the
    // X-Korvi-Attachment-File field of the message, which reads 20261216_0001/banner.png, and the
    // page, which asks for banner.png alone. The picture appears only if the view joins them.
    const QString stored = u"20261216_0001"_s;
    const QString folder = DataFolders.attachmentFolder + stored + u'/';
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteBannerPng(folder + u"banner.png"_s);
    const QString page
        = u"<html><head><title>さくら書房 メールマガジン</title></head><body>"
          "<p><img src=\"banner.png\" width=\"560\" height=\"120\" alt=\"冬の特別セール\"></p>"
          "<h2>さくら書房 メールマガジン 第128号</h2>"
          "<p>山田 太郎 様<br>いつもさくら書房をご利用いただき、誠にありがとうございます。"
          "今年も残りわずかとなりました。日頃のご愛顧に感謝して、冬の特別セールを開催いたします。</p>"
          "<h3>今月のおすすめ</h3>"
          "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">"
          "<tr><th>書名</th><th>著者</th><th>価格</th></tr>"
          "<tr><td>はじめての家庭菜園</td><td>佐藤 花子</td><td align=\"right\">1,980円</td></tr>"
          "<tr><td>Learning Qt 6</td><td>J. Smith</td><td align=\"right\">4,400円</td></tr>"
          "<tr><td>冬の星座図鑑</td><td>鈴木 一郎</td><td align=\"right\">2,640円</td></tr>"
          "</table>"
          "<h3>セールのご案内</h3>"
          "<ul><li>期間中、全品送料無料</li><li>3冊以上のご購入で10%割引</li>"
          "<li>ポイント2倍 (会員様限定)</li></ul>"
          "<p>詳しくは <a href=\"https://shop.example.jp/sale\">特設ページ</a> をご覧ください。</p>"
          "<hr><p><small>配信停止はこちら: https://shop.example.jp/unsubscribe<br>"
          "さくら書房 〒100-0001 東京都千代田区1-1</small></p>"
          "</body></html>"_s;
    // The header fields end with a blank line, which is the second \r\n after banner.png, and the
    // page follows as the body. Without it the page would be read as part of the header.
    const QString message
        = u"From: Sakura Shobo <news@shop.example.jp>\r\n"
          "To: taro@example.co.jp\r\nSubject: Winter sale\r\n"
          "Content-Type: text/html; charset=utf-8\r\n"
          "X-Korvi-Attachment-File: "_s
          + stored + u"/banner.png\r\n\r\n"_s + page;
    MailWindowDocument document;
    const std::unique_ptr<CTesmoView> view = CTesmoView::Create(document);
    ASSERT_TRUE(view);
    view->resize(640, 480);
    view->show();
    view->ShowMessageAsHtml(message);
    // Checked before Browser() is dereferenced on the next line; if the HTML display was not
    // opened, the function ends here.
    ASSERT_TRUE(view->IsBrowserShown());
    MessageBrowser& browser = *view->Browser();
    Pump();
    EXPECT_TRUE(browser.toPlainText().contains(u"第128号"_s));
    // The page alone would also show with a missing picture, so the log is searched for the
    // banner's load. The canonical path is compared because the temporary folder may be reached
    // through a symbolic link. On failure the whole log is printed.
    EXPECT_TRUE(browser.PolicyLog().contains(u"loaded "_s + QFileInfo(folder + u"banner.png"_s).canonicalFilePath()))
        << browser.PolicyLog().join(u'\n').toStdString();
    Shoot(view.get(), name);
    view->CloseBrowser(true);
}

// The frame's row of the pane: only its height matters here.
class PaneRow : public AttachmentPaneNeighbours {
public:
    void ShowAttachmentPane(bool) override {}
    // The pane reports the row height it measured here. ShootAttachmentPane reads it after filling
    // the pane and leaves the size alone if it is still 0.
    void SetAttachmentPaneHeight(int rowHeight) override { height = rowHeight; }
    bool IsOneMessageSelected() override { return true; }

    int height = 0;
};

// The files of a received message: documents, a picture, a text, a program hidden behind a
// document's name and a Japanese name with blanks.
void ShootAttachmentPane(const QString& name, bool smallIcons)
{
    const ScopedSetting<int> small(SmallAttachIcon, smallIcons ? 1 : 0), sizes(DispAttachSize, 1),
        coloured(EnableAttachmentColor, 0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Writes one file and returns its full path. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value. The QFile closes when the lambda returns, so the contents are
    // on disk before the pane reads the sizes.
    const auto write = [&folder](const QString& file, const QByteArray& bytes) {
        const QString path = folder.path() + u'/' + file;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) << file.toStdString();
        return path;
    };
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(0x7a, 0xa8, 0x5c));
    // The picture is encoded in memory, so that photo.png goes through the same writer as the
    // other files. The buffer is closed at the end of the block, before the bytes are used.
    QByteArray photoBytes;
    {
        QBuffer buffer(&photoBytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
    }
    // The files begin like the kinds their names suggest and are padded to realistic sizes, as
    // DispAttachSize is on: 見積書.pdf has 9 bytes of heading and 182 * 1024 of filling, 186377 in
    // all.
    const QStringList paths{
        write(u"見積書.pdf"_s, "%PDF-1.4\n" + QByteArray(182 * 1024, 'x')),
        write(u"会議資料.xlsx"_s, "PK\x03\x04" + QByteArray(48 * 1024, 'x')),
        write(u"photo.png"_s, photoBytes),
        write(u"report.doc.pif"_s, "MZ\x90\x00" + QByteArray(12 * 1024, 'x')),
        write(u"readme.txt"_s, "Please read the attached quotation.\n"),
        write(u"2024年度 営業報告 最終版.docx"_s, "PK\x03\x04" + QByteArray(96 * 1024, 'x')),
    };
    // The offscreen platform neither searches the system's icon folders nor names a theme, a
    // desktop does both: the pane is shown with a desktop's icons, the files' kinds come from them.
    const QString previousTheme = QIcon::themeName();
    const QStringList previousPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(
        previousPaths
        + QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory));
    QIcon::setThemeName(u"Adwaita"_s);
    // Restores the theme at the end of the function, also when an ASSERT leaves it early. The pane
    // is declared later and so is destroyed while the desktop's icons are still set.
    const auto restoreTheme = qScopeGuard([&] {
        QIcon::setThemeName(previousTheme);
        QIcon::setThemeSearchPaths(previousPaths);
    });
    PaneRow row;
    CAttachmentView pane(&row);
    pane.resize(640, 120);
    pane.show();
    pane.FillFromPaths(paths, false);
    Pump();
    // Each path must have become one row; a file the pane left out would otherwise go unnoticed in
    // the picture.
    ASSERT_EQ(pane.model()->rowCount(), paths.size());
    // The frame gives the pane the height it measured.
    if (row.height > 0)
        pane.resize(640, row.height);
    Shoot(&pane, name);
}

// A pane whose context menu is shot as it opens over the selected row instead of being run.
template <class Pane>
class MenuShootingPane : public Pane {
public:
    using Pane::Pane;
    // Opens the context menu at the middle of the first row. The pane has to be filled and laid
    // out by then, or visualRect would be empty. The name is stored because ExecMenu, which takes
    // the picture, cannot be given it as an argument.
    void ShootMenu(const QString& name)
    {
        name_ = name;
        this->ShowContextMenu(this->visualRect(this->model()->index(0, 0)).center());
    }

protected:
    // Called by the pane's ShowContextMenu in place of running the menu. It opens the menu without
    // blocking, shoots it and returns a null pointer, the answer for nothing chosen, so that no
    // command is carried out on the files.
    QAction* ExecMenu(QMenu& menu, const QPoint& screenPoint) override
    {
        menu.popup(screenPoint);
        // value(2) gives a null pointer when the menu has fewer than three actions, where
        // operator[] would be out of range; nothing is highlighted then.
        menu.setActiveAction(menu.actions().value(2));
        Shoot(&menu, name_);
        menu.hide();
        return nullptr;
    }

private:
    QString name_;
};

// A composition's document as its attachment pane sees it.
class CompositionPaneDocument : public MailWindowDocument {
public:
    // Makes the plain test document answer as a composition, which is what the CTesmoAttach pane
    // is given here.
    bool IsTesmoDocument() const override { return true; }
};

// The attachment panes' context menus: the mail window's (open, re-read, save, delete) and a
// composition's (open, add, unlink), each over a selected file.
void ShootAttachmentMenu(const QString& name, bool composition)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (const QString& file : {u"議事録.eml"_s, u"quotation.pdf"_s}) {
        QFile out(folder.path() + u'/' + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("From: taro@example.jp\r\n\r\nbody\r\n");
        // fileName() is the path the QFile was opened with, folder included, so the pane can find
        // the file.
        paths << out.fileName();
    }
    PaneRow row;
    CompositionPaneDocument document;
    // The two panes are different types with different constructors and FillFromPaths parameters,
    // so the steps are written out twice. document and row are declared before the branch and
    // outlive either pane.
    if (composition) {
        MenuShootingPane<CTesmoAttach> pane(&document, &row);
        pane.resize(480, 90);
        pane.show();
        pane.FillFromPaths(paths);
        Pump();
        // The first file is made current, so that the menu opens over a selected file. ShootMenu
        // uses the same row for its position.
        pane.setCurrentIndex(pane.model()->index(0, 0));
        pane.ShootMenu(name);
    } else {
        MenuShootingPane<CAttachmentView> pane(&row);
        pane.resize(480, 90);
        pane.show();
        pane.FillFromPaths(paths, false);
        Pump();
        pane.setCurrentIndex(pane.model()->index(0, 0));
        pane.ShootMenu(name);
    }
}

// The programs an attachment may be opened with.
void ShootAppPathDialog(const QString& name)
{
    // The second argument repeats one of the listed programs, so the dialog opens with a choice
    // that is in its list.
    CAppPathDialog dialog({u"/usr/bin/libreoffice"_s, u"/usr/bin/gimp"_s, u"/usr/bin/evince"_s}, u"/usr/bin/gimp"_s);
    dialog.show();
    Shoot(&dialog, name);
}

// ---- The newsgroup window and its dialogs

// A news server's group list as LIST answers it: Japanese hierarchies and the big ones.
QString ScreenshotGroupList()
{
    // Each line holds a group's name, its highest and lowest article number and its posting
    // status. The article numbers in FillScreenshotSubscriptions are chosen to fit these ranges.
    const char* const groups[] = {
        "fj.comp.lang.c++ 48211 41002 y",
        "fj.comp.lang.c 39877 30115 y",
        "fj.comp.lang.perl 12840 10001 y",
        "fj.comp.lang.java 9931 8820 y",
        "fj.comp.os.linux 20455 17310 y",
        "fj.comp.mail.mime 1832 1650 y",
        "fj.rec.games 7720 6001 y",
        "fj.rec.travel 2210 2001 y",
        "fj.sci.math 5120 4480 y",
        "fj.news.group 991 850 m",
        "japan.rec.games 15530 12001 y",
        "japan.rec.games.rpg 4410 3900 y",
        "japan.comp.misc 8807 7001 y",
        "japan.misc.test 120 1 y",
        "japan.announce 301 280 n",
        "comp.lang.c 188230 172001 y",
        "comp.lang.c++ 201557 190220 y",
        "comp.lang.java.programmer 98120 90001 y",
        "comp.lang.python 310442 300101 y",
        "comp.os.linux.misc 77120 70333 y",
        "comp.mail.misc 4410 4001 y",
        "misc.test 550912 550001 y",
        "news.announce.newgroups 23001 22950 m",
        "alt.test 880120 879001 y",
    };
    QString text;
    // The groups are plain ASCII, so Latin-1 reads them unchanged. Each line gets its own \r\n,
    // the last one too, as in a server's answer.
    for (const char* line : groups)
        text += QString::fromLatin1(line) + u"\r\n"_s;
    return text;
}

void FillScreenshotSubscriptions(NewsgroupDialogData& data)
{
    const struct {
        const char16_t* name;
        qint32 next;
        quint32 flags;
        int patrol;
        int periodic;
        const char16_t* watch;
    } rows[] = {
        {u"fj.comp.lang.c++", 48205, kGroupSubscribed, 0, 0, u""},
        {u"japan.rec.games", 15501, kGroupSubscribed | kGroupHeadersOnly, 5, 3, u"taro@example.co.jp"},
        {u"comp.lang.c", 188101, kGroupSubscribed, 120, 0, u""},
        {u"fj.comp.os.linux", 0, kGroupSubscribed | kGroupHeadersOnly, 0, 10, u""},
        {u"misc.test", 550900, 0, 0, 0, u""},
        {u"japan.comp.misc", 8801, kGroupSubscribed, 2, 2, u"hanako@example.ne.jp"},
    };
    data.recordCount = 0;
    for (const auto& row : rows) {
        // recordCount is the index of the record being filled and is passed on to both interval
        // setters. It is raised only at the end of the loop body; raised earlier, the intervals
        // would go to the next record.
        NewsgroupRecord& record = data.records[size_t(data.recordCount)];
        record.name = QString::fromUtf16(row.name);
        record.nextArticle = row.next;
        record.flags = row.flags;
        SetPatrolInterval(data.records.data(), data.recordCount, row.patrol);
        SetPeriodicInterval(data.records.data(), data.recordCount, row.periodic);
        record.watchAuthors = QString::fromUtf16(row.watch);
        ++data.recordCount;
    }
}

void ShootNewsgroupWindow(const QString& name, bool expanded)
{
    // Held for the whole function, so that the window is initialised and shown in the same form,
    // plain or expanded.
    const ScopedSetting<int> expand(ExpandSubscList, expanded ? 1 : 0);
    CNewsgDialog window;
    window.data.serverName = u"news.example.ne.jp"_s;
    window.data.listText = ScreenshotGroupList();
    window.data.folderName = u"ニュース"_s;
    window.data.initialSelection = 1;
    FillScreenshotSubscriptions(window.data);
    window.OnInitDialog();
    window.show();
    Pump();
    // The filter field is found by its object name, which is its control number written as text.
    // Setting the text alone is not the end of it: OnShow is called next, as the window's command
    // would do. Eight groups of the list contain lang.
    window.findChild<QLineEdit*>(QString::number(CNewsgDialog::kFilterId))->setText(u"lang"_s);
    window.OnShow();
    Pump();
    Shoot(&window, name);
}

void ShootNewsgroupLoad(const QString& name)
{
    CNewsgLoadDialog dialog;
    dialog.kind = CNewsgLoadDialog::NewGroups;
    dialog.date = u"20251217"_s;
    ShootModal(name, [&] { dialog.DoModal(); });
}

void ShootNewsgroupOptions(const QString& name)
{
    CNewsgOptDialog dialog;
    dialog.markIndex = 2;
    dialog.foldersInSubscriptionOrder = 1;
    dialog.zeroStartCount = 300;
    dialog.zeroStartType = 1;
    ShootModal(name, [&] { dialog.DoModal(); });
}

// The group and the figures repeat the japan.rec.games row of FillScreenshotSubscriptions: headers
// only, patrol 5, periodic 3. The authors are one string with commas between them, and the third
// address is partly quoted.
void ShootNewsgroupProperties(const QString& name)
{
    CNewsgPropDialog dialog;
    dialog.groupNames = u"japan.rec.games"_s;
    dialog.readFormat = CNewsgPropDialog::FormatHeadersOnly;
    dialog.patrolInterval = 5;
    dialog.periodicInterval = 3;
    dialog.singleGroup = 1;
    dialog.watchAuthors = u"taro@example.co.jp,yamada.hanako@example.ne.jp,\"suzuki.ichiro\"@example.jp"_s;
    dialog.ignoreAuthors = u"spam-bot@example.com"_s;
    ShootModal(name, [&] { dialog.DoModal(); });
}

// ---- The table ----

struct ScreenshotEntry {
    // Used for both the PNG and the gtest case, so it has to be unique in the table and may hold
    // only ASCII letters, digits and underscores.
    const char* name;  // the PNG's name and the test's
    // A plain function pointer. Lambdas convert to it only without captures, so an entry that
    // needs further arguments writes them as constants inside its lambda.
    void (*shoot)(const QString& name);
};

// gtest finds this overload by argument lookup and uses it to print the parameter. Without it the
// struct would be printed as raw bytes.
void PrintTo(const ScreenshotEntry& entry, std::ostream* out)
{
    *out << entry.name;
}

// Every window once. A new window is added here with one line: its PNG name and a function that
// sets it up and calls Shoot or ShootModal with that name.
const ScreenshotEntry kScreenshots[] = {
    {"communication_error", ShootCommunicationError},
    {"atab_dialog", ShootAtabDialog},
    {"tab_bar", ShootTabBar},
    {"status_bar_progress", ShootStatusBarProgress},
    {"ext_bar_tabs", [](const QString& name) { ShootExtBar(name, 0); }},
    {"ext_bar_flat", [](const QString& name) { ShootExtBar(name, 1); }},
    {"more_error", ShootMoreError},
    {"logon", ShootLogOn},
    {"new_mail_popup", ShootNewMailPopup},
    {"sound_page", ShootSoundPage},
    {"popup_size_dialog", ShootPopupSizeDialog},
    {"receive_result", ShootReceiveResult},
    {"dialing", ShootDialing},
    {"disconnect_countdown", ShootDisconnectCountdown},
    {"disconnect_options", ShootDisconnectOptions},
    {"dialup_account_chooser", ShootDialupAccountChooser},
    {"eml_attachment_warning", ShootEmlAttachmentWarning},
    {"input", ShootInput},
    {"errora", ShootErrora},
    {"address_list_memo_wheel", ShootAddressListMemoWheel},
    {"mark_page", ShootMarkPage},
    {"mark_menu_set", [](const QString& name) { ShootMarkMenu(CMarkMenu::SetMark, name); }},
    {"mark_menu_go_to", [](const QString& name) { ShootMarkMenu(CMarkMenu::GoToMark, name); }},
    {"list_mark_menu", ShootListMarkMenu},
    {"list_popup_menu", ShootListPopupMenu},
    {"move_menu", ShootMoveMenu},
    {"move_menu_dialog", ShootMoveMenuDialog},
    {"duplicate_deletion",
     [](const QString& name) { ShootFolderOperationQuestion(name, [] { AskDuplicateDeletion(); }); }},
    {"compaction", [](const QString& name) { ShootFolderOperationQuestion(name, [] { AskCompactionRange(); }); }},
    {"drop_import",
     [](const QString& name) {
         ShootFolderOperationQuestion(name,
                                      [] { AskDropImportType(u"仕事 (taro@example.co.jp)/受信箱/2024年度 見積書"_s); });
     }},
    {"reassembly_order", ShootReassemblyOrder},
    {"save_mail", ShootSaveMail},
    {"folder_property_new", [](const QString& name) { ShootFolderProperty(kFolderPropertyNew, name); }},
    {"folder_property_reply", [](const QString& name) { ShootFolderProperty(kFolderPropertyReply, name); }},
    {"folder_property_forward", [](const QString& name) { ShootFolderProperty(kFolderPropertyForward, name); }},
    {"receive_tour_list", ShootReceiveTourList},
    {"account_order", ShootAccountOrder},
    {"periodic_receive", ShootPeriodicReceive},
    {"reservation", ShootReservation},
    {"main_frame", ShootMainFrame},
    {"message_list_inbox",
     [](const QString& name) { ShootMessageList(name, u"受信.ctx"_s, ScreenshotInbox(), 1, false); }},
    {"message_list_sent",
     [](const QString& name) { ShootMessageList(name, u"送信.ctx"_s, ScreenshotSentFolder(), -1, true); }},
    {"message_list_by_subject",
     [](const QString& name) { ShootMessageList(name, u"受信.ctx"_s, ScreenshotInbox(), 1, false, kSortSubjectUp); }},
    {"message_list_by_mark",
     [](const QString& name) { ShootMessageList(name, u"受信.ctx"_s, ScreenshotInbox(), 1, false, kSortByMarkKey); }},
    {"message_list_sort_menu", ShootListSortMenu},
    {"tray_menu", ShootTrayMenu},
    {"message_list_by_unread_picture",
     [](const QString& name) {
         // The setting has to stay in force while the list is built, sorted and painted, so it is
         // scoped around the call.
         const ScopedSetting<int> pictures(UseTriangleImage, 1);
         ShootMessageList(name, u"受信.ctx"_s, ScreenshotInbox(), 1, false, kSortByUnreadKey);
     }},
    {"folder_tree", [](const QString& name) { ShootFolderTree(name); }},
    {"folder_tree_drag", [](const QString& name) { ShootFolderTree(name, true); }},
    {"selective_receive_bar", ShootSelectiveReceiveBar},
    {"remote_folder_warning", ShootRemoteFolderWarning},
    {"editor", ShootEditor},
    {"reading_view", ShootReadingView},
    {"message_html", ShootMessageHtml},
    {"attachment_pane_large", [](const QString& name) { ShootAttachmentPane(name, false); }},
    {"attachment_pane_small", [](const QString& name) { ShootAttachmentPane(name, true); }},
    {"app_path_dialog", ShootAppPathDialog},
    {"attachment_pane_menu", [](const QString& name) { ShootAttachmentMenu(name, false); }},
    {"composition_attachment_menu", [](const QString& name) { ShootAttachmentMenu(name, true); }},
    {"newsgroup_window", [](const QString& name) { ShootNewsgroupWindow(name, false); }},
    {"newsgroup_window_expanded", [](const QString& name) { ShootNewsgroupWindow(name, true); }},
    {"newsgroup_load", ShootNewsgroupLoad},
    {"newsgroup_options", ShootNewsgroupOptions},
    {"newsgroup_properties", ShootNewsgroupProperties},
};

// Three accounts in use, as most windows show them; each window runs with them.
class Screenshots : public ::testing::TestWithParam<ScreenshotEntry> {
protected:
    // Runs before each window, so a fixture such as FiveTreeAccounts or ScreenshotTabAccounts
    // always starts from these three slots and may overwrite them.
    void SetUp() override
    {
        const QString names[] = {u"仕事 (taro@example.co.jp)"_s, u"自宅"_s, u"Mailing lists"_s};
        for (int i = 0; i < 3; ++i) {
            TheAccountManager().Slot(i)->inUse = 1;
            TheAccountManager().Slot(i)->accountName = names[i];
        }
    }
    // Marks the slots as free again and clears their names, whatever the window's own fixture left
    // in them.
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            TheAccountManager().Slot(i)->inUse = 0;
            TheAccountManager().Slot(i)->accountName.clear();
        }
    }
};

TEST_P(Screenshots, Window)
{
    // The table's name is passed on as the picture's name, so test and PNG cannot drift apart.
    GetParam().shoot(QString::fromLatin1(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, Screenshots, ::testing::ValuesIn(kScreenshots),
                         [](const ::testing::TestParamInfo<ScreenshotEntry>& info) {
                             // gtest would number the cases by default; with this function a
                             // single window can be run by its table name.
                             return std::string(info.param.name);
                         });

}  // namespace
