/*
 * Checks a document from its creation to the hints it sends its views: start values and the open
 * request, row tables, edit lock, title, text changes, fonts and signatures. A FakeNeighbours
 * object has to exist before Create, which takes the open request and the settings from it. Views
 * added to the document record the hints they get; those built with a true second argument are
 * used where hints are to change the text. Settings, beepCount and failAllocations are shared by
 * the tests, so each test puts back or resets what it relies on.
 */
#include "document_fixture.h"

#include "foundation/frame_settings.h"
#include "support/scoped_install.h"

#include <cstdlib>

namespace {}  // namespace

TEST_F(DocumentTest, NewDocumentIsEmptyWithItsTablesAndStoresAndTheHandedAccount)
{
    const ScopedSetting<int> encoding(EncodeType, 2);
    const auto doc = CTesmoDoc::Create();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->TextLength(), 0u);
    EXPECT_EQ(doc->LastCharPosition(), -1);
    EXPECT_EQ(doc->RowCapacity(), 2000u);
    EXPECT_EQ(doc->RowCount(), 0u);
    EXPECT_TRUE(doc->UndoStore().Empty());
    EXPECT_TRUE(doc->RedoStore().Empty());
    EXPECT_EQ(doc->UndoStore().DataCapacity(), 65536u);
    EXPECT_EQ(doc->CharacterCode(), FileCodeUnicode);
    EXPECT_EQ(doc->LineEndKind(), FileLineEndCrLf);
    EXPECT_EQ(doc->TagJumpPosition(), -1);
    EXPECT_EQ(doc->Text().Capacity(), 32768u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->HeaderSet().attachmentEncoding, 2);
    EXPECT_EQ(doc->HeaderSet().toCount, 0);

    // No account handed over: the current one, its From and its HTML option.
    EXPECT_EQ(doc->GetEditAccountIndex(), kPersonal);
    EXPECT_EQ(doc->GetEditFromAddress(), u"山田 太郎 <taro1@example.jp>"_s);
    EXPECT_TRUE(doc->HeaderSet().flags & ParsedMessageRecord::kHtmlSendingFlag);

    FakeNeighbours neighbours;
    // An index that cannot be used (2, 49, 50 or -7) falls back to the current account, with no
    // error reported to the caller.
    for (const auto& [handed, taken] : std::vector<std::pair<int, int>>{
             {kWork, kWork}, {kNews, kNews}, {2, kPersonal}, {49, kPersonal}, {50, kPersonal}, {-7, kPersonal}}) {
        neighbours.request.accountIndex = handed;
        const auto other = CTesmoDoc::Create();
        EXPECT_EQ(other->GetEditAccountIndex(), taken) << "handed " << handed;
        // The HTML flag has to follow the account taken, not the one handed over. The cast is
        // needed because the masked flag is a bit value, which need not equal 1.
        EXPECT_EQ(bool(other->HeaderSet().flags & ParsedMessageRecord::kHtmlSendingFlag), taken == kPersonal);
        EXPECT_EQ(other->IsNewsDocument(), taken == kNews);
    }
}

TEST_F(DocumentTest, OpenRequestGivesModeOptionAndPlainFileMarkAndIsUsedOnce)
{
    FakeNeighbours neighbours;
    // The option 7 is handed over both times, but the binary document reports 0 and has its own
    // wrap column; the text document with the plain-file mark keeps it.
    neighbours.request = {DocumentModeBinary, 7, -1, 0};
    const auto binary = CTesmoDoc::Create();
    EXPECT_EQ(binary->Mode(), DocumentModeBinary);
    EXPECT_EQ(binary->Layout().wrapColumn, BinaryModeWrapColumn);
    EXPECT_EQ(binary->GetEditModeOption(), 0u);

    neighbours.request = {DocumentModeText, 7, -1, 1};
    const auto plain = CTesmoDoc::Create();
    EXPECT_EQ(plain->GetEditModeOption(), 7u);
    EXPECT_TRUE(plain->IsPlainFileDocument());
    EXPECT_TRUE(plain->PlainFileMark());
    EXPECT_EQ(plain->Layout().wrapColumn, 80u);

    // The request was taken: the next document is an ordinary message.
    const auto next = CTesmoDoc::Create();
    // Create empties the request as it takes it. For that reason the mark is set again below
    // before the mail window's document is made.
    EXPECT_FALSE(next->IsPlainFileDocument());
    EXPECT_EQ(next->GetEditModeOption(), 0u);

    // The mail window's document is never a plain-file document.
    neighbours.request.plainFileSource = 1;
    const auto mailWindow = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    EXPECT_FALSE(mailWindow->IsPlainFileDocument());
    EXPECT_FALSE(mailWindow->IsTesmoDocument());
    EXPECT_EQ(mailWindow->Title(), u"メーラー"_s);
}

TEST_F(DocumentTest, CustomFontSwitchGivesAViewFontInScreenPixels)
{
    FakeNeighbours neighbours;
    EXPECT_EQ(CTesmoDoc::Create()->ViewFont(), nullptr);
    neighbours.customFont = true;
    neighbours.configuredFont.height = 12;  // points
    neighbours.configuredFont.SetFaceName(u"IPAゴシック");
    const auto doc = CTesmoDoc::Create();
    ASSERT_NE(doc->ViewFont(), nullptr);
    // A point is 1/72 inch, so 12 * 144 / 72 gives 24. The minus sign follows the Windows font
    // record, where a negative height is that of the characters, not of the cell.
    EXPECT_EQ(doc->ViewFont()->height, -24);  // 12 pt at 144 pixels per inch
    EXPECT_EQ(doc->ViewFont()->FaceName(), u"IPAゴシック"_s);
}

TEST_F(DocumentTest, NoMemoryForTextOrTablesMeansNoDocument)
{
    // A switch read by the reallocation function passed to Create. The check below is not fatal,
    // so the line that turns the switch off is reached even when it fails.
    failAllocations = true;
    EXPECT_EQ(CTesmoDoc::Create(DocumentTemplate::Composition, &MaybeFailingReallocate), nullptr);
    failAllocations = false;
}

TEST_F(DocumentTest, DestroyedDocumentIsForgottenByTheFrame)
{
    FakeNeighbours neighbours;
    auto doc = CTesmoDoc::Create();
    const CTesmoDoc* address = doc.get();
    doc.reset();
    // The saved address is only compared. The document behind it is gone by now and must not be
    // used through it.
    EXPECT_EQ(neighbours.forgotten, std::vector<const CTesmoDoc*>{address});
}

TEST_F(DocumentTest, RowTablesGrowInStepsAndNeverPastTheMostRows)
{
    auto doc = CTesmoDoc::Create(DocumentTemplate::Composition, &MaybeFailingReallocate);
    struct Case {
        std::uint32_t rows;
        int result;
        std::uint32_t capacity;
    };
    // The tables keep two spare entries behind the rows; growth goes to the next step above.
    const Case cases[] = {
        {1997, RowsEnough, 2000},
        {1998, RowsGrown, 4000},
        {3997, RowsEnough, 4000},
        {50000, RowsGrown, 52000},
        {99998, RowsGrown, 100002},  // the step would give 102,000: held to what 100,000
                                     // rows need
        {100000, RowsEnough, 100002},
        {100001, RowsTooMany, 100002},
        {0xFFFFFFFF, RowsTooMany, 100002},
    };
    // The cases share one document and depend on their order: 3997 rows are enough only because
    // the case before it grew the tables to 4000. A refused count leaves the capacity as it was.
    for (const Case& c : cases) {
        EXPECT_EQ(doc->EnsureRowCapacity(c.rows), c.result) << c.rows;
        EXPECT_EQ(doc->RowCapacity(), c.capacity) << c.rows;
        EXPECT_LE(doc->RowCapacity(), RowTableCapacityBound);
    }
    // The full tables take every row up to the most.
    doc->RowStarts()[100001] = 1;
    // Index 100001 is the last entry of a table of 100,002, so these writes stay inside only if
    // both tables really have the capacity reported.
    doc->RowFlags()[100001] = 1;

    auto small = CTesmoDoc::Create(DocumentTemplate::Composition, &MaybeFailingReallocate);
    // A failed growth must leave the old capacity and the old tables in use; the write to the last
    // old entry below depends on it.
    failAllocations = true;
    EXPECT_EQ(small->EnsureRowCapacity(5000), RowsNoMemory);
    failAllocations = false;
    EXPECT_EQ(small->RowCapacity(), 2000u);
    small->RowStarts()[1999] = 7;  // the old tables are still whole
}

TEST_F(DocumentTest, ParagraphsAndRowsConvertBothWays)
{
    const auto doc = CTesmoDoc::Create();
    EXPECT_EQ(doc->ParagraphToRow(3), 0u);  // empty table
    EXPECT_EQ(doc->RowToParagraphNumber(0), 0u);

    // Rows: 0 first paragraph, 1 its continuation, 2 and 3 paragraph 1 (row 3 continues it),
    // 4 paragraph 2, 5 paragraph 3.
    const std::uint16_t flags[] = {0, 0, 1, 0, 1, 1};
    // A flag of 1 marks a row that starts a paragraph. Row 0 starts the first paragraph although
    // its flag is 0.
    for (std::uint32_t i = 0; i < 6; ++i)
        doc->RowFlags()[i] = flags[i];
    doc->SetRowCount(6);
    // Paragraph n starts at the nth flagged row: paragraph 2 is at row 4, the second flag. A
    // paragraph past the last one gives the row count, 6.
    const std::pair<std::uint32_t, std::uint32_t> toRow[] = {{0, 0}, {1, 2}, {2, 4}, {3, 5}, {4, 6}, {99, 6}};
    for (const auto& [paragraph, row] : toRow)
        EXPECT_EQ(doc->ParagraphToRow(paragraph), row) << paragraph;
    // The paragraph number is the count of flags up to and including the row: row 3 has one flag
    // behind it and gives 1. Rows past the end give 4, the number of paragraphs.
    const std::pair<std::uint32_t, std::uint32_t> toParagraph[]
        = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 4}, {1000000, 4}};
    for (const auto& [row, paragraph] : toParagraph)
        EXPECT_EQ(doc->RowToParagraphNumber(row), paragraph) << row;

    // A row count past the tables is held to them.
    doc->SetRowCount(5000);
    EXPECT_EQ(doc->RowCount(), doc->RowCapacity());
}

TEST_F(DocumentTest, EditLockFollowsViewModeAndThePlainFileMark)
{
    FakeNeighbours neighbours;
    // The first Create takes this request, so only plain gets the mark and message is an ordinary
    // one.
    neighbours.request.plainFileSource = 1;
    const auto plain = CTesmoDoc::Create();
    const auto message = CTesmoDoc::Create();
    const auto mailWindow = CTesmoDoc::Create(DocumentTemplate::MailWindow);

    struct Case {
        int viewMode;
        const CTesmoDoc* doc;
        bool overwrite;
        bool locked;
    };
    // With ViewMode 0 only the plain file is locked, and the overwrite switch does not free it.
    // With ViewMode 1 the switch decides: off locks the message, on frees both documents.
    const Case cases[] = {
        {0, message.get(), false, false}, {0, plain.get(), false, true},   {0, plain.get(), true, true},
        {1, message.get(), false, true},  {1, message.get(), true, false}, {1, plain.get(), true, false},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> viewMode(ViewMode, c.viewMode);
        auto* doc = const_cast<CTesmoDoc*>(c.doc);
        // The documents are reused from case to case and keep their switch, so it is toggled only
        // where it differs from what the case wants.
        if (doc->OverwriteInViewMode() != c.overwrite)
            doc->ToggleOverwriteInViewMode();
        beepCount = 0;
        // The argument asks for a beep on a locked document. The second call passes false and has
        // to give the same answer without adding to the count.
        EXPECT_EQ(doc->IsEditLocked(true), c.locked) << c.viewMode << " " << c.overwrite;
        EXPECT_EQ(beepCount, c.locked ? 1 : 0);
        EXPECT_EQ(doc->IsEditLocked(false), c.locked);
        EXPECT_EQ(beepCount, c.locked ? 1 : 0);
        EXPECT_EQ(doc->IsLockedFileDocument(), c.locked && doc == plain.get());
    }
    // The mail window's document never beeps.
    const ScopedSetting<int> viewMode(ViewMode, 1);
    beepCount = 0;
    EXPECT_TRUE(mailWindow->IsEditLocked(true));
    EXPECT_EQ(beepCount, 0);

    // Smooth scrolling: only outside composition, or for a locked file.
    const ScopedSetting<int> smooth(SmoothScroll, 1);
    EXPECT_TRUE(mailWindow->UseSmoothScroll());
    EXPECT_FALSE(message->UseSmoothScroll());
}

TEST_F(DocumentTest, TitleJoinsFromAndAccountAndIsCut)
{
    const auto doc = CTesmoDoc::Create();
    RecordingView view;
    doc->AddView(&view);
    doc->SetTitle(u"会議の件"_s);
    EXPECT_EQ(doc->Title(), u"会議の件 - From: 山田 太郎 <taro1@example.jp> 個人"_s);

    doc->SetEditFromAddress(u"Hanako <hanako@example.com>"_s);
    EXPECT_EQ(doc->Title(), u"会議の件 - From: Hanako <hanako@example.com> 個人"_s);
    // Changing the account replaces its name in the title and its HTML option, but keeps the From
    // address set by hand.
    doc->SetEditAccountIndex(kWork);
    EXPECT_EQ(doc->Title(), u"会議の件 - From: Hanako <hanako@example.com> 仕事"_s);
    EXPECT_FALSE(doc->HeaderSet().flags & ParsedMessageRecord::kHtmlSendingFlag);

    {
        // The limit counts the whole joined title: four characters of "会議の件" and six of " - Fro"
        // make 10. RefreshTitle is called because changing the setting does not rebuild the title.
        const ScopedSetting<int> allowed(AllowedTitleLen, 10);
        doc->RefreshTitle();
        EXPECT_EQ(doc->Title(), u"会議の件 - Fro"_s);
    }

    // Refusals beep and change nothing.
    beepCount = 0;
    // An empty From, the index 2 and the index 50 are refused with one beep each.
    doc->SetEditFromAddress(QString());
    doc->SetEditAccountIndex(2);
    doc->SetEditAccountIndex(50);
    EXPECT_EQ(beepCount, 3);
    EXPECT_EQ(doc->GetEditAccountIndex(), kWork);
    EXPECT_EQ(doc->GetEditFromAddress(), u"Hanako <hanako@example.com>"_s);

    // A From longer than 200 characters is cut.
    doc->SetEditFromAddress(QString(250, u'あ'));
    EXPECT_EQ(doc->GetEditFromAddress().size(), 200);

    const auto mailWindow = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    mailWindow->SetTitle(u"受信"_s);
    EXPECT_EQ(mailWindow->Title(), u"受信"_s);
}

TEST_F(DocumentTest, LastCharacterCountsCrLfAndSurrogatePairsAsOne)
{
    const auto doc = CTesmoDoc::Create();
    // The result is the offset, in UTF-16 units, at which the last character starts. "\r\n\r\n"
    // has four units and its last line end starts at 2; "吉𠮷" has three, and the pair starts at 1.
    const std::pair<QString, int> cases[] = {
        {u""_s, -1},    {u"a"_s, 0},   {u"本文\r\n"_s, 2}, {u"\r\n"_s, 0},
        {u"吉𠮷"_s, 1}, {u"a\r"_s, 1}, {u"a\n"_s, 1},      {u"\r\n\r\n"_s, 2},
    };
    for (const auto& [text, last] : cases) {
        SetText(*doc, text);
        EXPECT_EQ(doc->LastCharPosition(), last) << text.toStdString();
    }
}

TEST_F(DocumentTest, TailTextAndWholeText)
{
    const auto doc = CTesmoDoc::Create();
    SetText(*doc, u"本文です。\r\n-- \r\n署名"_s);
    EXPECT_EQ(doc->GetTailText(2), u"署名"_s);
    EXPECT_EQ(doc->GetTailText(0), QString());
    // A length of 0 or one past the text gives an empty string rather than a shortened tail; the
    // full length is still allowed.
    EXPECT_EQ(doc->GetTailText(doc->TextLength() + 1), QString());
    EXPECT_EQ(doc->GetTailText(doc->TextLength()), TextOf(*doc));
}

TEST_F(DocumentTest, HintsReachEveryViewButTheSender)
{
    const auto doc = CTesmoDoc::Create();
    RecordingView editor, tree(DocumentViewKind::TesmoTree), attach(DocumentViewKind::TesmoAttach);
    doc->AddView(&editor);
    doc->AddView(&tree);
    doc->AddView(&attach);
    doc->AddView(&editor);  // once only
    EXPECT_EQ(doc->FindTesmoView(), &editor);
    EXPECT_EQ(doc->FindTesmoTree(), &tree);
    EXPECT_EQ(doc->FindAttachView(), &attach);

    // The third argument is the sender, which is left out. The editor view gets the hint once
    // although it was added twice.
    doc->UpdateAllViews(UpdateHintRelayout, 0, &tree);
    EXPECT_EQ(editor.hints, std::vector<int>{UpdateHintRelayout});
    EXPECT_TRUE(tree.hints.empty());
    EXPECT_EQ(attach.hints, std::vector<int>{UpdateHintRelayout});

    doc->RemoveView(&tree);
    doc->UpdateAllViews(UpdateHintBind);
    EXPECT_TRUE(tree.hints.empty());
    EXPECT_EQ(doc->FindTesmoTree(), nullptr);
}

TEST_F(DocumentTest, ComposerHintsOnlyRepaintTheMailWindow)
{
    const auto mailWindow = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    const auto message = CTesmoDoc::Create();
    RecordingView mailView(DocumentViewKind::TesmoView, true), composer(DocumentViewKind::TesmoView, true);
    mailWindow->AddView(&mailView);
    message->AddView(&composer);
    SetText(*mailWindow, u"本文"_s);

    const QString to = u"hanako@example.com"_s;
    for (int hint = UpdateHintCompositionFirst; hint <= UpdateHintCompositionLast; ++hint) {
        // The type behind the argument depends on the hint: the three insertion hints take a
        // pointer to zero-terminated text, the others here get a pointer to a QString. A mix-up
        // would misread memory.
        const quintptr arg = hint == UpdateHintInsertAtEnd || hint == UpdateHintInsertBeforeSignature
                                     || hint == UpdateHintInsertAtCaret
                                 ? reinterpret_cast<quintptr>(u"追記")
                                 : reinterpret_cast<quintptr>(&to);
        mailWindow->UpdateAllViews(hint, arg);
        message->UpdateAllViews(hint, arg);
    }
    // The nine hints of the range arrive as plain repaints, so the mail window's text stays as it
    // was. In the message, each of the three insertion hints adds its "追記".
    EXPECT_EQ(mailView.hints, std::vector<int>(9, UpdateHintRepaint));
    EXPECT_EQ(TextOf(*mailWindow), u"本文"_s);
    EXPECT_EQ(composer.hints.front(), UpdateHintCompositionFirst);
    EXPECT_EQ(composer.hints.back(), UpdateHintCompositionLast);
    EXPECT_EQ(TextOf(*message), u"追記追記追記"_s);
    EXPECT_EQ(mailWindow->FindTesmoTree(), nullptr);
}

TEST_F(DocumentTest, TextHintsInsertAndDeleteAndDoNothingWithoutACount)
{
    const auto doc = CTesmoDoc::Create();
    RecordingView view(DocumentViewKind::TesmoView, true);
    doc->AddView(&view);
    SetText(*doc, u"Dear Taro,\r\n"_s);

    // A count of 0 does nothing, whatever the argument.
    const QString more = u"よろしく"_s;
    doc->SetPendingInsertCount(0);
    doc->UpdateAllViews(UpdateHintAppendPending, reinterpret_cast<quintptr>(more.utf16()));
    doc->UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(more.utf16()));
    doc->UpdateAllViews(UpdateHintAppendText, reinterpret_cast<quintptr>(u""));
    doc->SetPendingDeleteCount(0);
    doc->UpdateAllViews(UpdateHintDeletePending, 0);
    doc->UpdateAllViews(UpdateHintDeletePendingQuiet, 0);
    EXPECT_EQ(TextOf(*doc), u"Dear Taro,\r\n"_s);

    doc->UpdateAllViews(UpdateHintAppendText, reinterpret_cast<quintptr>(u"お世話になります。\r\n"));
    // The count is set before the hint and limits how much of the argument is used: 2 takes "よろ"
    // from "よろしく".
    doc->SetPendingInsertCount(2);
    doc->UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(more.utf16()));
    EXPECT_EQ(TextOf(*doc), u"Dear Taro,\r\nお世話になります。\r\nよろ"_s);
    // The hint's argument is the position and the pending count the length: 5 units from 0 remove
    // "Dear ".
    doc->SetPendingDeleteCount(5);
    doc->UpdateAllViews(UpdateHintDeletePending, 0);
    EXPECT_EQ(TextOf(*doc), u"Taro,\r\nお世話になります。\r\nよろ"_s);
    // A position or count past the end is held to the text.
    doc->SetPendingDeleteCount(100);
    // The text before position 18 is 7 units of "Taro,\r\n" and 11 of the next line, so only the
    // two units of "よろ" are left to delete, not 100.
    doc->UpdateAllViews(UpdateHintDeletePendingQuiet, 18);
    EXPECT_EQ(TextOf(*doc), u"Taro,\r\nお世話になります。\r\n"_s);
    doc->UpdateAllViews(UpdateHintDeletePendingQuiet, 1000);
    EXPECT_EQ(doc->TextLength(), 18u);
    // None of these is an edit of the user: nothing to undo.
    EXPECT_TRUE(doc->UndoStore().Empty());
}

TEST_F(DocumentTest, RecordedInsertionHintsGoToEndCaretOrBeforeTheSignature)
{
    const auto doc = CTesmoDoc::Create();
    RecordingView view(DocumentViewKind::TesmoView, true);
    doc->AddView(&view);
    SetText(*doc, u"本文\r\n-- \r\n署名"_s);

    view.signatureBlockLength = 9;  // "\r\n-- \r\n署名"
    // The text goes in at the length less the signature block: 11 - 9 gives position 2, right
    // behind "本文".
    doc->UpdateAllViews(UpdateHintInsertBeforeSignature, reinterpret_cast<quintptr>(u"追伸"));
    EXPECT_EQ(TextOf(*doc), u"本文追伸\r\n-- \r\n署名"_s);
    view.signatureBlockLength = 1000;  // not inside the text: the end
    doc->UpdateAllViews(UpdateHintInsertBeforeSignature, reinterpret_cast<quintptr>(u"!"));
    view.caret = 0;
    doc->UpdateAllViews(UpdateHintInsertAtCaret, reinterpret_cast<quintptr>(u"Re: "));
    doc->UpdateAllViews(UpdateHintInsertAtEnd, reinterpret_cast<quintptr>(u"\r\n𠮷"));
    EXPECT_EQ(TextOf(*doc), u"Re: 本文追伸\r\n-- \r\n署名!\r\n𠮷"_s);

    // Each was recorded as an insertion of its own.
    ASSERT_EQ(doc->UndoStore().Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc->UndoStore().At(i).kind, UndoKindInserted);
    // Entry 2 is the insertion at the caret, "Re: " at position 0. The top entry is also 4 units
    // long: CR, LF and the two halves of "𠮷".
    EXPECT_EQ(doc->UndoStore().At(2).position, 0u);
    EXPECT_EQ(doc->UndoStore().At(2).length, 4u);
    EXPECT_EQ(doc->UndoStore().Top().length, 4u);
}

TEST_F(DocumentTest, TrailingSignatureIsReplacedOnlyWhenItEndsTheText)
{
    const auto doc = CTesmoDoc::Create();
    RecordingView view(DocumentViewKind::TesmoView, true);
    doc->AddView(&view);
    const QString oldSignature = u"\r\n-- \r\n仕事の署名"_s;
    const QString newSignature = u"\r\n-- \r\n個人の署名"_s;

    SetText(*doc, u"本文"_s + oldSignature);
    // The change goes through the views as two hints, first the deletion of the old text and then
    // the appending of the new one. With no view attached that changes text on hints, this test
    // could not see a result.
    doc->ReplaceTrailingText(oldSignature, newSignature);
    EXPECT_EQ(TextOf(*doc), u"本文"_s + newSignature);
    EXPECT_EQ(view.hints, (std::vector<int>{UpdateHintDeletePending, UpdateHintAppendPending}));

    // The new one already ends the text: nothing to do.
    view.hints.clear();
    doc->ReplaceTrailingText(oldSignature, newSignature);
    EXPECT_EQ(TextOf(*doc), u"本文"_s + newSignature);
    EXPECT_TRUE(view.hints.empty());
    // Switching to the same signature takes it off and puts it back.
    doc->ReplaceTrailingText(newSignature, newSignature);
    EXPECT_EQ(TextOf(*doc), u"本文"_s + newSignature);
    EXPECT_EQ(view.hints, (std::vector<int>{UpdateHintDeletePending, UpdateHintAppendPending}));

    // The old signature followed by more text: nothing deleted, the new one still appended.
    SetText(*doc, u"本文"_s + oldSignature + u"\r\n追伸"_s);
    doc->ReplaceTrailingText(oldSignature, newSignature);
    EXPECT_EQ(TextOf(*doc), u"本文"_s + oldSignature + u"\r\n追伸"_s + newSignature);

    // An old text longer than the whole text, and empty texts, do nothing.
    SetText(*doc, u"短い"_s);
    view.hints.clear();
    // The old text is longer than the two characters of the document, so it cannot match, and an
    // empty new text leaves nothing to append.
    doc->ReplaceTrailingText(oldSignature, QString());
    doc->ReplaceTrailingText(QString(), QString());
    EXPECT_TRUE(view.hints.empty());
    EXPECT_EQ(TextOf(*doc), u"短い"_s);
}

TEST_F(DocumentTest, FontChangeSendsSettingsHintAndRecomputesTheWrapOfTheMailWindow)
{
    FakeNeighbours neighbours;
    neighbours.settings.wrapColumn = 76;
    const auto mailWindow = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    RecordingView view;
    view.wrapFromWidth = 64;
    mailWindow->AddView(&view);

    LogFontRecord font = mailWindow->Layout().font;
    mailWindow->ApplyDisplaySettings(font);  // the same font: nothing
    EXPECT_TRUE(view.hints.empty());

    font.height = -20;
    // The new font changes how much fits into the window, so the wrap column is asked of the view
    // again (64) and the settings are reloaded. That second hint carries 0, because the font is
    // already in place.
    mailWindow->ApplyDisplaySettings(font);
    // The font hint, then the reload for the new wrap column with the font kept.
    EXPECT_EQ(view.hints, (std::vector<int>{UpdateHintSettings, UpdateHintSettings}));
    EXPECT_EQ(view.settingsArguments, (std::vector<int>{1, 0}));
    EXPECT_EQ(mailWindow->WindowWrapColumn(), 64u);
    EXPECT_EQ(mailWindow->Layout().wrapColumn, 64u);
    EXPECT_EQ(mailWindow->Layout().font.height, -20);

    // A message's document does not follow the window.
    const auto message = CTesmoDoc::Create();
    RecordingView composer;
    composer.wrapFromWidth = 64;
    message->AddView(&composer);
    message->ApplyDisplaySettings(font);
    EXPECT_EQ(composer.settingsArguments, std::vector<int>{1});
    EXPECT_EQ(message->Layout().wrapColumn, 76u);

    // A reload tells whether the editor font differed from the document's.
    composer.settingsArguments.clear();
    // The first call finds the font of height -20 set above, which differs from the configured
    // one, and sends 1. The second finds them equal and sends 0. The third keeps the font and sets
    // the wrap column to 40; a column of 0 leaves it to the settings.
    message->ReloadEditorSettings(0, false);
    message->ReloadEditorSettings(0, false);
    message->ReloadEditorSettings(40, true);
    EXPECT_EQ(composer.settingsArguments, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(message->Layout().wrapColumn, 40u);
    message->ResetEditorSettings();
    EXPECT_EQ(composer.hints.back(), UpdateHintReset);
    EXPECT_EQ(message->Layout().wrapColumn, 76u);
}

namespace {
// Knows a single signature title and answers an empty text for the rest, which stands for a
// signature that does not exist.
class SignatureServices : public AccountTableServices {
public:
    QString ReadSignatureContent(const QString& title) override
    {
        return title == u"仕事"_s ? u"\r\n-- \r\n山田 太郎\r\n株式会社サンプル"_s : QString();
    }
};
}  // namespace

TEST_F(DocumentTest, SwitchedSignatureGoesToTheHeaderBarOfAComposer)
{
    SignatureServices services;
    // Declared after services, so it is undone first and the installed pointer does not outlive
    // the object.
    const ScopedInstall installedServices(SetAccountTableServices, &services);
    const auto doc = CTesmoDoc::Create();
    const auto mailWindow = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    RecordingView bar, mailView;
    doc->AddView(&bar);
    mailWindow->AddView(&mailView);
    doc->SetSignatureText(u"仕事"_s);
    // An unknown title still reaches the bar, as an empty text, so the former signature does not
    // stay there. The mail window's view gets nothing even for a known title.
    doc->SetSignatureText(u"ない"_s);
    mailWindow->SetSignatureText(u"仕事"_s);
    EXPECT_EQ(bar.signatures, (std::vector<QString>{u"\r\n-- \r\n山田 太郎\r\n株式会社サンプル"_s, QString()}));
    EXPECT_TRUE(mailView.signatures.empty());
    EXPECT_EQ(SettingsChangingFlag, 0);
}
