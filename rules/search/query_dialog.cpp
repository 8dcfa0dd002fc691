/*
 * Lets the user edit a query and copies it between the controls and m_settings. DoModal fills the
 * controls through OnInitDialog, runs the dialog, and accept writes the settings back only after
 * its checks pass, so a cancelled or refused dialog leaves them as they were. While the place is
 * the condition entry, the field buttons are shown and write braced terms into the text through
 * InsertQueryFieldTerm; accept then has the query parser check the text. The Update methods derive
 * which controls are enabled or visible from the present state of others.
 */
#include "rules/search/query_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "mail/mark_manager.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_table.h"
#include "rules/search/query_maneger.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMarkEntryCount = 9;
constexpr int kMarkSwatchWidth = 18;

// The lowest byte is red and the third is blue, the reverse of the usual RGB order: 0x00FF8000
// gives red 0, green 128, blue 255.
QColor ColourOfRef(quint32 colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The mark entries: a swatch in the mark's colour, then its name; the last entry is any mark.
class MarkEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row number alone decides what is drawn, so the rows must stay in mark order; the
        // item's own text is not used here.
        const int entry = index.row();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool enabled = option.state.testFlag(QStyle::State_Enabled);
        painter->save();
        // The row background goes first, since the swatch and the name are painted over it.
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        QRect swatch(option.rect.left() + 2, option.rect.top() + 2, kMarkSwatchWidth, option.rect.height() - 4);
        QString name;
        QColor colour = option.palette.color(QPalette::Base);
        bool markEnabled = true;
        if (entry < kQueryAnyMark) {
            quint32 value = 0;
            qint32 background = 0;
            TheMarkManager().GetMarkColors(entry, value, background);
            colour = ColourOfRef(value);
            // A mark reported as off is drawn in the disabled text colour further down, but its
            // row can still be chosen.
            markEnabled = TheMarkManager().GetMarkName(entry, name) != 0;
            if (name.isEmpty())
                name = u"マーク%1"_s.arg(entry + 1);
        } else {
            name = u"すべて"_s;
        }
        painter->fillRect(swatch, colour);
        painter->setPen(Qt::black);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the outline is shrunk to stay within the filled swatch.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (!markEnabled || !enabled)
            text = option.palette.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(text);
        // The swatch starts 2 pixels in and is 18 wide, so it ends at 20; the text starts at 24,
        // leaving a gap of 4.
        const QRect textRect = option.rect.adjusted(kMarkSwatchWidth + 6, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, name);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Keeps a row at least 4 pixels taller than the font, which offsets the 2 pixels the
        // swatch leaves free above and below.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4));
        return size;
    }
};

// Blanks at the ends are ignored, so "{s=x} or " counts as joined and InsertQueryFieldTerm appends
// the next term without a second joiner.
bool EndsInJoiner(const QString& text)
{
    const QString trimmed = QStringView(text).trimmed().toString();
    return trimmed.endsWith(u"or"_s, Qt::CaseInsensitive) || trimmed.endsWith(u"and"_s, Qt::CaseInsensitive);
}

}  // namespace

QString InsertQueryFieldTerm(const QString& text, int kind, bool orJoiner, qsizetype* caret)
{
    const QString opener = QueryTermOpener(kind).toString();
    // A kind outside the known terms has no opener and gives the null string, which OnFieldButton
    // answers with a beep.
    if (opener.isEmpty())
        return {};
    QString result;
    // Text without braces becomes the content of the new term: "abc" with the subject kind turns
    // into "{s=abc}" and the caret lands at 3. Empty text gives "{s=}".
    if (text.isEmpty() || (!text.contains(u'{') && !text.contains(u'}'))) {
        result = opener + text + u'}';
    } else {
        // Text with a brace is taken as a condition and extended: "{s=abc}" with the sender kind
        // becomes "{s=abc} and {f=}". The new opener is at 12, so the caret is set to 15, just
        // before the closing brace.
        result = text;
        if (!EndsInJoiner(text))
            result += orJoiner ? u" or "_s : u" and "_s;
        result += opener + u'}';
    }
    // The finished text is checked for each kind, not just the one inserted, so a repeated opener
    // the user typed by hand also refuses the button. The caret is left unset in that case.
    for (int other = QueryTermBody; other <= QueryTermRecipient; ++other) {
        const QStringView otherOpener = QueryTermOpener(other);
        const qsizetype first = result.indexOf(otherOpener);
        if (first >= 0 && result.indexOf(otherOpener, first + 1) >= 0)
            return QString();
    }
    *caret = result.indexOf(opener) + opener.size();
    return result;
}

CQueryDialog::CQueryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"クエリー"_s);

    auto* textLabel = new QLabel(u"検索する文字列(&N):"_s, this);
    text_ = new QComboBox(this);
    text_->setObjectName(QString::number(TextId));
    text_->setEditable(true);
    // Keeps Enter from adding the typed text to the list; the entries come from m_history in
    // OnInitDialog.
    text_->setInsertPolicy(QComboBox::NoInsert);
    text_->setMinimumContentsLength(40);
    textLabel->setBuddy(text_);

    auto* fieldRow = new QHBoxLayout;
    for (int i = 0; i < FieldButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(FirstFieldButtonId + i));
        button->setText(StringTableText(FirstFieldTextStringId + i));
        button->setAutoRaise(true);
        // The button can be reached with Tab, but a mouse click does not move the focus to it.
        button->setFocusPolicy(Qt::TabFocus);
        // Button i stands for the i-th term kind, so the ids, the string table texts and the kinds
        // must all run in the same order. The kind is captured by value because the loop variable
        // is gone when the click comes.
        const int kind = QueryTermBody + i;
        connect(button, &QToolButton::clicked, this, [this, kind] { OnFieldButton(kind); });
        fieldButtons_[i] = button;
        fieldRow->addWidget(button);
    }
    fieldRow->addStretch();

    auto* placeLabel = new QLabel(u"検索する場所(&P):"_s, this);
    place_ = new QComboBox(this);
    place_->setObjectName(QString::number(PlaceId));
    // The entry's index is stored as the place and compared with QueryPlaceCondition, so the order
    // here must match the place constants.
    place_->addItems({u"本文+ヘッダ"_s, u"本文"_s, u"ヘッダ"_s, u"件名"_s, u"差出人"_s, u"宛先"_s, u"書式で指定"_s});
    placeLabel->setBuddy(place_);
    auto* rangeLabel = new QLabel(u"検索する範囲(&A):"_s, this);
    range_ = new QComboBox(this);
    range_->setObjectName(QString::number(RangeId));
    // The index is stored as the range, so entries must not be reordered without changing what a
    // stored range means.
    range_->addItems({u"現在のフォルダ"_s, u"現在+下位フォルダ"_s, u"現在のアカウント"_s, u"すべてのアカウント"_s});
    rangeLabel->setBuddy(range_);

    matchCase_ = MakeCheckBox(MatchCaseId, u"大文字と小文字を区別(&C)"_s, this);
    widthsDistinct_ = MakeCheckBox(WidthsDistinctId, u"半角と全角を区別(&D)"_s, this);
    regularExpression_ = MakeCheckBox(RegularExpressionId, u"正規表現を使用(&R)"_s, this);
    escapeSequence_ = MakeCheckBox(EscapeSequenceId, u"エスケープシーケンスを使用(&E)"_s, this);
    andOr_ = MakeCheckBox(AndOrId, u"and or 条件を使用(&M) "_s, this);
    wholeWord_ = MakeCheckBox(WholeWordId, u"単語単位で検索(&W)"_s, this);
    keepPosition_ = MakeCheckBox(KeepPositionId, u"結果画面は前の位置とサイズで表示(&Z)"_s, this);
    noHistory_ = MakeCheckBox(NoHistoryId, u"\"検索する文字列\"の履歴は残さない(&X)"_s, this);

    startOn_ = MakeCheckBox(StartOnId, u"開始日付(&G)"_s, this);
    startDate_ = new QDateEdit(this);
    startDate_->setObjectName(QString::number(StartDateId));
    startDate_->setCalendarPopup(true);
    startDate_->setDisplayFormat(u"yyyy/MM/dd"_s);
    endOn_ = MakeCheckBox(EndOnId, u"最終日付(&J)"_s, this);
    endDate_ = new QDateEdit(this);
    endDate_->setObjectName(QString::number(EndDateId));
    endDate_->setCalendarPopup(true);
    endDate_->setDisplayFormat(u"yyyy/MM/dd"_s);
    unread_ = MakeCheckBox(UnreadId, u"未読(&U)"_s, this);
    read_ = MakeCheckBox(ReadId, u"既読(&V)"_s, this);
    markOn_ = MakeCheckBox(MarkOnId, u"マーク(&Q)"_s, this);
    // Room for a whole date beside the calendar button.
    const int dateWidth = fontMetrics().horizontalAdvance(u"0000/00/00"_s) + 48;
    startDate_->setMinimumWidth(dateWidth);
    endDate_->setMinimumWidth(dateWidth);
    mark_ = new QComboBox(this);
    mark_->setObjectName(QString::number(MarkId));
    // setItemDelegate does not take ownership; the combo box as parent is what frees the delegate.
    mark_->setItemDelegate(new MarkEntryDelegate(mark_));
    // The popup rows are painted by the delegate, while these texts serve the closed box, so both
    // build the name in the same way, with the numbered name for a mark without one.
    for (int i = 0; i < kMarkEntryCount; ++i) {
        QString name;
        if (i < kQueryAnyMark)
            TheMarkManager().GetMarkName(i, name);
        mark_->addItem(i < kQueryAnyMark ? (name.isEmpty() ? u"マーク%1"_s.arg(i + 1) : name) : u"すべて"_s);
    }

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* fields = new QGridLayout;
    fields->addWidget(textLabel, 0, 0);
    fields->addWidget(text_, 0, 1, 1, 3);
    fields->addLayout(fieldRow, 1, 1, 1, 3);
    fields->addWidget(placeLabel, 2, 0);
    fields->addWidget(place_, 2, 1);
    fields->addWidget(rangeLabel, 2, 2);
    fields->addWidget(range_, 2, 3);
    auto* options = new QGridLayout;
    options->addWidget(matchCase_, 0, 0);
    options->addWidget(widthsDistinct_, 0, 1);
    options->addWidget(regularExpression_, 1, 0);
    options->addWidget(escapeSequence_, 1, 1);
    options->addWidget(andOr_, 2, 0);
    options->addWidget(wholeWord_, 2, 1);
    options->addWidget(keepPosition_, 3, 0, 1, 2);
    options->addWidget(noHistory_, 4, 0, 1, 2);
    auto* limitsBox = new QGroupBox(u"条件"_s, this);
    auto* limits = new QGridLayout(limitsBox);
    limits->addWidget(startOn_, 0, 0);
    limits->addWidget(startDate_, 0, 1);
    limits->addWidget(endOn_, 1, 0);
    limits->addWidget(endDate_, 1, 1);
    limits->addWidget(unread_, 2, 0);
    limits->addWidget(read_, 2, 1);
    limits->addWidget(markOn_, 3, 0);
    limits->addWidget(mark_, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    lower->addWidget(limitsBox);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // Each pair is chained to the one before, so the array order is the Tab order. The field
    // buttons are listed one by one: a change of FieldButtonCount needs a change here too.
    QWidget* order[] = {text_,
                        fieldButtons_[0],
                        fieldButtons_[1],
                        fieldButtons_[2],
                        fieldButtons_[3],
                        fieldButtons_[4],
                        place_,
                        range_,
                        matchCase_,
                        widthsDistinct_,
                        regularExpression_,
                        escapeSequence_,
                        andOr_,
                        wholeWord_,
                        keepPosition_,
                        noHistory_,
                        startOn_,
                        startDate_,
                        endOn_,
                        endDate_,
                        unread_,
                        read_,
                        markOn_,
                        mark_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // These handlers run only when a value changes. OnInitDialog therefore calls the Update
    // methods itself, as a box set to the state it already has sends no signal.
    connect(regularExpression_, &QCheckBox::toggled, this, [this] { UpdateAndOr(); });
    connect(widthsDistinct_, &QCheckBox::toggled, this, [this] { UpdateAndOr(); });
    connect(place_, &QComboBox::currentIndexChanged, this, [this] { UpdateFieldButtons(); });
    connect(startOn_, &QCheckBox::toggled, this, [this] { UpdateLimits(); });
    connect(endOn_, &QCheckBox::toggled, this, [this] { UpdateLimits(); });
    connect(markOn_, &QCheckBox::toggled, this, [this] { UpdateLimits(); });
    // Unread and read exclude each other, yet both may be off. Clearing the other box sends its
    // toggled signal with on false, so the two handlers do not call each other endlessly.
    connect(unread_, &QCheckBox::toggled, this, [this](bool on) {
        if (on && read_->isChecked())
            read_->setChecked(false);
    });
    connect(read_, &QCheckBox::toggled, this, [this](bool on) {
        if (on && unread_->isChecked())
            unread_->setChecked(false);
    });
}

void CQueryDialog::UpdateAndOr()
{
    // The and/or option can be changed only in a search without regular expressions that tells
    // widths apart. Greying keeps the tick, and accept stores it either way.
    andOr_->setEnabled(!regularExpression_->isChecked() && widthsDistinct_->isChecked());
}

void CQueryDialog::UpdateFieldButtons()
{
    // The buttons are hidden rather than greyed for other places, because the braced terms have a
    // meaning only in a condition.
    const bool condition = place_->currentIndex() == QueryPlaceCondition;
    for (QToolButton* button : fieldButtons_)
        button->setVisible(condition);
}

void CQueryDialog::UpdateLimits()
{
    // A date or mark stays in its control while greyed, so ticking the box again brings it back.
    startDate_->setEnabled(startOn_->isChecked());
    endDate_->setEnabled(endOn_->isChecked());
    mark_->setEnabled(markOn_->isChecked());
}

QString CQueryDialog::Text() const
{
    return text_->currentText();
}

void CQueryDialog::OnInitDialog()
{
    const QuerySettingsBlock& s = m_settings;
    // Clearing first lets the dialog be shown again without doubling the history entries.
    text_->clear();
    text_->addItems(m_history);
    // Falls back to the first history entry; value(0) yields an empty string when there is no
    // history.
    text_->setEditText(!s.text.isEmpty() ? s.text : m_history.value(0));
    // A stored index outside the list falls back to the first entry, here and for the range, so
    // both boxes start with a selection.
    place_->setCurrentIndex(s.place >= 0 && s.place < kQueryPlaceCount ? s.place : 0);
    range_->setCurrentIndex(s.range >= 0 && s.range < kQueryRangeCount ? s.range : 0);
    matchCase_->setChecked(s.matchCase != 0);
    widthsDistinct_->setChecked(s.widthsDistinct != 0);
    regularExpression_->setChecked(s.regularExpression != 0);
    escapeSequence_->setChecked(s.escapeSequence != 0);
    andOr_->setChecked(s.andOr != 0);
    wholeWord_->setChecked(s.wholeWord != 0);
    keepPosition_->setChecked(s.keepPosition != 0);
    noHistory_->setChecked(m_noHistory != 0);
    // Seconds are turned into a local date, the counterpart of the local midnight that accept
    // stores.
    startDate_->setDate(QDateTime::fromSecsSinceEpoch(s.startDate).date());
    endDate_->setDate(QDateTime::fromSecsSinceEpoch(s.endDate).date());
    startOn_->setChecked(s.startOn != 0);
    endOn_->setChecked(s.endOn != 0);
    unread_->setChecked(s.unreadOnly != 0);
    // If the settings hold both limits, checking this box clears the unread box through its
    // handler, so read wins.
    read_->setChecked(s.readOnly != 0);
    markOn_->setChecked(s.markOn != 0);
    // Unlike place and range, a mark index out of range leaves the box without a selection.
    mark_->setCurrentIndex(s.markIndex >= 0 && s.markIndex < kMarkEntryCount ? s.markIndex : -1);
    // Must follow the settings of the boxes, since the three methods read their present state.
    UpdateAndOr();
    UpdateFieldButtons();
    UpdateLimits();
    text_->setFocus(Qt::OtherFocusReason);
    text_->lineEdit()->selectAll();
}

int CQueryDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CQueryDialog::Refuse(QWidget* focus, bool selectText)
{
    // The dialog stays open because accept returns without reaching QDialog::accept; the focus
    // shows which control was refused.
    platform::RefusalBeep();
    focus->setFocus(Qt::OtherFocusReason);
    if (selectText)
        text_->lineEdit()->selectAll();
}

void CQueryDialog::OnFieldButton(int kind)
{
    // Holding Ctrl or Shift during the click joins the new term with "or" instead of "and".
    const bool orJoiner = QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    qsizetype caret = 0;
    const QString result = InsertQueryFieldTerm(Text(), kind, orJoiner, &caret);
    // Null means refused, and the text is left alone. An inserted term is never null, as it holds
    // at least the opener and a brace.
    if (result.isNull()) {
        platform::RefusalBeep();
        return;
    }
    text_->setEditText(result);
    text_->setFocus(Qt::OtherFocusReason);
    // setEditText leaves the cursor at the end of the text, so the caret is placed last, inside
    // the new term.
    text_->lineEdit()->setCursorPosition(int(caret));
}

void CQueryDialog::accept()
{
    const QString text = Text();
    // The length counts UTF-16 units, and a text of exactly the limit still passes.
    if (text.size() > kQueryTextLimit) {
        Refuse(text_, true);
        return;
    }
    if (place_->currentIndex() < 0) {
        Refuse(place_, false);
        return;
    }
    if (range_->currentIndex() < 0) {
        Refuse(range_, false);
        return;
    }
    if (place_->currentIndex() == QueryPlaceCondition) {
        std::array<QString, kQueryTermSlots> texts;
        std::array<int, kQueryTermSlots> joiners{};
        std::array<int, kQueryTermSlots> kinds{};
        // Parsed only to see whether it is a valid condition; the terms are dropped, and
        // CQueryManeger parses the text again for the search.
        if (ParseQueryConditionString(text, texts, joiners, kinds) == 0) {
            Refuse(text_, true);
            return;
        }
    }
    if (unread_->isChecked() && read_->isChecked()) {
        Refuse(unread_, false);
        return;
    }
    // The controls are copied only from here on, after the last check that can refuse.
    QuerySettingsBlock& s = m_settings;
    s.text = text;
    s.place = place_->currentIndex();
    s.range = range_->currentIndex();
    s.matchCase = matchCase_->isChecked();
    s.widthsDistinct = widthsDistinct_->isChecked();
    s.regularExpression = regularExpression_->isChecked();
    s.escapeSequence = escapeSequence_->isChecked();
    s.andOr = andOr_->isChecked();
    s.wholeWord = wholeWord_->isChecked();
    s.keepPosition = keepPosition_->isChecked();
    // Kept beside the settings block, not in it.
    m_noHistory = noHistory_->isChecked();
    s.startDate = QDateTime(startDate_->date(), QTime(0, 0)).toSecsSinceEpoch();
    // This is the midnight that begins the end day; PassesQueryFilters adds a day so that the day
    // itself is included.
    s.endDate = QDateTime(endDate_->date(), QTime(0, 0)).toSecsSinceEpoch();
    s.startOn = startOn_->isChecked();
    s.endOn = endOn_->isChecked();
    s.unreadOnly = unread_->isChecked();
    s.readOnly = read_->isChecked();
    s.markOn = markOn_->isChecked();
    s.markIndex = mark_->currentIndex();
    QDialog::accept();
}
