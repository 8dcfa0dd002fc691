// A new message filled from a folder's settings, the sending and storing commands reaching their
// operations through the message view, and the attachment and folder-choice dialogs by keyboard.

#include "document_fixture.h"

#include "editor/document/attachment_dialog.h"
#include "editor/document/new_by_this_dialog.h"
#include "editor/view/message_view_parts_window.h"
#include "foundation/data_folder.h"
#include "foundation/disp_attach_warning_dialog.h"
#include "foundation/paths.h"
#include "mail/folder_properties.h"
#include "mail/folder_test_support.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/dialog_keyboard.h"
#include "transport/account_file.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// ---- Folder properties

// The template store and the signatures, each content naming its template.
class TemplateContents : public FolderPropertyNeighbours, public AccountTableServices {
public:
    // Each setter hands back what was installed before it. The constructor keeps those two
    // pointers and the destructor puts them back in reverse order, so the object has to outlive
    // the document calls that ask it for template text.
    TemplateContents()
    {
        previous_ = SetFolderPropertyNeighbours(this);
        previousServices_ = SetAccountTableServices(this);
    }
    ~TemplateContents() override
    {
        SetAccountTableServices(previousServices_);
        SetFolderPropertyNeighbours(previous_);
    }
    // The answer carries the requested name behind a prefix of its own, so an expected string
    // shows both which store was asked and for what: the subject template 週報 comes back as 件名:週報.
    QString FixedSubjectContent(const QString& name) override { return u"件名:"_s + name; }
    // The line end belongs to the body template. With a signature behind it the text runs body, CR
    // LF, two more CR LF, signature, which gives the three line ends in a row expected by the
    // first row below.
    QString FixedBodyContent(const QString& name) override { return u"本文:"_s + name + u"\r\n"_s; }
    QString ReadSignatureContent(const QString& title) override { return u"-- \r\n署名:"_s + title; }
    void ShowSignatureName(CTesmoDoc&, const QString& name) override { shownSignatures << name; }
    QStringList shownSignatures;

private:
    FolderPropertyNeighbours* previous_ = nullptr;
    AccountTableServices* previousServices_ = nullptr;
};

// Sets the count and fills that many slots from the front. Slots past the count are not cleared,
// so it belongs on a fresh record.
void SetList(FolderPropertyRecord::AddressList& list, const QStringList& entries)
{
    list.count = int(entries.size());
    for (int i = 0; i < list.count; ++i)
        list.entries[size_t(i)] = entries[i];
}

// Copies the used front of an address array, so one comparison checks the number of addresses,
// their order and their exact spelling, display names included.
QStringList ListOf(const QString* entries, int count)
{
    return QStringList(entries, entries + count);
}

class FolderPropertiesTest : public DocumentTest {
protected:
    // Builds a message that already holds a sender, a subject, one To and one Cc address, so a
    // test can tell a replaced field from a kept or merged one. The two signature titles differ
    // for the same purpose: the signature found in the text shows which setting was read.
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(account_.isValid());
        views_.accountFolder = account_.path() + u"/Account1/"_s;
        SelectedAccountOptions.signatureTitle = u"標準"_s;
        DefaultAccountOptions.signatureTitle = u"既定"_s;
        EnableCustomFontForEditting = 1;
        doc_ = CTesmoDoc::Create();
        ASSERT_TRUE(doc_);
        doc_->AddView(&view_);
        ParsedMessageRecord& header = doc_->HeaderSet();
        header.sender = u"山田 太郎 <taro@example.jp>"_s;
        header.subject = u"元の件名"_s;
        header.toCount = 1;
        header.to[0] = u"old@example.jp"_s;
        header.ccCount = 1;
        header.cc[0] = u"既存 <keep@example.jp>"_s;
    }
    void TearDown() override
    {
        // The view is detached while the document still exists. SetUp may then run again and
        // replace doc_ without the old document still holding view_.
        doc_->RemoveView(&view_);
        DocumentTest::TearDown();
    }

    // A folder's settings file lies beside the folder and shares its name: the folder 親/子 has its
    // settings in 親/子.ctx under the account folder.
    QString StatusPath(const QString& folder) const { return views_.accountFolder + folder + u".ctx"_s; }
    void Write(const QString& folder, const FolderPropertyRecord& record) const
    {
        const QString path = StatusPath(folder);
        // Cutting off the extension gives the folder itself. Making it also makes its parents, so
        // the settings file has a directory to go into.
        ASSERT_TRUE(QDir().mkpath(GetPathWithoutExtension(path)));
        ASSERT_TRUE(TheFolderPropertyManager().SaveProperties(path, record));
    }

    const ScopedSetting<QString> signature_{SelectedAccountOptions.signatureTitle};
    const ScopedSetting<QString> defaultSignature_{DefaultAccountOptions.signatureTitle};
    const ScopedSetting<int> customFont_{EnableCustomFontForEditting};
    // Both markers are fixed here because the rows below spell them out in their records, one of
    // them as $CUT, which has to match in spite of its capitals.
    const ScopedSetting<QString> cut_{DollarCut, u"$cut"_s};
    const ScopedSetting<QString> empty_{DollarEmpty, u"$empty"_s};
    QTemporaryDir account_;
    PropertyTreeViews views_;
    TemplateContents templates_;
    // Declared before doc_, so the document is destroyed first and the view outlives it.
    RecordingView view_{DocumentViewKind::TesmoView, true};
    std::unique_ptr<CTesmoDoc> doc_;
};

// Each row writes one record to a settings file, applies it by path and compares header, text and
// font with SetUp's message in mind. To is replaced by the folder's list even when that list is
// empty, Cc is merged, and sender, subject and font stay unless the record names them.
TEST_F(FolderPropertiesTest, FillsTheMessageFromTheFolderSettings)
{
    struct Row {
        const char* name;
        std::function<void(FolderPropertyRecord&)> set;
        QStringList to, cc;
        QString from, subject, text, face;
    };
    const QString keep = u"既存 <keep@example.jp>"_s;
    const QString taro = u"山田 太郎 <taro@example.jp>"_s;
    const QString accountSignature = u"\r\n\r\n-- \r\n署名:標準"_s;
    const QString defaultFace = doc_->Layout().font.FaceName();
    const Row rows[] = {
        {"every field, Cc merged by address",
         [](FolderPropertyRecord& r) {
             SetList(r.newLists.to, {u"佐藤 花子 <hanako@example.jp>"_s});
             // Three entries go in and one is added. The first has the address of the Cc already
             // present, apart from capitals and display name, so the existing entry stays as
             // written; the empty one is skipped; the third is appended.
             SetList(r.newLists.cc, {u"Keep <KEEP@example.jp>"_s, u""_s, u"営業部 <sales@example.co.jp>"_s});
             r.newFrom = u"Taro Yamada <taro@example.com>"_s;
             r.fixedSubject = u"週報"_s;
             r.fixedBody = u"定型A"_s;
             r.newSignature = u"会社用"_s;
             r.customFontFlag = 1;
             r.customFont.SetFaceName(u"ＭＳ 明朝"_s);
         },
         {u"佐藤 花子 <hanako@example.jp>"_s},
         {keep, u"営業部 <sales@example.co.jp>"_s},
         u"Taro Yamada <taro@example.com>"_s,
         u"件名:週報"_s,
         u"本文:定型A\r\n\r\n\r\n-- \r\n署名:会社用"_s,
         u"ＭＳ 明朝"_s},
        {"the clear marker empties Cc first",
         [](FolderPropertyRecord& r) {
             // The marker is matched without regard to case and is not added itself: the old Cc
             // address goes, and the entry after the marker becomes the whole list.
             SetList(r.newLists.cc, {u"$CUT"_s, u"team@example.jp"_s});
         },
         {},
         {u"team@example.jp"_s},
         taro,
         u"元の件名"_s,
         accountSignature,
         defaultFace},
        {"the no-signature marker leaves the body alone",
         [](FolderPropertyRecord& r) {
             r.fixedBody = u"定型B"_s;
             // The marker holds back the account's signature too, along with the blank lines that
             // would precede it, so the text ends with the template's own line end.
             r.newSignature = u"$empty"_s;
         },
         {},
         {keep},
         taro,
         u"元の件名"_s,
         u"本文:定型B\r\n"_s,
         defaultFace},
        {"no signature named takes the account's",
         [](FolderPropertyRecord& r) {
             // An empty signature name is not the same as the marker: it falls back to the
             // selected account's title, 標準. With no body template either, the text starts with
             // the two line ends before the signature.
             SetList(r.newLists.to, {u"a@example.jp"_s, u"b@example.jp"_s});
         },
         {u"a@example.jp"_s, u"b@example.jp"_s},
         {keep},
         taro,
         u"元の件名"_s,
         accountSignature,
         defaultFace},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Running TearDown and SetUp by hand gives each row a fresh document. The pair leaves the
        // fixture set up, so the framework's own final TearDown matches the last SetUp.
        FolderPropertiesTest::TearDown();
        FolderPropertiesTest::SetUp();
        FolderPropertyRecord record;
        row.set(record);
        // account_ is one temporary directory for the whole test. Each row takes its own folder,
        // 案件1 to 案件4, and so cannot pick up the settings of an earlier row.
        const QString folder = u"案件"_s + QString::number(++n);
        Write(folder, record);
        EXPECT_EQ(doc_->ApplyFolderProperties(StatusPath(folder)), 1);
        // Taken anew in each pass, since SetUp has replaced doc_ and a reference into the old
        // document would dangle.
        const ParsedMessageRecord& header = doc_->HeaderSet();
        EXPECT_EQ(ListOf(header.to, header.toCount), row.to);
        EXPECT_EQ(ListOf(header.cc, header.ccCount), row.cc);
        EXPECT_EQ(header.sender, row.from);
        EXPECT_EQ(header.subject, row.subject);
        EXPECT_EQ(TextOf(*doc_), row.text);
        EXPECT_EQ(doc_->Layout().font.FaceName(), row.face);
        // The text arrives as one pending insertion, then the header bar and window are refreshed.
        ASSERT_GE(view_.hints.size(), 2u);
        EXPECT_EQ(view_.hints.back(), UpdateHintRelayout);
        // view_ is not renewed between rows and its hints pile up, so the check counts from the
        // end. The size check above keeps this index in range.
        EXPECT_EQ(view_.hints[view_.hints.size() - 2], UpdateHintFillPending);
        EXPECT_EQ(boxes_.count(), 0);
    }
}

TEST_F(FolderPropertiesTest, CcStopsAtTwoHundredEntries)
{
    ParsedMessageRecord& header = doc_->HeaderSet();
    // Leaves exactly one slot free. The first of the two new addresses takes index kMaxAddresses -
    // 1 and the second is dropped without an error: the call still returns 1.
    header.ccCount = ParsedMessageRecord::kMaxAddresses - 1;
    for (int i = 0; i < header.ccCount; ++i)
        header.cc[i] = u"m"_s + QString::number(i) + u"@example.jp"_s;
    FolderPropertyRecord record;
    SetList(record.newLists.cc, {u"last@example.jp"_s, u"over@example.jp"_s});
    Write(u"会議"_s, record);
    EXPECT_EQ(doc_->ApplyFolderProperties(StatusPath(u"会議"_s)), 1);
    EXPECT_EQ(header.ccCount, ParsedMessageRecord::kMaxAddresses);
    EXPECT_EQ(header.cc[ParsedMessageRecord::kMaxAddresses - 1], u"last@example.jp"_s);
}

// A folder without settings, and no ancestor passing them down: the given folder is reported,
// the tree's selected folder quietly; the message stays as it was.
TEST_F(FolderPropertiesTest, AFolderWithoutSettingsChangesNothing)
{
    FolderPropertyRecord parent;
    parent.newFrom = u"親 <parent@example.jp>"_s;  // held without passing it down
    Write(u"親"_s, parent);
    // The child folder is made without a .ctx file beside it, so settings could only come from the
    // parent, whose inheritBits were not set.
    ASSERT_TRUE(QDir().mkpath(account_.path() + u"/Account1/親/子"_s));
    const QString child = StatusPath(u"親/子"_s);

    // An empty path is answered with 0 and no message box, unlike the path below, which is
    // reported once in native separators.
    EXPECT_EQ(doc_->ApplyFolderProperties(QString()), 0);
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(doc_->ApplyFolderProperties(child), 0);
    const QString expected = StringTableText(NoFolderPropertiesStringId).arg(QDir::toNativeSeparators(child));
    EXPECT_EQ(boxes_.texts(), QStringList{expected});

    // Here the folder comes from the tree's selection, not from an argument. The count stays at
    // the one box shown before, and the From passed in is not taken either: the sender remains the
    // one from SetUp.
    views_.selected = child;
    EXPECT_EQ(doc_->InitNewMessageFromFolder(u"From <given@example.jp>"_s), 0);
    EXPECT_EQ(boxes_.count(), 1);
    EXPECT_EQ(doc_->HeaderSet().sender, u"山田 太郎 <taro@example.jp>"_s);
    EXPECT_EQ(TextOf(*doc_), QString());
}

// The selected folder takes its parent's settings when the parent passes them down; the given
// From stands unless the settings name one, and the default account's signature is used.
TEST_F(FolderPropertiesTest, NewMessageTakesTheSelectedFoldersInheritedSettings)
{
    FolderPropertyRecord parent;
    // This bit is what lets the child use the record. The parent in the test before had settings
    // as well, but without the bit they did not reach the child.
    parent.inheritBits = FolderPropertyRecord::kInheritNew;
    // The record names just a Reply-To. Its empty To list still clears the old To address, while
    // its empty From leaves the caller's in place.
    SetList(parent.newLists.replyTo, {u"reply@example.jp"_s});
    Write(u"親"_s, parent);
    ASSERT_TRUE(QDir().mkpath(account_.path() + u"/Account1/親/子"_s));
    views_.selected = StatusPath(u"親/子"_s);

    EXPECT_EQ(doc_->InitNewMessageFromFolder(u"Given <given@example.jp>"_s), 1);
    const ParsedMessageRecord& header = doc_->HeaderSet();
    EXPECT_EQ(header.sender, u"Given <given@example.jp>"_s);
    EXPECT_EQ(ListOf(header.replyTo, header.replyToCount), QStringList{u"reply@example.jp"_s});
    EXPECT_EQ(header.toCount, 0);
    EXPECT_EQ(TextOf(*doc_), u"\r\n\r\n-- \r\n署名:既定"_s);
}

// ---- The sending and storing commands

// Records which operation a command reached by the first thing each asks of its neighbours, and
// stops every one of them there.
class TracingSendNeighbours : public CompositionSendNeighbours, public DocumentNeighbours {
public:
    TracingSendNeighbours()
    {
        previous_ = SetCompositionSendNeighbours(this);
        previousDocuments_ = SetDocumentNeighbours(this);
    }
    ~TracingSendNeighbours() override
    {
        SetDocumentNeighbours(previousDocuments_);
        SetCompositionSendNeighbours(previous_);
    }
    int DispatchSendPluginEvent(int, int event, CTesmoDoc&) override
    {
        // Other events pass without a trace. The answer 0 lets the command go on, as the rows with
        // a store or a reservation after the checks show.
        if (event == 1008)
            trace << u"checks"_s;
        return 0;
    }
    bool FolderUnreachable(const QString& folder) override
    {
        // Shortens the path to its last part without the extension, so one ending in /送信.ctx is
        // traced as store:送信. Returning true reports the folder as unreachable.
        trace << u"store:"_s + GetPathWithoutExtension(folder).section(u'/', -1);
        return true;
    }
    int ChooseReservation(CTesmoDoc&, int, ReservationChoice*) override
    {
        trace << u"reservation"_s;
        return platform::IDCANCEL;
    }
    void RecordOperation(int kind, int id, const QString&) override
    {
        trace << u"recorded "_s + QString::number(kind) + u" "_s + QString::number(id);
    }
    // Hands the request over and resets it, so it counts for one document. The next one gets a
    // default request unless Open fills it again.
    DocumentOpenRequest TakeOpenRequest() override { return std::exchange(request, DocumentOpenRequest{}); }
    QStringList trace;
    DocumentOpenRequest request;

private:
    CompositionSendNeighbours* previous_ = nullptr;
    DocumentNeighbours* previousDocuments_ = nullptr;
};

class DocumentCommandsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        for (int account : {kWork, kPersonal})
            TheAccountManager().Slot(account)->smtpServer = u"smtp.example.jp"_s;
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
    }
    void TearDown() override
    {
        // The view was created on *doc_, so it goes first. The earlier message view parts come
        // back once both are gone.
        view_.reset();
        doc_.reset();
        SetMessageViewParts(previousParts_);
        DocumentTest::TearDown();
    }
    void Open(std::uint32_t plainFileSource)
    {
        view_.reset();
        doc_.reset();
        // Has to be filled before Create, which is when the document takes its request. With 1 the
        // result is a plain file document, with 0 a message being written.
        neighbours_.request.plainFileSource = plainFileSource;
        doc_ = CTesmoDoc::Create();
        ASSERT_TRUE(doc_);
        ParsedMessageRecord& header = doc_->HeaderSet();
        header.toCount = 1;
        header.to[0] = u"花子 <hanako@example.jp>"_s;
        header.subject = u"打ち合わせ"_s;
        view_ = CreateMessageView(*doc_);
        ASSERT_TRUE(view_);
    }

    QTemporaryDir data_;
    // Uses data_.path(), so data_ must stay declared above it.
    const ScopedSetting<QString> accounts_{DataFolders.accountFolder, data_.path() + u'/'};
    TracingSendNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoView> view_;

private:
    MessageViewParts* previousParts_ = nullptr;
};

// Runs each command on a new message through the view's update and command handlers. Sending,
// queueing, storing a draft and the memo pad leave an operation record first; the two keep-editing
// commands and the reservation leave none. The memo pad command ends in a message box instead of
// at a folder.
TEST_F(DocumentCommandsTest, EachCommandReachesItsOperationThroughTheView)
{
    const QString recorded = u"recorded 512 "_s;
    const struct {
        int id;
        QStringList trace;
        QStringList boxes;
    } rows[] = {
        {SendNowCommandId, {recorded + u"33081"_s, u"checks"_s, u"store:送信"_s}, {}},
        {QueueForSendingCommandId, {recorded + u"33082"_s, u"checks"_s, u"store:待ち"_s}, {}},
        {QueueAndKeepEditingCommandId, {u"checks"_s, u"store:待ち"_s}, {}},
        {SaveToDraftsCommandId, {recorded + u"33083"_s, u"store:草稿"_s}, {}},
        {SaveToDraftsAndKeepEditingCommandId, {u"store:草稿"_s}, {}},
        {SaveToMemoPadCommandId, {recorded + u"33718"_s}, {StringTableText(NoMemoPadStringId)}},
        {ReserveSendingCommandId, {u"checks"_s, u"reservation"_s}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Open(0);
        // Cleared after Open, so that the comparison covers the command alone and not what opening
        // may have traced.
        neighbours_.trace.clear();
        beepCount = 0;
        const int boxesBefore = boxes_.count();
        CommandUpdate update;
        // Starting from the opposite value proves that UpdateCommand sets the flag. The plain file
        // test below starts from true for the same reason.
        update.enabled = false;
        EXPECT_TRUE(view_->UpdateCommand(row.id, update));
        EXPECT_TRUE(update.enabled);
        EXPECT_TRUE(view_->OnCommand(row.id));
        EXPECT_EQ(neighbours_.trace, row.trace);
        // boxes_ keeps the texts of earlier rows; mid cuts the list down to those this command
        // added.
        EXPECT_EQ(boxes_.texts().mid(boxesBefore), row.boxes);
        // The stand-in's unreachable folder is refused with a beep.
        EXPECT_EQ(beepCount, int(row.trace.filter(u"store:"_s).size()));
    }
}

TEST_F(DocumentCommandsTest, PlainFilesRefuseTheCommandsWithABeep)
{
    Open(1);
    ASSERT_TRUE(doc_->IsPlainFileDocument());
    for (int id : {SendNowCommandId, QueueForSendingCommandId, QueueAndKeepEditingCommandId, SaveToDraftsCommandId,
                   SaveToDraftsAndKeepEditingCommandId, SaveToMemoPadCommandId, ReserveSendingCommandId}) {
        SCOPED_TRACE(id);
        beepCount = 0;
        CommandUpdate update;
        update.enabled = true;
        EXPECT_TRUE(view_->UpdateCommand(id, update));
        EXPECT_FALSE(update.enabled);
        // A refused command still counts as handled, unlike the unknown id at the end. The refusal
        // also comes before the operation record, which is why the trace stays empty.
        EXPECT_TRUE(view_->OnCommand(id));
        EXPECT_EQ(beepCount, 1);
    }
    EXPECT_TRUE(neighbours_.trace.isEmpty());
    // An id neither the view nor the document has stays unhandled.
    CommandUpdate update;
    EXPECT_FALSE(view_->OnCommand(1));
    EXPECT_FALSE(view_->UpdateCommand(1, update));
}

// ---- The dialogs, by keyboard

// Runs DoModal while keys go to the dialog once it is shown.
template <typename Dialog, typename Keys>
int RunWithKeys(Dialog& dialog, Keys keys)
{
    // Queued before DoModal, because DoModal blocks and only its event loop can deliver the keys.
    // The callback has to end with a key that closes the dialog, or DoModal would not return.
    QTimer::singleShot(0, &dialog, [&dialog, keys] {
        ShowActive(&dialog);
        keys(dialog);
    });
    return dialog.DoModal();
}

template <typename Control>
Control* ById(QWidget* dialog, int id)
{
    // The controls carry their numeric id as object name. A missing one is recorded as a failure
    // without ending the test, and null is returned.
    auto* control = dialog->findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Each row types the same path over the previous folder. Enter takes it over, Escape leaves
// m_folder as it was, and the two reply flags select the title.
TEST(NewByThisDialog, TitleAnswersAndFolderByKeyboard)
{
    const struct {
        const char* name;
        bool reply, replyAll;
        Qt::Key answerKey;
        QString title;
        int expected;
        QString folder;
    } rows[] = {
        {"new message, Enter", false, false, Qt::Key_Return, u"このフォルダプロパティで新規メッセージ"_s,
         platform::IDOK, u"/data/work/ProjectA.ctx"_s},
        {"reply, Enter", true, false, Qt::Key_Return, u"このﾌｫﾙﾀﾞﾌﾟﾛﾊﾟﾃｨで返信"_s, platform::IDOK,
         u"/data/work/ProjectA.ctx"_s},
        {"reply to all, Escape", false, true, Qt::Key_Escape, u"このﾌｫﾙﾀﾞﾌﾟﾛﾊﾟﾃｨで全員へ返信"_s, platform::IDCANCEL,
         u"/data/前回.ctx"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CNewByThisDialog dialog;
        dialog.m_reply = row.reply;
        dialog.m_replyAll = row.replyAll;
        dialog.m_folder = u"/data/前回.ctx"_s;
        QString title;
        // The title is read while the dialog is open. Capturing by reference works because
        // RunWithKeys returns only after the dialog has closed.
        const int answer = RunWithKeys(dialog, [&](CNewByThisDialog& d) {
            title = d.windowTitle();
            auto* edit = ById<QLineEdit>(&d, CNewByThisDialog::FolderId);
            QTest::keyClick(&d, Qt::Key_F, Qt::AltModifier);
            EXPECT_TRUE(edit && edit->hasFocus());
            EXPECT_EQ(edit ? edit->maxLength() : 0, CNewByThisDialog::MaxFolderChars);
            // The result holds nothing of the old path, so Alt+F has to select the field's content
            // as well as focus it; otherwise the typed text would be added to what was there.
            QTest::keyClicks(QApplication::focusWidget(), u"/data/work/ProjectA.ctx"_s);
            QTest::keyClick(QApplication::focusWidget(), row.answerKey);
        });
        EXPECT_EQ(title, row.title);
        EXPECT_EQ(answer, row.expected);
        EXPECT_EQ(dialog.m_folder, row.folder);
    }
}

class AttachmentDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This fixture does not derive from DocumentTest, so it installs the counting beep itself
        // and TearDown puts the earlier function back.
        beepCount = 0;
        previousBeep_ = platform::SetRefusalBeep(&CountBeep);
    }
    void TearDown() override { platform::SetRefusalBeep(previousBeep_); }

    const ScopedSetting<int> warning_{DispAttachWarning, 1};
    const ScopedSetting<QString> extension_{EmlExt, u".eml"_s};

private:
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

// Doubled separators are reduced before the duplicate test; at 50 paths the rest are refused
// with one beep; only the saved message files are warned about.
TEST_F(AttachmentDialogTest, AddsEachPathOnceUpToFifty)
{
    ModalRecorder warnings;
    CAttachmentDialog dialog;
    // Four paths go in and two are listed: the second equals the first once its double slash is
    // reduced, and the empty one is skipped.
    dialog.AddPaths({u"/home/taro/見積書.pdf"_s, u"/home/taro//見積書.pdf"_s, u"/home/taro/転送.eml"_s, QString()});
    EXPECT_EQ(dialog.ListedPaths(), (QStringList{u"/home/taro/見積書.pdf"_s, u"/home/taro/転送.eml"_s}));
    EXPECT_EQ(warnings.texts(), QStringList{u"CDispAttachWarningDialog"_s});
    EXPECT_EQ(beepCount, 0);

    QStringList many;
    // Two paths are listed already, so the first 48 of these 60, numbered 0 to 47, fill the list
    // and the other 12 are refused together.
    for (int i = 0; i < 60; ++i)
        many << u"/tmp/資料"_s + QString::number(i) + u".txt"_s;
    dialog.AddPaths(many);
    EXPECT_EQ(dialog.ListedPaths().size(), kMaxAttachmentPaths);
    EXPECT_EQ(dialog.ListedPaths().last(), u"/tmp/資料47.txt"_s);
    EXPECT_EQ(beepCount, 1);
    // Add itself refuses once the list is full, without asking for files.
    int asked = 0;
    dialog.chooseFiles = [&asked](QWidget*) {
        ++asked;
        return QStringList();
    };
    ById<QPushButton>(&dialog, CAttachmentDialog::AddId)->click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(beepCount, 2);
}

// Add, Delete and the encoding by their mnemonics, Enter for OK; Escape keeps what was given.
TEST_F(AttachmentDialogTest, EditedByKeyboard)
{
    CAttachmentDialog dialog;
    dialog.m_paths = {u"/home/taro/a.txt"_s, u"/home/taro/b.txt"_s, u"/home/taro/c.txt"_s};
    // Offers one new file and one already listed, so Add takes the list from three entries to
    // four, not five.
    dialog.chooseFiles = [](QWidget*) { return QStringList{u"/home/taro/d.txt"_s, u"/home/taro/a.txt"_s}; };
    int selectedAfterDelete = -1;
    const int answer = RunWithKeys(dialog, [&selectedAfterDelete](CAttachmentDialog& d) {
        auto* list = ById<QListWidget>(&d, CAttachmentDialog::ListId);
        QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // A button's mnemonic clicks it once its pressed look has shown.
        QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->count() == 4; }));
        QTest::keyClick(&d, Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(list->hasFocus());
        // Starts from a known row, so that one Down reaches the second entry. After the deletion
        // the current row is still 1, which is now c.txt.
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Down);  // b.txt
        QTest::keyClick(&d, Qt::Key_D, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->count() == 3; }));
        selectedAfterDelete = list->currentRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(dialog.m_paths, (QStringList{u"/home/taro/a.txt"_s, u"/home/taro/c.txt"_s, u"/home/taro/d.txt"_s}));
    EXPECT_EQ(selectedAfterDelete, 1);
    EXPECT_EQ(dialog.m_encoding, 1);

    // The accepted paths are the starting point for a second run of the same dialog object. Its
    // list grows to four entries, but Escape leaves m_paths at the three it had.
    const QStringList before = dialog.m_paths;
    dialog.chooseFiles = [](QWidget*) { return QStringList{u"/home/taro/e.txt"_s}; };
    const int cancelled = RunWithKeys(dialog, [](CAttachmentDialog& d) {
        auto* list = ById<QListWidget>(&d, CAttachmentDialog::ListId);
        QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->count() == 4; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(cancelled, platform::IDCANCEL);
    EXPECT_EQ(dialog.m_paths, before);
}

// A saved message file added through the dialog shows the warning; clearing its check box turns
// the warning off, and the file is attached either way.
TEST_F(AttachmentDialogTest, WarningCheckBoxIsWrittenBack)
{
    CAttachmentDialog dialog;
    bool warned = false;
    // AddPaths opens the warning and blocks until it closes, so the handler is queued beforehand
    // and finds the dialog as the active modal window. The flag warned shows outside that the
    // handler really met it.
    QTimer::singleShot(0, [&warned] {
        auto* warning = dynamic_cast<CDispAttachWarningDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(warning, nullptr);
        warned = true;
        ShowActive(warning);
        auto* box = ById<QCheckBox>(warning, CDispAttachWarningDialog::ShowAgainId);
        ASSERT_TRUE(box && box->isChecked());
        QTest::keyClick(warning, Qt::Key_V, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([box] { return !box->isChecked(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // The extension is in capitals and still counts as that of a saved message file, so the
    // comparison with EmlExt ignores case.
    dialog.AddPaths({u"/home/taro/転送メール.EML"_s});
    EXPECT_TRUE(warned);
    EXPECT_EQ(DispAttachWarning, 0);
    EXPECT_EQ(dialog.ListedPaths(), QStringList{u"/home/taro/転送メール.EML"_s});
    // Switched off, the next one is attached without a word.
    ModalRecorder none;
    dialog.AddPaths({u"/home/taro/次.eml"_s});
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(dialog.ListedPaths().size(), 2);
}

}  // namespace
