// The header bar's rules without a window: the eight layouts placed at the widths around the
// half-width boundary, the height each layout adds, address completion, the button captions and
// marks, the signature block at the end of a body and the attachment limit.

#include "editor/compose/header_bar_rules.h"
#include "mail/outgoing_header_lines.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The template at two pixels per dialog unit: T = 4, S = 34, B = 68, P = 30, Q = 62, the To
// button at 4 and the To edit at 70.
QHash<int, QRect> DoubledTemplate()
{
    // Doubling x, y, width and height alike keeps the rows' proportions, so the distances named
    // above can be read straight off the expected values: rows one P apart stand at y = 4, 34, 64
    // and 94.
    QHash<int, QRect> pixels;
    const QHash<int, QRect> units = HeaderBarTemplateUnits();
    for (auto it = units.begin(); it != units.end(); ++it) {
        const QRect& r = it.value();
        pixels.insert(it.key(), QRect(r.x() * 2, r.y() * 2, r.width() * 2, r.height() * 2));
    }
    return pixels;
}

// One control's expected rectangle for one layout and bar width. Edges follow from the width: an
// edit stretched to the right ends 6 pixels short of it (640 gives 634, 150 gives 144), and one
// that stops before the middle ends 6 short of half (320 gives 314). A control that starts the
// right half stands 6 past the middle (326), except layout 7's subject button, which stands on it
// (320). From width 200 up the middle is width / 2, so 201 gives 100 and Cc at 106; at 199 the
// whole width takes its place and Cc goes to 205, beyond the bar.
struct PlaceCase {
    const char* name;
    int layout;
    int width;
    int id;
    int x;
    int y;
    int end;  // x + width, or -1 when the width is not asked
};

// Worked out by hand from the layout table and the re-sizing rule.
const PlaceCase kPlaces[] = {
    {"l0_subject_row_under_to", 0, 640, kHeaderSubjectField, 70, 34, 634},
    {"l0_cc_first_in_button_row", 0, 640, HeaderCcButtonId, 4, 68, -1},
    {"l0_bcc_beside_cc", 0, 640, HeaderBccButtonId, 66, 68, -1},
    {"l0_reply_in_place", 0, 640, HeaderReplyButtonId, 128, 68, -1},
    {"l0_to_to_the_edge", 0, 640, kHeaderToField, 70, 4, 634},
    {"l0_narrow_to_to_the_edge", 0, 150, kHeaderToField, 70, 4, 144},
    {"l1_cc_row_second", 1, 640, kHeaderCcField, 70, 34, 634},
    {"l1_subject_third", 1, 640, kHeaderSubjectField, 70, 64, 634},
    {"l1_bcc_starts_button_row", 1, 640, HeaderBccButtonId, 4, 98, -1},
    {"l1_reply_one_left", 1, 640, HeaderReplyButtonId, 66, 98, -1},
    {"l2_bcc_row_second", 2, 640, kHeaderBccField, 70, 34, 634},
    {"l2_cc_starts_button_row", 2, 640, HeaderCcButtonId, 4, 98, -1},
    {"l2_subject_third", 2, 640, kHeaderSubjectField, 70, 64, -1},
    {"l3_bcc_third", 3, 640, kHeaderBccField, 70, 64, 634},
    {"l3_subject_fourth", 3, 640, kHeaderSubjectField, 70, 94, 634},
    {"l3_reply_two_left", 3, 640, HeaderReplyButtonId, 4, 128, -1},
    {"l3_label_four_lower", 3, 640, HeaderEncodingLabelId, 576 - 124, 132, -1},
    {"l4_cc_right_of_to", 4, 640, HeaderCcButtonId, 326, 4, -1},
    {"l4_cc_edit_to_the_edge", 4, 640, kHeaderCcField, 392, 4, 634},
    {"l4_bcc_right_of_subject", 4, 640, HeaderBccButtonId, 326, 34, -1},
    {"l4_to_ends_before_middle", 4, 640, kHeaderToField, 70, 4, 314},
    {"l4_subject_ends_before_middle", 4, 640, kHeaderSubjectField, 70, 34, 314},
    {"l4_reply_two_left", 4, 640, HeaderReplyButtonId, 4, 68, -1},
    {"l4_201_half", 4, 201, HeaderCcButtonId, 106, 4, -1},
    {"l4_201_to", 4, 201, kHeaderToField, 70, 4, 94},
    {"l4_200_half", 4, 200, HeaderCcButtonId, 106, 4, -1},
    {"l4_200_subject", 4, 200, kHeaderSubjectField, 70, 34, 94},
    {"l4_199_no_half", 4, 199, HeaderCcButtonId, 205, 4, -1},
    {"l4_199_to_stretched", 4, 199, kHeaderToField, 70, 4, 193},
    {"l4_150_subject_stretched", 4, 150, kHeaderSubjectField, 70, 34, 144},
    {"l5_cc_right_of_to", 5, 640, HeaderCcButtonId, 326, 4, -1},
    {"l5_bcc_starts_button_row", 5, 640, HeaderBccButtonId, 4, 68, -1},
    {"l5_subject_to_the_edge", 5, 640, kHeaderSubjectField, 70, 34, 634},
    {"l5_reply_one_left", 5, 640, HeaderReplyButtonId, 66, 68, -1},
    {"l6_bcc_right_of_to", 6, 640, HeaderBccButtonId, 326, 4, -1},
    {"l6_cc_starts_button_row", 6, 640, HeaderCcButtonId, 4, 68, -1},
    {"l6_200_bcc_edit", 6, 200, kHeaderBccField, 172, 4, 194},
    {"l7_subject_right_of_to", 7, 640, HeaderSubjectButtonId, 320, 4, -1},
    {"l7_subject_edit", 7, 640, kHeaderSubjectField, 386, 4, 634},
    {"l7_to_ends_before_middle", 7, 640, kHeaderToField, 70, 4, 314},
    {"l7_buttons_second_row", 7, 640, HeaderReplyButtonId, 128, 36, -1},
    {"l7_cc_in_button_row", 7, 640, HeaderCcButtonId, 4, 36, -1},
    {"l7_bcc_beside_cc", 7, 640, HeaderBccButtonId, 66, 36, -1},
    {"l7_150_subject_button_at_width", 7, 150, HeaderSubjectButtonId, 150, 4, -1},
    {"l7_199_subject_button_at_width", 7, 199, HeaderSubjectButtonId, 199, 4, -1},
    {"l7_200_subject_button_at_half", 7, 200, HeaderSubjectButtonId, 100, 4, -1},
};

TEST(HeaderBarLayout, EightLayoutsPlaceTheirRowsAtEachWidth)
{
    const QHash<int, QRect> pixels = DoubledTemplate();
    for (const PlaceCase& c : kPlaces) {
        // An id that the placement leaves out yields a default rectangle at 0, 0. No row of the
        // table expects x = 0, so a missing control fails here instead of passing unnoticed.
        const QRect r = PlaceHeaderBar(pixels, c.layout, c.width, false, false).value(c.id);
        EXPECT_EQ(r.x(), c.x) << c.name;
        EXPECT_EQ(r.y(), c.y) << c.name;
        // The end is x plus width because QRect::right() is one pixel less: for the To edit at 70
        // that ends at 634, right() would say 633.
        if (c.end >= 0) {
            EXPECT_EQ(r.x() + r.width(), c.end) << c.name;
        }
    }
}

// The icon has two places: 10 pixels beyond the right edge (650 at width 640) when the encoding
// label occupies its spot, or inside the bar near that edge when the button row has moved left and
// freed it.
TEST(HeaderBarLayout, TheLayoutIconGoesOutOfSightWhenTheLabelIsInItsWay)
{
    const QHash<int, QRect> pixels = DoubledTemplate();
    // Layout 0 keeps the label where the icon would go; layout 3 moves the row two buttons left.
    EXPECT_EQ(PlaceHeaderBar(pixels, 0, 640, true, false).value(HeaderLayoutIconId).x(), 650);
    // 640 - 22 - 6 = 612. With flat buttons the gap to the edge grows from 6 to 12 pixels, which
    // gives 606 below.
    EXPECT_EQ(PlaceHeaderBar(pixels, 3, 640, false, false).value(HeaderLayoutIconId).x(), 640 - 22 - 6);
    const QHash<int, QRect> flat = PlaceHeaderBar(pixels, 3, 640, true, false);
    EXPECT_EQ(flat.value(HeaderLayoutIconId).x(), 640 - 22 - 12);
    // The flat layout button covers the icon, three pixels taller.
    EXPECT_EQ(flat.value(FlatLayoutButtonId), flat.value(HeaderLayoutIconId).adjusted(0, 0, 0, 3));
    // Bcc and Reply stand one pixel lower, every flat button two pixels taller.
    EXPECT_EQ(flat.value(FlatReplyButtonId), flat.value(HeaderReplyButtonId).adjusted(0, 1, 0, 3));
    // QRect::adjusted moves the edges, so (0, 0, 0, 2) keeps the top and adds two pixels of
    // height, while (0, 1, 0, 3) above lowers the top by one and the bottom by three, which is
    // again two pixels more.
    EXPECT_EQ(flat.value(FlatToButtonId), flat.value(HeaderToButtonId).adjusted(0, 0, 0, 2));
}

// A news document overrides the layout setting both for the placement and for the height. The two
// must agree, or the view below the bar would be shifted for rows that the bar does not have.
TEST(HeaderBarLayout, NewsDocumentsAlwaysTakeTheFirstLayout)
{
    const QHash<int, QRect> pixels = DoubledTemplate();
    for (int layout = 0; layout < HeaderBarLayoutCount; ++layout) {
        // The whole hash is compared, so the set of ids and each rectangle must match. The pass
        // with layout 0 also shows that the news flag by itself moves nothing while the buttons
        // are not flat.
        EXPECT_EQ(PlaceHeaderBar(pixels, layout, 640, false, true), PlaceHeaderBar(pixels, 0, 640, false, false))
            << layout;
        // Zero is expected even for layouts that otherwise shift the view, such as 3 (60) and 7
        // (-30).
        EXPECT_EQ(ViewOffsetForLayout(layout, true, 30), 0) << layout;
    }
    // The news Cc button is the flat one that stands lower.
    const QHash<int, QRect> flat = PlaceHeaderBar(pixels, 0, 640, true, true);
    EXPECT_EQ(flat.value(FlatCcButtonId), flat.value(HeaderCcButtonId).adjusted(0, 1, 0, 3));
}

TEST(HeaderBarLayout, HeightsAndCommands)
{
    // Offsets against layout 0 for a row step of 30. Layouts 1 and 2 add one edit row and layout 3
    // adds two. Layouts 4 to 6 put the extra edits beside existing ones and need no height, and
    // layout 7 saves a row by putting the subject beside To.
    const int offsets[HeaderBarLayoutCount] = {0, 30, 30, 60, 0, 0, 0, -30};
    for (int layout = 0; layout < HeaderBarLayoutCount; ++layout) {
        EXPECT_EQ(ViewOffsetForLayout(layout, false, 30), offsets[layout]) << layout;
        // A round trip: the command made for a layout must lead back to that layout, and the one
        // from AlwaysCommandOfLayout must come back with its always flag set.
        EXPECT_EQ(LayoutOfCommand(OnceCommandOfLayout(layout))->layout, layout);
        EXPECT_TRUE(LayoutOfCommand(AlwaysCommandOfLayout(layout))->always);
    }
    // 34348 and 34349 choose 5 and 4, in that order; the menu's mnemonics follow.
    EXPECT_EQ(LayoutOfCommand(34348)->layout, 5);
    // Command numbers do not rise with the layout numbers here, so a layout cannot be computed by
    // subtracting a base from the command; it has to go through LayoutOfCommand.
    EXPECT_EQ(LayoutOfCommand(34349)->layout, 4);
    EXPECT_EQ(LayoutOfCommand(34356)->layout, 6);
    EXPECT_EQ(LayoutOfCommand(34359)->layout, 7);
    EXPECT_EQ(LayoutMenuText(4), u"右側 : +Cc+Bcc(&7)"_s);
    // An id that is no layout command gives an empty optional, so a caller handling arbitrary
    // commands has to test the result before reading it. 34359 still chooses a layout, and 34360
    // no longer does.
    EXPECT_FALSE(LayoutOfCommand(34360).has_value());
    EXPECT_FALSE(LayoutOfCommand(34343).has_value());
}

// ---- Completion

// A small address book as the index answers: the first entry starting with the token, an entry of
// the token's whole length at once and exact.
QString Lookup(const QString& token, bool* exact, bool byName)
{
    // The name or the address serves as the key, depending on byName, and matching ignores case.
    // The flag behind exact is set on a full match but not cleared otherwise, so the caller must
    // start it at false.
    struct Entry {
        QString name;
        QString address;
    };
    static const Entry entries[] = {{u"Taro Yamada"_s, u"taro@example.jp"_s},
                                    {u"山田 花子"_s, u"hanako@example.jp"_s},
                                    {u"tom"_s, u"tom@example.com"_s}};
    const Entry* winner = nullptr;
    for (const Entry& entry : entries) {
        const QString& key = byName ? entry.name : entry.address;
        if (!key.startsWith(token, Qt::CaseInsensitive))
            continue;
        // The key already starts with the token, so equal length means that the two are equal
        // apart from case. Leaving the loop here lets a full match win over a shorter prefix match
        // found earlier.
        if (key.size() == token.size()) {
            *exact = true;
            winner = &entry;
            break;
        }
        // The first prefix match is kept while the search goes on, because a later entry may still
        // match in full.
        if (!winner)
            winner = &entry;
    }
    if (!winner)
        return {};
    return byName ? winner->name + u" <"_s + winner->address + u">"_s : winner->address;
}

// One typed field with its caret and the expected outcome. Positions count UTF-16 units from the
// start of the whole field, not of the token.
struct CompletionCase {
    const char* name;
    QString text;
    int caret;
    bool byName;
    QString completed;  // empty: no completion
    int selectionStart;
    int selectionEnd;
};

TEST(HeaderBarCompletion, TheTypedTokenCompletesWithTheUntypedRestSelected)
{
    const CompletionCase cases[] = {
        {"first_letters", u"ta"_s, 2, false, u"taro@example.jp"_s, 2, 15},
        {"case_of_the_book_kept", u"TA"_s, 2, false, u"taro@example.jp"_s, 2, 15},
        {"second_entry_after_comma", u"taro@example.jp, ha"_s, 19, false, u"taro@example.jp, hanako@example.jp"_s, 19,
         34},
        {"caret_before_comma_completes", u"ha, x@y"_s, 2, false, u"hanako@example.jp, x@y"_s, 2, 17},
        {"caret_before_blank_completes", u"ha x@y"_s, 2, false, u"hanako@example.jp x@y"_s, 2, 17},
        {"caret_inside_token_does_not", u"hax"_s, 2, false, QString(), 0, 0},
        {"unknown_token", u"zz"_s, 2, false, QString(), 0, 0},
        {"exact_match_stays", u"tom@example.com"_s, 15, false, QString(), 0, 0},
        {"empty_token_after_comma", u"taro@example.jp, "_s, 17, false, QString(), 0, 0},
        {"caret_at_start", u"ta"_s, 0, false, QString(), 0, 0},
        {"name_completion", u"Taro"_s, 4, true, u"Taro Yamada <taro@example.jp>"_s, 4, 29},
        {"name_exact_still_gets_address", u"tom"_s, 3, true, u"tom <tom@example.com>"_s, 3, 21},
        {"name_with_quote", u"\"山田"_s, 3, true, u"\"山田 花子 <hanako@example.jp>"_s, 3, 26},
    };
    for (const CompletionCase& c : cases) {
        // The callback holds the current case by reference, so it is built anew for each case and
        // not used beyond this pass of the loop.
        const AddressLookup lookup = [&c](const QString& token, bool* exact) { return Lookup(token, exact, c.byName); };
        const std::optional<AddressCompletion> done = CompleteAddressField(c.text, c.caret, c.byName, lookup);
        if (c.completed.isEmpty()) {
            EXPECT_FALSE(done.has_value()) << c.name;
            // There is no result to read in these cases, so the checks below must be skipped.
            continue;
        }
        // ASSERT ends the test here, since the next lines read the optional and must not do so
        // when it is empty.
        ASSERT_TRUE(done.has_value()) << c.name;
        EXPECT_EQ(done->text, c.completed) << c.name;
        EXPECT_EQ(done->selectionStart, c.selectionStart) << c.name;
        EXPECT_EQ(done->selectionEnd, c.selectionEnd) << c.name;
    }
}

// ---- Captions

TEST(HeaderBarLabels, MarksFollowTheListsAndTheRowsTheLayoutHides)
{
    // Layout 0 hides both rows: a filled Cc or Bcc list is marked.
    HeaderButtonLabels labels = MakeHeaderButtonLabels(0, false, 1, 1, 0, 0, 0);
    // The mark goes before the ampersand, so the mnemonic letter stays the same whether or not the
    // list is filled.
    EXPECT_EQ(labels.cc, u"*&Cc..."_s);
    EXPECT_EQ(labels.bcc, u"*&Bcc..."_s);
    EXPECT_TRUE(labels.ccMarked && labels.bccMarked);
    EXPECT_EQ(labels.attach, u"添付(&A)..."_s);
    // Kind 0 is named Base64 further down, but with no attachments the encoding caption stays
    // empty.
    EXPECT_EQ(labels.encoding, QString());
    // Layout 3 shows both rows.
    labels = MakeHeaderButtonLabels(3, false, 1, 1, 2, 3, 1);
    EXPECT_EQ(labels.cc, u"&Cc..."_s);
    EXPECT_EQ(labels.bcc, u"&Bcc..."_s);
    EXPECT_EQ(labels.reply, u"*&Reply..."_s);
    // With attachments present the caption gains the mark and loses its dots.
    EXPECT_EQ(labels.attach, u"*添付(&A)"_s);
    EXPECT_EQ(labels.encoding, u"[uuencode]"_s);
    EXPECT_TRUE(labels.attachMarked && labels.replyMarked);
    // Layout 5 shows Cc only; 6 Bcc only.
    EXPECT_FALSE(MakeHeaderButtonLabels(5, false, 1, 0, 0, 0, 0).ccMarked);
    // A mark stands for a filled list whose row is out of sight. Layout 5 shows the Cc row, so one
    // Cc address goes unmarked there, while one Bcc address is marked.
    EXPECT_TRUE(MakeHeaderButtonLabels(5, false, 0, 1, 0, 0, 0).bccMarked);
    EXPECT_TRUE(MakeHeaderButtonLabels(6, false, 1, 0, 0, 0, 0).ccMarked);
    EXPECT_EQ(MakeHeaderButtonLabels(0, false, 0, 0, 0, 1, 2).encoding, u"[BinHex]"_s);
    EXPECT_EQ(MakeHeaderButtonLabels(0, false, 0, 0, 0, 1, 0).encoding, u"[Base64]"_s);
    // A news document: its own Cc and Bcc captions.
    labels = MakeHeaderButtonLabels(4, true, 1, 1, 0, 0, 0);
    // Both lists hold one entry, yet the first caption carries no mark and the second does,
    // although layout 4 would show the Bcc row in a mail document.
    EXPECT_EQ(labels.cc, u"&News!"_s);
    EXPECT_EQ(labels.bcc, u"*&Follow..."_s);
}

// ---- Texts

TEST(HeaderBarTexts, SignatureBlockLengthCountsTheBlankLineWhenAsked)
{
    // Eight UTF-16 units: two dashes, two kanji and two line ends of two units each. The expected
    // lengths below build on this number.
    const QString signature = u"--\r\n山田\r\n"_s;
    struct Case {
        const char* name;
        QString body;
        QString signature;
        bool withBlank;
        int length;
    };
    // The result is how much to cut from the end of the body to remove the signature. With the
    // blank line asked for, up to two line ends before it count as well: 8 + 4 = 12 after a blank
    // line, 8 + 2 = 10 after a single line end, and 8 when nothing precedes it. A signature
    // followed by more text gives 0, as does an empty one.
    const Case cases[] = {
        {"not_at_end", u"本文\r\n"_s + signature + u"追記"_s, signature, true, 0},
        {"bare", signature, signature, true, 8},
        {"after_blank_line", u"本文\r\n\r\n"_s + signature, signature, true, 12},
        {"after_one_line_end", u"本文\r\n"_s + signature, signature, true, 10},
        {"blank_not_asked", u"本文\r\n\r\n"_s + signature, signature, false, 8},
        {"no_signature_chosen", u"本文\r\n"_s, QString(), true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignatureBlockLength(c.body, c.signature, c.withBlank), c.length) << c.name;
}

TEST(HeaderBarTexts, LineBreaksInAFieldBecomeBlanks)
{
    // CR and LF are each replaced by one blank, so a CR LF pair leaves two and the length does not
    // change. The Bcc text stays part of the subject and cannot begin a header line of its own.
    EXPECT_EQ(BlankLineBreaks(u"件名\r\nBcc: x@example.jp"_s), u"件名  Bcc: x@example.jp"_s);
    EXPECT_EQ(BlankLineBreaks(u"a\nb\rc"_s), u"a b c"_s);
}

TEST(HeaderBarTexts, AnExtraHeaderKeepsOnlyItsOwnWholeLines)
{
    struct Case {
        const char* name;
        QString content;
        QString checked;
    };
    // Lines are judged one at a time and dropped whole, never repaired. In the third case the
    // folded line, the text without a colon and the empty line go, and X-A and X-B remain. A lone
    // CR does not end a line, so "X-A: 1" is lost together with the Bcc behind it. Whatever
    // remains ends in CR LF, even where the input did not.
    const Case cases[] = {
        {"line_end_added", u"X-Project: Alpha"_s, u"X-Project: Alpha\r\n"_s},
        {"reserved_fields_dropped",
         u"X-Project: A\r\nBcc: spy@example.net\r\nFrom: x@example.net\r\nX-Korvi-Log: 1\r\n"_s, u"X-Project: A\r\n"_s},
        {"continuation_and_bare_text_dropped", u"X-A: 1\r\n folded\r\nno colon here\r\n\r\nX-B: 2\r\n"_s,
         u"X-A: 1\r\nX-B: 2\r\n"_s},
        {"lone_carriage_return_dropped", u"X-A: 1\rBcc: spy@example.net\r\nX-B: 2"_s, u"X-B: 2\r\n"_s},
        {"nothing_left", u"To: someone@example.net\r\n"_s, QString()},
        // Readers end the header block at a name with a blank in it, and would miss the Bcc too.
        {"blank_before_colon_dropped", u"Bcc : spy@example.net\r\nX-A: 1\r\nX B: 2\r\n"_s, u"X-A: 1\r\n"_s},
        {"own_field_without_blank_dropped", u"Message-Id:<x@example.net>\r\nReferences:<y>\r\nX-A: 1\r\n"_s,
         u"X-A: 1\r\n"_s},
        {"control_character_in_name_dropped", u"X-\u0001A: 1\r\nX-B: 2\r\n"_s, u"X-B: 2\r\n"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckedExtraHeaderText(c.content), c.checked) << c.name;
}

TEST(HeaderBarTexts, AnOutgoingExtraHeaderIsSevenBitWholeLines)
{
    OutgoingAccountSettings job;
    // Two of the five fields come through. X-Project is kept and encoded, X-Plain is kept as it
    // is, Bcc is reserved, and X-Note is dropped with the From that follows its lone CR.
    const QString lines = OutgoingExtraHeaderText(
        u"X-Project: 新製品\r\nBcc: spy@example.net\r\nX-Note: a\rFrom: evil@example.net\r\nX-Plain: ok\r\n"_s, &job);
    const QStringList split = lines.split(u"\r\n"_s);
    // Two lines that each end in CR LF split into three parts, the last one empty. ASSERT guards
    // the indexing below.
    ASSERT_EQ(split.size(), 3) << lines.toStdString();
    EXPECT_TRUE(split[0].startsWith(u"X-Project: =?"_s)) << lines.toStdString();
    EXPECT_EQ(split[1], u"X-Plain: ok"_s);
    EXPECT_TRUE(split[2].isEmpty());
    // The kanji must be gone from the whole text, not just from the start of the first line.
    for (const QChar c : lines)
        EXPECT_LT(c.unicode(), 128) << lines.toStdString();
    // No extra header must give no text at all; a bare CR LF would end the header block early.
    EXPECT_TRUE(OutgoingExtraHeaderText(QString(), &job).isEmpty());
}

TEST(HeaderBarAttachments, FortyEightAndThreeMakeFiftyAndABeep)
{
    QStringList held;
    for (int i = 0; i < 48; ++i)
        held.append(u"/tmp/a"_s + QString::number(i));
    QStringList warned;
    bool beep = false;
    // The limit is 50, so two of the three paths fit. The third is refused with a beep, and the
    // callback hears of the two added paths but not of the refused one.
    const int added = AppendAttachmentPaths(
        held, {u"/tmp/x"_s, u"/tmp/y"_s, u"/tmp/z"_s}, [&warned](const QString& path) { warned.append(path); }, &beep);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(held.size(), 50);
    EXPECT_TRUE(beep);
    EXPECT_EQ(warned, (QStringList{u"/tmp/x"_s, u"/tmp/y"_s}));
    // Full: nothing added, a beep.
    EXPECT_EQ(AppendAttachmentPaths(held, {u"/tmp/w"_s}, {}, &beep), 0);
    EXPECT_TRUE(beep);
}

TEST(HeaderBarAttachments, NamesThatDifferByCaseAreDifferentFiles)
{
    QStringList held{u"/home/taro/報告書.PDF"_s};
    // Starting at true shows that the call itself writes false when nothing was refused for lack
    // of room.
    bool beep = true;
    const int added = AppendAttachmentPaths(
        held, {u"/home/taro/報告書.pdf"_s, u"/home/taro/報告書.PDF"_s, QString(), u"/home/taro/報告書.pdf"_s}, {},
        &beep);
    // Of the four paths, the first differs from the held one by case and is added. The second is
    // already held, the third is empty, and the fourth repeats the path just added, so duplicates
    // are also checked against paths from the same call. Skipping them raises no beep.
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(beep);
    EXPECT_EQ(held, (QStringList{u"/home/taro/報告書.PDF"_s, u"/home/taro/報告書.pdf"_s}));
    EXPECT_EQ(AppendAttachmentPaths(held, {}, {}, &beep), 0);
}

}  // namespace
