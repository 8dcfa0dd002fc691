// The header bar in a real composition view: fields written into the document at once (typed,
// committed by an input method, pasted with line breaks), Enter and Esc per layout, the layout
// commands, the text hints 144-152, dropped attachments, signature switching, the pickers that
// say why they do not open, the refusals while sending and the subject prompt.

#include "editor/compose/header_bar_window.h"
#include "editor/compose/ed_tb_ctrl_window.h"
#include "editor/compose/subject_prompt_dialog.h"
#include "editor/template/exheader_dialog.h"
#include "editor/template/template_store.h"
#include "editor/view/message_view_parts_window.h"

#include "document_fixture.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_file.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QFile>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Overrides the one factory the tests need, so the view under test gets the real header bar;
// whatever else MessageViewChildren supplies stays as the base class has it.
class BarChildren : public MessageViewChildren {
public:
    std::unique_ptr<ViewHeaderBar> CreateHeaderBar(ViewDocument& document, QWidget* parent) override
    {
        return CreateHeaderBarForView(document, parent);
    }
};

// Installs the view's parts and children for the length of a test. Opening the document is left to
// Open, because some tests must first store signatures or choose a default title that the bar
// reads while it is built.
class HeaderBarTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        // Points the template folder into the temporary directory, so signature texts and index
        // files written by a test land there. Paths are joined by plain concatenation, hence the
        // closing slash.
        DataFolders.templateFolder = root_.path() + u"/Template/"_s;
        QDir().mkpath(DataFolders.templateFolder);
        // Each setter hands back what was installed before, which TearDown needs. Both must run
        // before Open, since the view asks for its header bar while it is created.
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        previousChildren_ = SetMessageViewChildren(&children_);
    }
    void TearDown() override
    {
        // The view goes before the document it was created on, and both go while the parts and
        // children that served them are still installed. After this line bar_ no longer points to
        // a living bar.
        view_.reset();
        doc_.reset();
        SetMessageViewChildren(previousChildren_);
        SetMessageViewParts(previousParts_);
        // Undoes the titles and counts that tests put into the shared template manager, which
        // would otherwise turn up in the signature list of the next test.
        TheTemplateManager() = saved_;
        DocumentTest::TearDown();
    }

    // Creates a composition document and a shown, active view on it, then fetches the bar.
    // Everything that uses bar_, Edit or view_ has to come after this call. An ASSERT in here
    // leaves only this helper, so the calling test would still run on.
    void Open(int account = kPersonal)
    {
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(doc_);
        // The account is set before the view exists, so the bar is built for it from the start:
        // opened with kNews, for example, it already carries the news captions.
        doc_->SetEditAccountIndex(account);
        view_ = CreateMessageView(*doc_);
        ASSERT_TRUE(view_);
        view_->resize(640, 400);
        view_->show();
        // Qt reports a focus widget only for an active window, so without the activation and the
        // event round after it Focused() would return null and the Enter, Tab and Esc checks could
        // not work.
        QApplication::setActiveWindow(view_.get());
        QCoreApplication::processEvents();
        bar_ = HeaderBarOf(*doc_);
        ASSERT_TRUE(bar_);
    }
    // Takes the field ids such as kHeaderToField, not the ids of buttons and lists, which are
    // fetched through Control.
    QLineEdit* Edit(int id) const { return bar_->Edit(id); }
    QWidget* Focused() const { return QApplication::focusWidget(); }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> layout_{HeaderBarType, 0};
    const ScopedSetting<int> flat_{FlatHeaderBar, 1};
    const ScopedSetting<int> encoding_{EncodeType, 0};
    const ScopedSetting<AccountOptions> options_{DefaultAccountOptions};
    // Copied by value when the fixture is constructed, which is before SetUp and the test body can
    // change the shared manager.
    CTemplateManeger saved_ = TheTemplateManager();
    QTemporaryDir root_;
    FakeNeighbours neighbours_;
    // Handed out by address in SetUp, so it has to live until TearDown has put the previous
    // children back.
    BarChildren children_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoView> view_;
    // Borrowed from the open view, not owned: null until Open has run and not to be used once
    // view_ is reset.
    CHeaderBar* bar_ = nullptr;

private:
    MessageViewParts* previousParts_ = nullptr;
    MessageViewChildren* previousChildren_ = nullptr;
};

// One key press per character, Japanese as the text of an unnamed key, as an input method hands
// it over.
void TypeInto(QWidget* widget, const QString& text)
{
    // A line edit inserts the text an event carries, so the key code may stay unknown. The text is
    // sent one UTF-16 unit at a time; a character outside the basic plane would arrive as two
    // halves, and the strings used here have none.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList ToList(const CTesmoDoc& doc)
{
    // The addresses sit in a fixed array of which only the first toCount entries are in use, so
    // the list is built from that range and not from the whole array.
    const ParsedMessageRecord& header = doc.HeaderSet();
    return QStringList(header.to, header.to + header.toCount);
}

TEST_F(HeaderBarTest, TypedAndCommittedTextReachesTheDocumentAtOnce)
{
    Open();
    Edit(kHeaderToField)->setFocus();
    // A blank separates entries just as a comma does, so the name and the bracketed address behind
    // it become two entries: this text gives three, not two.
    TypeInto(Edit(kHeaderToField), u"taro@example.jp, 花子 <hanako@example.jp>"_s);
    EXPECT_EQ(ToList(*doc_), (QStringList{u"taro@example.jp"_s, u"花子"_s, u"<hanako@example.jp>"_s}));
    EXPECT_TRUE(doc_->IsModified());

    // The subject as an input method commits it.
    Edit(kHeaderSubjectField)->setFocus();
    // The commit string arrives as a single event without key presses, a different way into the
    // field from TypeInto. sendEvent returns after the field has handled it, so the document can
    // be checked on the next line.
    QInputMethodEvent commit;
    commit.setCommitString(u"テスト送信 日本語の件名"_s);
    QApplication::sendEvent(Edit(kHeaderSubjectField), &commit);
    EXPECT_EQ(doc_->HeaderSet().subject, u"テスト送信 日本語の件名"_s);

    // Rewritten from the document on the re-layout hint.
    doc_->HeaderSet().subject = u"別の件名"_s;
    doc_->UpdateAllViews(UpdateHintRelayout);
    EXPECT_EQ(Edit(kHeaderSubjectField)->text(), u"別の件名"_s);
}

TEST_F(HeaderBarTest, PastedLineBreaksNeverStartAHeaderLineOfTheirOwn)
{
    Open();
    // A pasted To that would smuggle a Bcc line, and a subject with the same.
    Edit(kHeaderToField)->setFocus();
    // insert puts the text in at the cursor as a paste does, without going through the clipboard.
    // The checks below rule out a line end inside an entry and an entry equal to the whole Bcc
    // line; how the rest of the text is split is left open.
    Edit(kHeaderToField)->insert(u"taro@example.jp\r\nBcc: spy@example.net"_s);
    Edit(kHeaderSubjectField)->insert(u"件名\r\nBcc: spy@example.net"_s);
    for (const QString& entry : ToList(*doc_)) {
        EXPECT_FALSE(entry.contains(u'\r') || entry.contains(u'\n')) << entry.toStdString();
        EXPECT_NE(entry, u"Bcc: spy@example.net"_s);
    }
    // The subject is one string and not a list, so it is checked for both line-end characters
    // separately; a lone CR would be as wrong as a lone LF.
    EXPECT_FALSE(doc_->HeaderSet().subject.contains(u'\n'));
    EXPECT_FALSE(doc_->HeaderSet().subject.contains(u'\r'));
}

TEST_F(HeaderBarTest, AddressesPastTheLimitBeepAndTheFieldShowsWhatIsKept)
{
    Open();
    QStringList addresses;
    // Gives user0 to user200, one more than the 200 addresses the document keeps.
    for (int i = 0; i < 201; ++i)
        addresses.append(u"user"_s + QString::number(i) + u"@example.jp"_s);
    // setText changes the field in one go, so the limit is met once and one beep is expected; the
    // rewrite of the field afterwards must not add a second. user200 is dropped from the document
    // and from the field, leaving user0 to user199 in both.
    Edit(kHeaderToField)->setText(addresses.join(u", "_s));
    EXPECT_EQ(doc_->HeaderSet().toCount, 200);
    EXPECT_EQ(beepCount, 1);
    EXPECT_EQ(Edit(kHeaderToField)->text(), addresses.mid(0, 200).join(u", "_s));
}

TEST_F(HeaderBarTest, EnterMovesOnByTheLayoutAndEscapeWithoutATreeStays)
{
    // One press of Enter: with the given layout, the focus starts in the field from and must end
    // in the field to.
    struct Case {
        int layout;
        int from;
        int to;
    };
    // Enter follows the rows of the layout. Layout 3 has the full chain To, Cc, Bcc, subject and
    // so takes three entries, while layouts 0, 6 and 7 lead from To straight to the subject.
    const Case cases[] = {
        {0, kHeaderToField, kHeaderSubjectField}, {1, kHeaderToField, kHeaderCcField},
        {2, kHeaderToField, kHeaderBccField},     {3, kHeaderToField, kHeaderCcField},
        {3, kHeaderCcField, kHeaderBccField},     {3, kHeaderBccField, kHeaderSubjectField},
        {4, kHeaderCcField, kHeaderBccField},     {5, kHeaderToField, kHeaderCcField},
        {5, kHeaderCcField, kHeaderSubjectField}, {6, kHeaderToField, kHeaderSubjectField},
        {7, kHeaderToField, kHeaderSubjectField},
    };
    Open();
    for (const Case& c : cases) {
        // The layout is switched before the focus is set, because a field in a hidden row cannot
        // take the focus.
        bar_->SetLayout(c.layout);
        Edit(c.from)->setFocus();
        QTest::keyClick(Edit(c.from), Qt::Key_Return);
        EXPECT_EQ(Focused(), Edit(c.to)) << "layout " << c.layout << " from " << c.from;
    }
    // From the subject, Enter goes into the text.
    Edit(kHeaderSubjectField)->setFocus();
    // The loop ended with layout 7, so that is the layout in which Enter leaves the subject for
    // the editor.
    QTest::keyClick(Edit(kHeaderSubjectField), Qt::Key_Return);
    EXPECT_EQ(Focused(), view_->Editor()->Widget());

    // With flat buttons Tab from the subject goes into the text too; Down from To to the subject.
    bar_->SetLayout(0);
    Edit(kHeaderToField)->setFocus();
    // In layout 0 the Cc and Bcc rows are hidden, so the next field below To is the subject.
    QTest::keyClick(Edit(kHeaderToField), Qt::Key_Down);
    EXPECT_EQ(Focused(), Edit(kHeaderSubjectField));
    // The fixture sets FlatHeaderBar to 1, the condition for Tab to jump over the buttons into the
    // text.
    QTest::keyClick(Edit(kHeaderSubjectField), Qt::Key_Tab);
    EXPECT_EQ(Focused(), view_->Editor()->Widget());

    // Esc with no tree pane leaves the focus where it is.
    Edit(kHeaderToField)->setFocus();
    QTest::keyClick(Edit(kHeaderToField), Qt::Key_Escape);
    EXPECT_EQ(Focused(), Edit(kHeaderToField));
}

TEST_F(HeaderBarTest, EnterFirstAcceptsASelectedCompletion)
{
    Open();
    Edit(kHeaderToField)->setFocus();
    Edit(kHeaderToField)->setText(u"taro@example.jp"_s);
    // Stands for what a completion leaves behind: the address has 15 characters, and selecting 13
    // from position 2 marks everything after "ta" with the cursor at 15.
    Edit(kHeaderToField)->setSelection(2, 13);
    // The first Enter only drops the selection and leaves the cursor behind the last character;
    // the second one, with nothing selected, moves on to the subject.
    QTest::keyClick(Edit(kHeaderToField), Qt::Key_Return);
    EXPECT_EQ(Focused(), Edit(kHeaderToField));
    EXPECT_FALSE(Edit(kHeaderToField)->hasSelectedText());
    EXPECT_EQ(Edit(kHeaderToField)->cursorPosition(), 15);
    QTest::keyClick(Edit(kHeaderToField), Qt::Key_Return);
    EXPECT_EQ(Focused(), Edit(kHeaderSubjectField));
}

TEST_F(HeaderBarTest, LayoutCommandsChangeTheRowsTheHeightAndTheStoredDefault)
{
    Open();
    // The distance between the tops of two neighbouring rows, taken from the template so that the
    // expected heights do not depend on font or screen. The offsets below are multiples of it.
    const int pitch
        = bar_->TemplatePixels().value(kHeaderSubjectField).top() - bar_->TemplatePixels().value(kHeaderToField).top();
    ASSERT_GT(pitch, 0);
    EXPECT_TRUE(view_->OnCommand(34347));
    EXPECT_EQ(bar_->Layout(), 3);
    EXPECT_TRUE(Edit(kHeaderCcField)->isVisible());
    EXPECT_TRUE(Edit(kHeaderBccField)->isVisible());
    // The offset counts from layout 0, whose own offset is 0. Showing both Cc and Bcc adds two
    // rows, and the bar grows by the same amount over its ClientHeight.
    EXPECT_EQ(bar_->GetViewOffsetForLayout(), 2 * pitch);
    EXPECT_EQ(bar_->height(), bar_->ClientHeight() + 2 * pitch);
    // The first command changes this bar only: the stored default is still the 0 the fixture set.
    EXPECT_EQ(HeaderBarType, 0);
    // An always item stores the default as well.
    EXPECT_TRUE(view_->OnCommand(34359));
    EXPECT_EQ(bar_->Layout(), 7);
    EXPECT_EQ(HeaderBarType, 7);
    // Layout 7 takes one row less than layout 0, so the offset turns negative and the body moves
    // up by one pitch.
    EXPECT_EQ(bar_->GetViewOffsetForLayout(), -pitch);
    EXPECT_FALSE(Edit(kHeaderCcField)->isVisible());
    // Output values of UpdateCommand, started as false so that the expected true can only come
    // from the call.
    bool enabled = false;
    bool checked = false;
    EXPECT_TRUE(bar_->UpdateCommand(34358, enabled, checked));
    EXPECT_TRUE(enabled && checked);
    // checked still holds true from the call before, so finding it false shows that this call
    // wrote it.
    EXPECT_TRUE(bar_->UpdateCommand(34344, enabled, checked));
    EXPECT_FALSE(checked);
}

TEST_F(HeaderBarTest, NewsDocumentsKeepTheFirstLayoutAndTheirOwnCaptions)
{
    Open(kNews);
    // The command counts as handled, yet the layout stays at 0 for a news account.
    EXPECT_TRUE(view_->OnCommand(34347));
    EXPECT_EQ(bar_->Layout(), 0);
    EXPECT_EQ(bar_->GetViewOffsetForLayout(), 0);
    // Started as true, the opposite of what is expected, so the false below must have been written
    // by UpdateCommand.
    bool enabled = true;
    bool checked = false;
    EXPECT_TRUE(bar_->UpdateCommand(34347, enabled, checked));
    EXPECT_FALSE(enabled);
    // The same two buttons serve mail and news; only their captions differ. The ampersand marks
    // the access key and is part of the text that is compared.
    EXPECT_EQ(qobject_cast<QPushButton*>(bar_->Control(HeaderCcButtonId))->text(), u"&News!"_s);
    EXPECT_EQ(qobject_cast<QPushButton*>(bar_->Control(HeaderBccButtonId))->text(), u"&Follow..."_s);
    EXPECT_EQ(bar_->FlatButton(FlatCcButtonId)->Button()->text(), u"News"_s);
    // The Cc picker is not offered for news.
    EXPECT_TRUE(view_->OnCommand(HeaderCcPickerCommand));
    // value(0) yields an empty string when no box was recorded, so the check fails cleanly where
    // an index access would run past the list.
    EXPECT_EQ(boxes_.texts().value(0), StringTableText(UnsupportedButtonStringId));
}

TEST_F(HeaderBarTest, TextHintsReachTheFieldsAndTheBody)
{
    Open();
    QString to = u"taro@example.jp"_s;
    // The hint's parameter is a plain number, so the text travels as the address of a QString. The
    // string must outlive the call, which is why each one is a named local and not a temporary.
    doc_->UpdateAllViews(UpdateHintAppendTo, reinterpret_cast<quintptr>(&to));
    QString more = u"hanako@example.jp"_s;
    doc_->UpdateAllViews(UpdateHintAppendTo, reinterpret_cast<quintptr>(&more));
    // A second address is joined on with a comma and a blank and counts as a new entry, while the
    // subject pieces further down are joined with nothing between them.
    EXPECT_EQ(Edit(kHeaderToField)->text(), u"taro@example.jp, hanako@example.jp"_s);
    EXPECT_EQ(ToList(*doc_).size(), 2);
    QString subject = u"会議"_s;
    doc_->UpdateAllViews(UpdateHintAppendSubject, reinterpret_cast<quintptr>(&subject));
    QString tail = u"の件"_s;
    doc_->UpdateAllViews(UpdateHintAppendSubject, reinterpret_cast<quintptr>(&tail));
    EXPECT_EQ(doc_->HeaderSet().subject, u"会議の件"_s);
    QString cc = u"cc@example.jp"_s;
    doc_->UpdateAllViews(UpdateHintAppendCc, reinterpret_cast<quintptr>(&cc));
    QString bcc = u"bcc@example.jp"_s;
    doc_->UpdateAllViews(UpdateHintAppendBcc, reinterpret_cast<quintptr>(&bcc));
    EXPECT_EQ(doc_->HeaderSet().ccCount, 1);
    EXPECT_EQ(doc_->HeaderSet().bcc[0], u"bcc@example.jp"_s);
    // Layout 0 hides both rows: the buttons are marked.
    EXPECT_TRUE(bar_->FlatButton(FlatCcButtonId)->IsMarked());
    EXPECT_TRUE(bar_->FlatButton(FlatBccButtonId)->IsMarked());
    // The two hints without a parameter: one copies the subject to the clipboard, the other
    // empties it. The copy has to come first, or there would be nothing left to copy.
    doc_->UpdateAllViews(UpdateHintCopySubject);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"会議の件"_s);
    doc_->UpdateAllViews(UpdateHintClearSubject);
    EXPECT_EQ(doc_->HeaderSet().subject, QString());

    // 147 inserts before the signature block and its blank line.
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"署名"_s, u"--\r\n山田\r\n"_s));
    // WriteSignatureContent is given only a title and its text, so the list of known titles in the
    // shared manager is filled in by hand.
    TheTemplateManager().signatures.count = 1;
    TheTemplateManager().signatures.titles[0] = u"署名"_s;
    bar_->SetSignatureTitle(u"署名"_s);
    SetText(*doc_, u"本文\r\n\r\n--\r\n山田\r\n"_s);
    // SetText is handed only the document, so the editor is bound to its state again before the
    // bar works on the body.
    view_->Editor()->BindDocumentState(true);
    // The block "--", line end, 山田, line end is 8 units long. With true the two line ends in front
    // of it count as well, 4 units more, which makes 12.
    EXPECT_EQ(bar_->GetSignatureBlockLength(true), 12);
    EXPECT_EQ(bar_->GetSignatureBlockLength(false), 8);
    // Unlike the address hints, this one takes a pointer to UTF-16 text. The pointer belongs to
    // added, which therefore has to stay alive and unchanged during the call.
    const QString added = u"追記\r\n"_s;
    doc_->UpdateAllViews(UpdateHintInsertBeforeSignature, reinterpret_cast<quintptr>(added.utf16()));
    // The body is 14 units long and the block takes 12, so the text goes in at position 2, right
    // behind 本文; the old line ends follow what was inserted.
    EXPECT_EQ(TextOf(*doc_), u"本文追記\r\n\r\n\r\n--\r\n山田\r\n"_s);
}

TEST_F(HeaderBarTest, SwitchingTheSignatureReplacesTheOldOneAtTheEnd)
{
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"仕事"_s, u"--\r\n開発部 山田\r\n"_s));
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"Private"_s, u"-- \r\nTaro\r\n"_s));
    TheTemplateManager().signatures.count = 2;
    TheTemplateManager().signatures.titles[0] = u"仕事"_s;
    TheTemplateManager().signatures.titles[1] = u"Private"_s;
    // The texts, the titles and this default all have to be in place before Open, since the bar
    // fills its list and makes its first choice while it is built.
    DefaultAccountOptions.signatureTitle = u"仕事"_s;
    Open();
    auto* list = qobject_cast<QComboBox*>(bar_->Control(HeaderSignatureListId));
    // Sorted, the empty entry first, the default chosen.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QString());
    EXPECT_EQ(list->currentText(), u"仕事"_s);
    SetText(*doc_, u"本文\r\n--\r\n開発部 山田\r\n"_s);
    view_->Editor()->BindDocumentState(true);

    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand. An empty title finds the empty entry at index 0.
    auto choose = [list](const QString& title) {
        const int index = list->findText(title);
        list->setCurrentIndex(index);
        emit list->activated(index);
    };
    choose(u"Private"_s);
    // Only the block at the end is exchanged; the line of text before it stays untouched.
    EXPECT_EQ(TextOf(*doc_), u"本文\r\n-- \r\nTaro\r\n"_s);
    EXPECT_EQ(bar_->CurrentSignatureTitle(), u"Private"_s);
    // The empty entry removes it only while the body still ends with it.
    SetText(*doc_, u"本文\r\n-- \r\nTaro\r\n追伸\r\n"_s);
    view_->Editor()->BindDocumentState(true);
    // A line now follows the signature, so the body no longer ends with it and must come through
    // unchanged.
    choose(QString());
    EXPECT_EQ(TextOf(*doc_), u"本文\r\n-- \r\nTaro\r\n追伸\r\n"_s);
}

TEST_F(HeaderBarTest, DroppedFilesStopAtFiftyWithABeepAndMarkTheButton)
{
    Open();
    QStringList paths;
    for (int i = 0; i < 48; ++i)
        paths.append(u"/tmp/添付"_s + QString::number(i) + u".txt"_s);
    // The test creates none of these files; the bar takes the paths as they are given. 48 entries
    // stay under the limit of 50, so there is no beep yet.
    bar_->AddAttachments(paths);
    EXPECT_EQ(beepCount, 0);
    EXPECT_EQ(doc_->HeaderSet().attachmentCount, 48);
    // Attachments show in three places: an asterisk in front of the button's caption, the encoding
    // label and the mark on the flat button.
    EXPECT_EQ(qobject_cast<QPushButton*>(bar_->Control(HeaderAttachButtonId))->text(), u"*添付(&A)"_s);
    EXPECT_EQ(qobject_cast<QLabel*>(bar_->Control(HeaderEncodingLabelId))->text(), u"[Base64]"_s);
    EXPECT_TRUE(bar_->FlatButton(FlatAttachButtonId)->IsMarked());
    // This time the drop comes through the view. With 48 entries in place, a.pdf and b.pdf take
    // slots 48 and 49, c.pdf is left out, and the whole drop gives one beep.
    view_->AddAttachments({u"/tmp/a.pdf"_s, u"/tmp/b.pdf"_s, u"/tmp/c.pdf"_s});
    EXPECT_EQ(doc_->HeaderSet().attachmentCount, 50);
    EXPECT_EQ(beepCount, 1);
    EXPECT_EQ(doc_->HeaderSet().attachmentPaths[49], u"/tmp/b.pdf"_s);
}

TEST_F(HeaderBarTest, PickersAndTheUnbuiltDialogsSayWhyNothingOpens)
{
    Open();
    // The flat To button is disabled, yet the command behind it can still be sent and must then be
    // answered with a message.
    EXPECT_FALSE(bar_->FlatButton(FlatToButtonId)->Button()->isEnabled());
    for (const int command : {HeaderToPickerCommand, HeaderSubjectCommand}) {
        // Counted afresh for each command, so each one has to show exactly one box of its own.
        const int before = boxes_.count();
        EXPECT_TRUE(view_->OnCommand(command));
        EXPECT_EQ(boxes_.count(), before + 1) << command;
        EXPECT_EQ(boxes_.texts().last(), StringTableText(UnsupportedButtonStringId)) << command;
    }
}

// Runs the registration dialog the bar opens for real and lets fill act on it before OK.
class RunDialogs {
public:
    // Replaces the modal hook with one that notes every request, gives message boxes their default
    // answer and runs dialogs for real. The hook keeps a pointer to this object, so the object
    // must stay where it is until its destructor has put the previous hook back.
    explicit RunDialogs(std::function<void(QDialog&)> fill)
        : previous_(platform::SetModalHook([this](const platform::ModalRequest& request) {
              asked << request.text;
              if (request.kind != platform::ModalRequest::Kind::Dialog)
                  return platform::DefaultAnswer(request.flags);
              // Queued before run is called, because run does not return until the dialog closes.
              // The timer fires inside the dialog's own event loop, when the dialog is already the
              // active modal widget.
              QTimer::singleShot(0, [this] {
                  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                  ASSERT_TRUE(dialog);
                  fill_(*dialog);
                  // Controls carry their numeric id as object name. Clicking OK ends the dialog's
                  // loop and lets run return.
                  dialog->findChild<QPushButton*>(QString::number(platform::IDOK))->click();
              });
              return request.run();
          })),
          fill_(std::move(fill))
    {}
    // Two of these may be alive in one test. They are destroyed in reverse order, so the later one
    // brings back the earlier one's hook and that one the original.
    ~RunDialogs() { platform::SetModalHook(previous_); }
    // The text of each request in order; for a dialog this is its class name, so a test can also
    // tell that no message box came up in between.
    QStringList asked;

private:
    platform::ModalHook previous_;
    std::function<void(QDialog&)> fill_;
};

// Adds one entry by way of the dialog's own fields and its Add button. It expects a dialog that
// has all three controls and leaves closing to RunDialogs.
void Register(QDialog& dialog, const QString& title, const QString& content)
{
    dialog.findChild<QLineEdit*>(QString::number(kTemplateTitleEditId))->setText(title);
    dialog.findChild<QPlainTextEdit*>(QString::number(kTemplateContentEditId))->setPlainText(content);
    dialog.findChild<QPushButton*>(QString::number(kTemplateAddButtonId))->click();
}

// Button 554: a header registered in the dialog is saved in the store's index, listed in the bar,
// chosen, and is what the send takes; the dialog's account and From become the document's.
TEST_F(HeaderBarTest, TheExtraHeaderDialogRegistersChoosesAndSetsTheSender)
{
    // Starts with the work account, so that the switch to the personal one in the dialog can be
    // seen in the document afterwards.
    Open(kWork);
    const RunDialogs run([](QDialog& dialog) {
        Register(dialog, u"新製品"_s, u"X-Project: 新製品"_s);
        auto* account = dialog.findChild<QComboBox*>(QString::number(CExheaderDialog::AccountComboId));
        account->setCurrentIndex(account->findText(u"個人"_s));
        // Changing the index in code does not send the signal that a user's choice sends, so the
        // handler is called directly. The cast relies on this command opening a CExheaderDialog.
        static_cast<CExheaderDialog&>(dialog).OnAccountChanged();
    });
    EXPECT_TRUE(view_->OnCommand(HeaderExtraCommand));
    EXPECT_EQ(run.asked, QStringList{u"CExheaderDialog"_s});
    CTemplateManeger& store = TheTemplateManager();
    ASSERT_EQ(store.extraHeaders.count, 1);
    EXPECT_EQ(store.extraHeaders.titles[0], u"新製品"_s);
    EXPECT_TRUE(QFile::exists(DataFolders.templateFolder + u"exheader.inx"_s));
    EXPECT_EQ(bar_->SelectedExtraHeaderTitle(), u"新製品"_s);
    // The line end was not typed; it is added so that the text can go into a message as a complete
    // header line.
    EXPECT_EQ(bar_->GetSelectedExtraHeaderText(), u"X-Project: 新製品\r\n"_s);
    EXPECT_EQ(doc_->GetEditAccountIndex(), kPersonal);
    EXPECT_EQ(doc_->GetEditFromAddress(), u"山田 太郎 <taro1@example.jp>"_s);

    // A header line hidden behind a line end is refused in the dialog and never reaches the store.
    const RunDialogs hostile([](QDialog& dialog) { Register(dialog, u"悪意"_s, u"X-A: 1\r\nBcc: spy@example.net"_s); });
    // The newer hook answers alone and does not pass requests on, so this dialog is recorded in
    // hostile and not in run.
    EXPECT_TRUE(view_->OnCommand(HeaderExtraCommand));
    ASSERT_EQ(store.extraHeaders.count, 1);
    EXPECT_FALSE(QFile::exists(DataFolders.templateFolder + u"悪意.exh"_s));
}

// Button 552: a signature registered and chosen in the dialog is listed and applied to the body.
TEST_F(HeaderBarTest, TheSignatureDialogRegistersAndAppliesItsChoice)
{
    Open();
    SetText(*doc_, u"本文です。\r\n"_s);
    // The content is typed with a bare LF, while the body must receive it with CR and LF, as the
    // last check of the test shows.
    const RunDialogs run([](QDialog& dialog) { Register(dialog, u"仕事"_s, u"-- \n山田 太郎"_s); });
    EXPECT_TRUE(view_->OnCommand(HeaderSignatureCommand));
    EXPECT_EQ(run.asked, QStringList{u"CSignDialog"_s});
    CTemplateManeger& store = TheTemplateManager();
    ASSERT_EQ(store.signatures.count, 1);
    EXPECT_TRUE(QFile::exists(DataFolders.templateFolder + u"sign.inx"_s));
    auto* list = qobject_cast<QComboBox*>(bar_->Control(HeaderSignatureListId));
    // Nothing picks the entry explicitly: registering it and pressing OK is enough to have it
    // chosen in the bar.
    EXPECT_EQ(list->currentText(), u"仕事"_s);
    EXPECT_EQ(bar_->CurrentSignatureTitle(), u"仕事"_s);
    // Only the end of the body is compared, so the check does not depend on what separates the
    // signature from the text before it.
    EXPECT_TRUE(TextOf(*doc_).endsWith(u"-- \r\n山田 太郎"_s)) << TextOf(*doc_).toStdString();
}

TEST_F(HeaderBarTest, WhileSendingTheButtonsBeepInsteadOfOpening)
{
    Open();
    // The bar is marked as sending and the document's job flag is set as well, so both agree on
    // the state when the commands arrive.
    bar_->MarkSending();
    doc_->sendJobRunning = true;
    for (const int command : {HeaderToPickerCommand, HeaderAttachCommand, HeaderSignatureCommand, HeaderExtraCommand,
                              HeaderLayoutMenuCommand})
        EXPECT_TRUE(view_->OnCommand(command));
    // One beep for each of the five commands and no box at all: they count as handled, but nothing
    // opens.
    EXPECT_EQ(beepCount, 5);
    EXPECT_EQ(boxes_.count(), 0);
    // Cleared so that TearDown does not destroy the view and the document with a job still marked
    // as running.
    doc_->sendJobRunning = false;
}

TEST_F(HeaderBarTest, TheSubjectPromptTurnsLineBreaksIntoBlanksAndKeepsTheField)
{
    Open();
    // Has to be queued before PromptSubjectFor, which returns only when the prompt is closed. The
    // lambda then acts as the user from within the prompt's event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CSubjectPromptDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* edit = dialog->findChild<QLineEdit*>(u"540"_s);
        ASSERT_TRUE(edit);
        // The prompt must open with the cursor already in its field, so that the user can type at
        // once.
        EXPECT_EQ(dialog->focusWidget(), edit);
        edit->insert(u"急ぎ\nBcc: x@example.net"_s);
        // Return accepts the prompt, which is why the call below is expected to give IDOK.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The prompt runs for real here: the recorder would answer it without a window.
    const platform::ModalHook recorder
        = platform::SetModalHook([](const platform::ModalRequest& request) { return request.run ? request.run() : 0; });
    QString subject;
    EXPECT_EQ(PromptSubjectFor(*doc_, &subject), platform::IDOK);
    // Puts the recorder back before the remaining checks, so that later dialogs are answered
    // without a window again.
    platform::SetModalHook(recorder);
    EXPECT_FALSE(subject.contains(u'\n'));
    EXPECT_TRUE(subject.startsWith(u"急ぎ"_s));
    // The returned subject, the field in the bar and the document must all hold the same cleaned
    // text.
    EXPECT_EQ(Edit(kHeaderSubjectField)->text(), subject);
    EXPECT_EQ(doc_->HeaderSet().subject, subject);
}

}  // namespace
