/*
 * Builds and runs the page on which the server filter's schedule, defaults and rule list are
 * edited. The constructor only makes and wires the controls; OnInitDialog then loads them from the
 * public fields the caller has filled, and OnKillActive checks the controls and writes the
 * settings back. The rule buttons change the rules member at once: ComposeRule turns the condition
 * controls into a rule, and OnCopy does the reverse. Row n of the list widget shows rules[n], so
 * an edit has to change both sides together. Rule lines are formatted and parsed with itemNames_,
 * which OnInitDialog fills, so it has to run before rules are listed, exported or imported.
 */
#include "rules/filter/wall_page.h"

#include "foundation/file_io.h"
#include "foundation/input_dialog.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/filter/wall_rule_text.h"
#include "rules/sorting/dist_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the position in the prefix combo box, so the order must match the prefix texts in the
// constructor. Position 0, the plain "contains", has no bit; position 2 stores DistOperatorEquals.
// OnCopy searches the same table to get from bits back to a position.
constexpr std::array<int, 4> kPrefixBits = {0, DistOperatorNotContains, DistOperatorEquals, DistOperatorNotEquals};
// The check boxes 1200..1204 and their bits.
constexpr std::array<int, 5> kWallOptionBits
    = {DistOptionCase, DistOptionWholeWord, DistOptionKeywords, DistOptionWidthsAlike, DistOptionRegex};

// The id becomes the object name, so a control can be found by its number with findChild. The
// parent owns the combo box.
QComboBox* MakeWallCombo(int id, QWidget* parent, const QStringList& texts = {})
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    combo->addItems(texts);
    return combo;
}

// A whole number in 0..limit, or -1.
int ReadField(const QLineEdit* edit, int limit)
{
    // toInt sets ok to false for empty or non-numeric text, so a blank field gives -1 just as an
    // out-of-range one does. With limit 59, " 07 " gives 7 and "60" gives -1.
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok && value >= 0 && value <= limit ? value : -1;
}

}  // namespace

CWallPage::CWallPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(TemplateId));
    mode_
        = MakeWallCombo(ModeId, this, {u"常時行う"_s, u"指定時間内のみ行う"_s, u"指定時間以外に行う"_s, u"行わない"_s});
    // Hours sit at the even positions and minutes at the odd ones. OnInitDialog and OnKillActive
    // rely on this order.
    const std::array<int, 4> timeIds = {StartHourId, StartMinuteId, EndHourId, EndMinuteId};
    for (size_t i = 0; i < time_.size(); ++i) {
        time_[i] = new QLineEdit(this);
        time_[i]->setObjectName(QString::number(timeIds[i]));
        time_[i]->setMaxLength(2);
        time_[i]->setMaximumWidth(40);
    }
    log_ = new QCheckBox(u"削除したメールをログに残す(&G)"_s, this);
    log_->setObjectName(QString::number(LogId));
    defaultAction_ = MakeWallCombo(DefaultActionId, this, {u"ロードする"_s, u"ロードせずにサーバーに残す"_s});
    minimumSize_ = new QSpinBox(this);
    minimumSize_->setObjectName(QString::number(MinimumSizeId));
    minimumSize_->setRange(0, MaxMinimumSizeKb);
    // The position in this list is the index into kPrefixBits, so the two must be changed
    // together.
    const QStringList prefixes = {u"を含む時"_s, u"を含まない時"_s, u"と一致する時"_s, u"と一致しない時"_s};
    for (int c = 0; c < 2; ++c) {
        // The item boxes start empty because their texts are only fetched in OnInitDialog.
        item_[size_t(c)] = MakeWallCombo(c == 0 ? Item1Id : Item2Id, this);
        text_[size_t(c)] = MakeWallCombo(c == 0 ? Text1Id : Text2Id, this);
        // This has to come before the calls on lineEdit(), which is null while a combo box is not
        // editable.
        text_[size_t(c)]->setEditable(true);
        // Enter in the field must not add the typed text to the suggestions.
        text_[size_t(c)]->setInsertPolicy(QComboBox::NoInsert);
        text_[size_t(c)]->lineEdit()->setMaxLength(MaxTextChars);
        text_[size_t(c)]->setMinimumContentsLength(16);
        prefix_[size_t(c)] = MakeWallCombo(c == 0 ? Prefix1Id : Prefix2Id, this, prefixes);
        unit_[size_t(c)] = new QLabel(u"を"_s, this);
        // Connected after the prefix box and the unit label of this condition exist, since
        // OnItemChanged uses both. Filling the item box in OnInitDialog already fires this signal.
        connect(item_[size_t(c)], &QComboBox::currentIndexChanged, this, [this, c] { OnItemChanged(c); });
    }
    // The empty first entry stands for a rule with one condition. The index is stored as the
    // rule's Conjunction, so the order of the entries is part of the stored meaning.
    joiner_ = MakeWallCombo(JoinerId, this, {QString(), u"かつ"_s, u"または"_s});
    action_ = MakeWallCombo(ActionId, this, WallActionNames());
    // Same order as kWallOptionBits: ComposeRule and OnCopy pair box i with bit i.
    const QStringList optionTexts = {u"大文字小文字を区別(&S)"_s, u"単語単位で認識(&W)"_s, u"and or 条件を使用(&O)"_s,
                                     u"全半角同一視(&B)"_s, u"正規表現(&E)"_s};
    const std::array<int, 5> optionIds = {1200, 1201, 1202, 1203, 1204};
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = new QCheckBox(optionTexts[qsizetype(i)], this);
        options_[i]->setObjectName(QString::number(optionIds[i]));
    }
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(ListId));
    list_->setMinimumHeight(110);
    // A double click does the same as the copy button: it loads the rule into the controls above
    // for editing.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnCopy(); });
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { OnModeChanged(); });
    connect(joiner_, &QComboBox::currentIndexChanged, this, [this] { OnJoinerChanged(); });

    // Makes a push button that calls the given member function. Auto-default is off so that Enter
    // pressed in a field of the dialog does not press one of these buttons.
    auto button = [this](int id, const QString& text, void (CWallPage::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    auto* optionsButton = new QPushButton(u"オプション(&L)"_s, this);
    optionsButton->setObjectName(QString::number(OptionsId));
    optionsButton->setAutoDefault(false);
    auto* menu = new QMenu(optionsButton);
    menu->addAction(u"一覧(&L)..."_s, this, [this] { OnList(); })->setData(CDistDialog::ListCommand);
    menu->addAction(u"インポート(&I)..."_s, this, [this] { OnImport(); })->setData(CDistDialog::ImportCommand);
    menu->addAction(u"エクスポート(&E)..."_s, this, [this] { OnExport(); })->setData(CDistDialog::ExportCommand);
    optionsButton->setMenu(menu);

    // The buddy makes the label's Alt key move the focus to the control beside it.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* when = new QHBoxLayout;
    when->addWidget(label(u"フィルタ処理を(&F)"_s, mode_));
    when->addWidget(mode_);
    when->addWidget(label(u"時間(&T):"_s, time_[0]));
    when->addWidget(time_[0]);
    when->addWidget(new QLabel(u":"_s, this));
    when->addWidget(time_[1]);
    when->addWidget(new QLabel(u"～"_s, this));
    when->addWidget(time_[2]);
    when->addWidget(new QLabel(u":"_s, this));
    when->addWidget(time_[3]);
    when->addStretch(1);
    auto* what = new QHBoxLayout;
    what->addWidget(label(u"条件に一致しないメッセージは(&U)"_s, defaultAction_));
    what->addWidget(defaultAction_);
    what->addWidget(label(u"対象サイズ(&Z):"_s, minimumSize_));
    what->addWidget(minimumSize_);
    what->addWidget(new QLabel(u"KB 以上"_s, this));
    what->addStretch(1);
    auto* conditions = new QGridLayout;
    conditions->addWidget(label(u"項目(&1):"_s, item_[0]), 0, 0);
    conditions->addWidget(item_[0], 0, 1);
    conditions->addWidget(text_[0], 0, 2);
    conditions->addWidget(unit_[0], 0, 3);
    conditions->addWidget(prefix_[0], 0, 4);
    conditions->addWidget(label(u"条件(&J):"_s, joiner_), 1, 0);
    conditions->addWidget(joiner_, 1, 1);
    conditions->addWidget(label(u"項目(&2):"_s, item_[1]), 2, 0);
    conditions->addWidget(item_[1], 2, 1);
    conditions->addWidget(text_[1], 2, 2);
    conditions->addWidget(unit_[1], 2, 3);
    conditions->addWidget(prefix_[1], 2, 4);
    conditions->addWidget(label(u"処理(&P):"_s, action_), 3, 0);
    conditions->addWidget(action_, 3, 1, 1, 2);
    conditions->setColumnStretch(2, 1);
    auto* optionRow = new QHBoxLayout;
    for (QCheckBox* option : options_)
        optionRow->addWidget(option);
    optionRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(AddId, u"追加(&A)"_s, &CWallPage::OnAdd));
    buttons->addWidget(button(ReplaceId, u"置換(&R)"_s, &CWallPage::OnReplace));
    buttons->addWidget(button(CopyId, u"複写(&C)"_s, &CWallPage::OnCopy));
    buttons->addWidget(button(DeleteId, u"削除(&D)"_s, &CWallPage::OnDelete));
    buttons->addWidget(button(UpId, u"&Up"_s, &CWallPage::OnUp));
    buttons->addWidget(button(DownId, u"Dow&n"_s, &CWallPage::OnDown));
    buttons->addWidget(button(ToggleId, u"有効/無効(&I)"_s, &CWallPage::OnToggle));
    buttons->addStretch(1);
    buttons->addWidget(optionsButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(when);
    layout->addWidget(log_);
    layout->addLayout(what);
    layout->addLayout(conditions);
    layout->addLayout(optionRow);
    layout->addLayout(buttons);
    layout->addWidget(label(u"適用順序(&Y):"_s, list_));
    // The stretch factor gives spare height to the rule list rather than to the rows above it.
    layout->addWidget(list_, 1);
}

// Loads the controls from the public fields, so the caller must have set those first. It is meant
// to run once per page, because addItems appends and a second call would list the item names
// twice.
void CWallPage::OnInitDialog()
{
    itemNames_ = WallItemPageTexts();
    for (QComboBox* item : item_)
        item->addItems(itemNames_);
    // The clamp turns the unset value -1 into the first entry, so the box has a selection when
    // OnKillActive checks it.
    mode_->setCurrentIndex(std::clamp(mode, 0, 3));
    // Times are kept as minutes since midnight and split here: 545 shows as "9" and "05", the
    // minutes padded to two digits.
    time_[0]->setText(QString::number(windowStart / 60));
    time_[1]->setText(u"%1"_s.arg(windowStart % 60, 2, 10, QChar(u'0')));
    time_[2]->setText(QString::number(windowEnd / 60));
    time_[3]->setText(u"%1"_s.arg(windowEnd % 60, 2, 10, QChar(u'0')));
    log_->setChecked(logDeleted != 0);
    defaultAction_->setCurrentIndex(std::clamp(defaultAction, 0, 1));
    minimumSize_->setValue(std::clamp(minimumSizeKb, 0, MaxMinimumSizeKb));
    for (QComboBox* text : text_)
        text->addItems(suggestions.mid(0, 30));
    // Adding items to an empty combo box selects the first one and puts it in the edit field. The
    // text is therefore set explicitly: the first suggestion stays only if presetFirst asks for
    // it, and the second condition starts blank.
    text_[0]->setEditText(presetFirst ? suggestions.value(0) : QString());
    text_[1]->setEditText(QString());
    // The header line the user pointed at preselects the first item.
    int first = DistItemFrom;
    if (headerLineName == u"\t")
        first = DistItemHeader;
    else if (headerLineName.compare(u"From:", Qt::CaseInsensitive) == 0)
        first = DistItemFrom;
    else if (headerLineName.compare(u"Subject:", Qt::CaseInsensitive) == 0)
        first = DistItemSubject;
    else if (headerLineName.compare(u"To:", Qt::CaseInsensitive) == 0
             || headerLineName.compare(u"Newsgroups:", Qt::CaseInsensitive) == 0)
        first = DistItemTo;
    else if (!headerLineName.isEmpty()) {
        // Other header names are looked up among the item texts without regard to case, first as
        // given and then without the last character. "Reply-To:" is thus also tried as "Reply-To".
        // A name found neither way falls back to DistItemHeader.
        first = item_[0]->findText(headerLineName, Qt::MatchFixedString);
        if (first < 0)
            first = item_[0]->findText(headerLineName.chopped(1), Qt::MatchFixedString);
        if (first < 0)
            first = DistItemHeader;
    }
    item_[0]->setCurrentIndex(first);
    item_[1]->setCurrentIndex(0);
    // FilterItemAction lives outside the page and carries the action last chosen, as saved by
    // OnKillActive. A value outside 0..2 selects the first action.
    action_->setCurrentIndex(FilterItemAction >= 0 && FilterItemAction <= 2 ? FilterItemAction : 0);
    joiner_->setCurrentIndex(0);
    // Called by hand because setCurrentIndex sends no signal when the index stays the same, which
    // would leave the enabled states and unit labels unset.
    OnJoinerChanged();
    OnModeChanged();
    OnItemChanged(0);
    OnItemChanged(1);
    FillList();
    // This must stay last: OnModeChanged and OnJoinerChanged enable controls again and would undo
    // part of the lock if they ran after it.
    if (fixedByAdministrator) {
        for (QWidget* child : findChildren<QWidget*>())
            child->setEnabled(false);
    }
}

// Checks the input first and writes the public fields only once it has passed, so a refusal leaves
// them as they were. The rules are not handled here because the buttons have already changed them.
bool CWallPage::OnKillActive()
{
    std::array<int, 4> values{};
    for (size_t i = 0; i < time_.size(); ++i) {
        // Even positions are hours (0..23) and odd ones minutes (0..59).
        values[i] = ReadField(time_[i], i % 2 == 0 ? 23 : 59);
        if (values[i] < 0) {
            Refuse(time_[i]);
            return false;
        }
    }
    // 9:05 becomes 9 * 60 + 5 = 545 and 17:30 becomes 1050.
    const int start = values[0] * 60 + values[1];
    const int end = values[2] * 60 + values[3];
    // A window cannot run past midnight: 22:00 to 6:00 gives 1320 and 360 and is refused. Night
    // hours are expressed with the "outside the window" mode instead. Equal times are allowed and
    // cover one minute.
    if (end < start) {
        Refuse(time_[2]);
        return false;
    }
    if (mode_->currentIndex() < 0) {
        Refuse(mode_);
        return false;
    }
    if (defaultAction_->currentIndex() < 0) {
        Refuse(defaultAction_);
        return false;
    }
    // Remembered for the next time a page is opened. The max keeps the -1 of an empty selection
    // out of it.
    FilterItemAction = std::max(action_->currentIndex(), 0);
    mode = mode_->currentIndex();
    windowStart = start;
    windowEnd = end;
    logDeleted = log_->isChecked() ? 1 : 0;
    defaultAction = defaultAction_->currentIndex();
    minimumSizeKb = minimumSize_->value();
    return true;
}

// Signals a refused input with a beep and moves the focus to the field at fault, its text selected
// so that typing replaces it. With a null pointer it only beeps.
void CWallPage::Refuse(QWidget* focus)
{
    platform::RefusalBeep();
    if (!focus)
        return;
    focus->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        combo->lineEdit()->selectAll();
}

// A size condition is a bound in KB rather than a text match: the first condition is the lower
// bound ("or more"), the second the upper one ("or less"). The prefix box is hidden for it because
// ComposeRule stores no prefix bits with a size.
void CWallPage::OnItemChanged(int condition)
{
    const bool size = item_[size_t(condition)]->currentIndex() == WallItemSize;
    unit_[size_t(condition)]->setText(size ? (condition == 0 ? u"KB 以上"_s : u"KB 以下"_s) : u"を"_s);
    prefix_[size_t(condition)]->setVisible(!size);
}

void CWallPage::OnModeChanged()
{
    const int m = mode_->currentIndex();
    // The times matter only in the two window modes, so they are locked in the others. The values
    // stay in the fields and are still saved.
    for (QLineEdit* field : time_)
        field->setEnabled(m == WallInsideWindow || m == WallOutsideWindow);
}

void CWallPage::OnJoinerChanged()
{
    // Index 0 is the empty joiner, meaning one condition, and -1 is no selection; both lock the
    // second condition.
    const bool two = joiner_->currentIndex() > 0;
    item_[1]->setEnabled(two);
    text_[1]->setEnabled(two);
    prefix_[1]->setEnabled(two);
}

// Builds a rule from the condition controls for OnAdd and OnReplace. It fills a local rule and
// copies it out only at the end, so on false the caller's rule is untouched. Refusals are already
// signalled here, so callers just return.
bool CWallPage::ComposeRule(WallRule* rule)
{
    WallRule composed;
    composed.Enabled = 1;
    composed.Item1 = item_[0]->currentIndex();
    if (composed.Item1 < 0) {
        Refuse(nullptr);
        return false;
    }
    composed.Pattern1 = text_[0]->currentText();
    const bool size1 = composed.Item1 == WallItemSize;
    // Stays true for text conditions; only the toLongLong calls for a size can clear it.
    bool ok = true;
    // For a size, text that is not a number makes toLongLong return 0 and clear ok. "abc"
    // therefore passes the limit test and is caught by the !ok at the end, which must stay behind
    // the conversion.
    if (composed.Pattern1.isEmpty() || composed.Pattern1.size() > MaxTextChars
        || (size1 && composed.Pattern1.toLongLong(&ok) > WallSizeRuleMaxKb) || !ok) {
        Refuse(text_[0]);
        return false;
    }
    if (!size1) {
        // The prefix bit and the option bits share one integer. The case box ticked with "does not
        // contain" gives DistOperatorNotContains | DistOptionCase.
        composed.Options1 = kPrefixBits[size_t(std::clamp(prefix_[0]->currentIndex(), 0, 3))];
        for (size_t i = 0; i < options_.size(); ++i) {
            if (options_[i]->isChecked())
                composed.Options1 |= kWallOptionBits[i];
        }
    }
    const int joiner = joiner_->currentIndex();
    // Without a joiner the second condition is skipped and the rule keeps its default values
    // there, whatever the disabled controls show.
    if (joiner == DistAnd || joiner == DistOr) {
        composed.Conjunction = joiner;
        composed.Item2 = item_[1]->currentIndex();
        if (composed.Item2 < 0) {
            Refuse(nullptr);
            return false;
        }
        composed.Pattern2 = text_[1]->currentText();
        const bool size2 = composed.Item2 == WallItemSize;
        if (composed.Pattern2.isEmpty() || composed.Pattern2.size() > MaxTextChars
            || (size2 && composed.Pattern2.toLongLong(&ok) > WallSizeRuleMaxKb) || !ok) {
            Refuse(text_[1]);
            return false;
        }
        // Two sizes must also fit together under the chosen joiner. Both texts have been converted
        // successfully above, so they are converted again without checking ok.
        if (size1 && size2
            && !WallSizeOrderValid(joiner, composed.Pattern1.toLongLong(), composed.Pattern2.toLongLong())) {
            Refuse(text_[1]);
            return false;
        }
        // Only the prefix goes into Options2. The option check boxes are stored once, in Options1,
        // and OnCopy reads them from there.
        if (!size2)
            composed.Options2 = kPrefixBits[size_t(std::clamp(prefix_[1]->currentIndex(), 0, 3))];
    }
    composed.WallAction = action_->currentIndex();
    if (composed.WallAction < 0) {
        Refuse(action_);
        return false;
    }
    *rule = composed;
    return true;
}

// Rebuilds the rows from rules. Clearing also drops the selection, so the single-rule edits use
// UpdateLine or addItem instead.
void CWallPage::FillList()
{
    list_->clear();
    for (int row = 0; row < rules.size(); ++row)
        list_->addItem(FormatWallRuleLine(rules[row], itemNames_));
}

void CWallPage::UpdateLine(int row)
{
    // item() returns null for a row the list does not have, in which case nothing is updated.
    if (QListWidgetItem* line = list_->item(row))
        line->setText(FormatWallRuleLine(rules[row], itemNames_));
}

// The current row can remain set while nothing is highlighted, so the selection is checked as
// well. The result is a valid index into both rules and the list, or -1.
int CWallPage::SelectedRow() const
{
    const int row = list_->currentRow();
    return row >= 0 && row < rules.size() && list_->item(row)->isSelected() ? row : -1;
}

void CWallPage::SelectRow(int row)
{
    // A row outside the list is ignored, so callers may pass -1 when no rule is left.
    if (row >= 0 && row < list_->count())
        list_->setCurrentRow(row);
}

void CWallPage::OnAdd()
{
    // Tested before the controls are read, so a full list beeps without moving the focus to a
    // field.
    if (rules.size() >= MaxWallRules) {
        platform::RefusalBeep();
        return;
    }
    WallRule rule;
    if (!ComposeRule(&rule))
        return;
    rules << rule;
    list_->addItem(FormatWallRuleLine(rule, itemNames_));
    // Selecting the new last row lets the next button press act on the rule just added.
    SelectRow(int(rules.size()) - 1);
}

void CWallPage::OnReplace()
{
    const int row = SelectedRow();
    WallRule rule;
    if (row < 0) {
        platform::RefusalBeep();
        return;
    }
    if (!ComposeRule(&rule))
        return;
    // ComposeRule returns an enabled rule, so the old state is carried over; otherwise replacing a
    // disabled rule would switch it on.
    rule.Enabled = rules[row].Enabled;
    rules[row] = rule;
    UpdateLine(row);
    SelectRow(row);
}

// Loads the selected rule into the condition controls, the reverse of ComposeRule. The rule list
// itself is not changed.
void CWallPage::OnCopy()
{
    const int row = SelectedRow();
    if (row < 0) {
        platform::RefusalBeep();
        return;
    }
    const WallRule& rule = rules[row];
    // Finds the combo position for a stored prefix bit. Position 0 has no bit to test, so it is
    // the answer when none of the others is set: DistOperatorEquals gives 2, and 0 gives 0.
    auto prefixIndex = [](int options) {
        for (size_t i = kPrefixBits.size() - 1; i > 0; --i) {
            if (options & kPrefixBits[i])
                return int(i);
        }
        return 0;
    };
    item_[0]->setCurrentIndex(rule.Item1);
    text_[0]->setEditText(rule.Pattern1);
    // The option bits share Options1 with the prefix, so they are masked out before the lookup.
    prefix_[0]->setCurrentIndex(prefixIndex(rule.Options1 & ~DistMatchOptionMask));
    for (size_t i = 0; i < options_.size(); ++i)
        options_[i]->setChecked((rule.Options1 & kWallOptionBits[i]) != 0);
    joiner_->setCurrentIndex(std::clamp(rule.Conjunction, 0, 2));
    if (rule.Conjunction != DistOneCondition) {
        item_[1]->setCurrentIndex(rule.Item2);
        text_[1]->setEditText(rule.Pattern2);
        prefix_[1]->setCurrentIndex(prefixIndex(rule.Options2));
    } else {
        // Clears the second item, so that ComposeRule refuses a joined rule until an item is
        // chosen there.
        item_[1]->setCurrentIndex(-1);
        text_[1]->setEditText(QString());
    }
    action_->setCurrentIndex(std::clamp(rule.WallAction, 0, 2));
    // Needed even though the boxes were just set, since an index that did not change sends no
    // signal.
    OnJoinerChanged();
    OnItemChanged(0);
    OnItemChanged(1);
}

void CWallPage::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    rules.removeAt(row);
    // takeItem removes the row and hands its ownership to the caller, so it has to be deleted
    // here.
    delete list_->takeItem(row);
    // The same row number now holds the following rule. After deleting row 2 of three, min(2, 1)
    // selects the new last row; after deleting the only rule the result is -1 and nothing is
    // selected.
    SelectRow(std::min(row, int(rules.size()) - 1));
}

void CWallPage::OnUp()
{
    const int row = SelectedRow();
    if (row <= 0 || rules.size() < 2)
        return;
    // The two rules trade places, then both rows are rewritten, and the selection follows the
    // moved rule so that repeated presses keep moving it.
    rules.swapItemsAt(row, row - 1);
    UpdateLine(row - 1);
    UpdateLine(row);
    SelectRow(row - 1);
}

void CWallPage::OnDown()
{
    const int row = SelectedRow();
    // The last row has no neighbour below. With no selection the row is -1 and nothing happens
    // either.
    if (row < 0 || row + 1 >= rules.size())
        return;
    rules.swapItemsAt(row, row + 1);
    UpdateLine(row);
    UpdateLine(row + 1);
    SelectRow(row + 1);
}

void CWallPage::OnToggle()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Any nonzero value counts as enabled and becomes 0; 0 becomes 1.
    rules[row].Enabled = rules[row].Enabled != 0 ? 0 : 1;
    UpdateLine(row);
}

void CWallPage::OnList()
{
    QString text;
    // The rules are numbered from 001 in the order of the list, in the same line format as the
    // export uses after the number.
    for (int i = 0; i < rules.size(); ++i)
        text += u"%1 "_s.arg(i + 1, 3, 10, QChar(u'0')) + FormatWallRuleLine(rules[i], itemNames_) + u"\r\n"_s;
    CDistListDialog dialog(this);
    dialog.text = text;
    dialog.title = StringTableText(FilterListTitleStringId);
    platform::RunModalDialog(u"CDistListDialog"_s, [&dialog] { return dialog.DoModal(); });
}

void CWallPage::OnExport()
{
    // One blocked pattern refuses the whole export. This runs before a file name is asked for, so
    // no partial file is written.
    for (const WallRule& rule : rules) {
        if (DistPatternBlocksExport(rule.Pattern1) || DistPatternBlocksExport(rule.Pattern2)) {
            MessageBoxByStringId(ExportPatternRefusedStringId, platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
    }
    if (rules.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    QString text;
    for (const WallRule& rule : rules)
        text += FormatWallRuleLine(rule, itemNames_) + u"\r\n"_s;
    // The caller supplies the file dialog. Without that callback the path is empty, which is
    // treated like a cancelled dialog: a quiet return.
    const QString path = askExportFile ? askExportFile(LimitAttachmentName(accountName + u"_filter.txt"_s)) : QString();
    if (path.isEmpty())
        return;
    if (!WriteWideBufferToFile(path, text, false))
        platform::RefusalBeep();
}

void CWallPage::OnImport()
{
    // A missing callback or an empty path ends the import without a beep; only a file that cannot
    // be read, or that yields no text, gets one.
    const QString path = askImportFile ? askImportFile() : QString();
    if (path.isEmpty())
        return;
    bool ok = false;
    const QString text = ReadUnicodeTextFile(path, DistImportMaxBytes, &ok, true);
    if (!ok || text.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    ImportText(text);
}

// Appends the rules found in the text to the existing ones. Rules already taken over stay even if
// the user stops at a bad line.
void CWallPage::ImportText(const QString& text)
{
    if (rules.size() >= MaxWallRules) {
        MessageBoxByStringId(RuleLimitStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const qsizetype before = rules.size();
    // Lines end in CR LF, as OnExport writes them. The cut happens before blank and comment lines
    // are skipped, so those count toward the limit too.
    const QStringList lines = text.split(u"\r\n"_s).mid(0, WallImportMaxLines);
    // Declared outside the loop because the check below continues from the line where reading
    // stopped.
    qsizetype index = 0;
    for (; index < lines.size() && rules.size() < MaxWallRules; ++index) {
        const QString line = lines[index].trimmed();
        if (line.isEmpty() || line.startsWith(u"//"))
            continue;
        WallRule rule;
        if (ParseWallRuleLine(line, itemNames_, &rule)) {
            rules << rule;
            continue;
        }
        // A line that cannot be parsed is shown to the user: OK skips it and goes on, while
        // another answer ends the import.
        CErroraDialog question(this);
        question.m_text = line + u"\r\n\r\n"_s + StringTableText(BadFilterLineStringId);
        if (platform::RunModalDialog(u"CErroraDialog"_s, [&question] { return question.DoModal(); }) != platform::IDOK)
            break;
    }
    // Lines left over once the page is full: the limit is told.
    if (rules.size() >= MaxWallRules) {
        // Only a real rule line among the rest is worth a message. With 98 rules and five rule
        // lines in the file, two are added, index stops at 2 and the third line triggers it;
        // trailing blank lines or comments alone do not.
        for (; index < lines.size(); ++index) {
            const QString line = lines[index].trimmed();
            if (!line.isEmpty() && !line.startsWith(u"//")) {
                MessageBoxByStringId(RuleLimitStringId, platform::MB_OK | platform::MB_ICONWARNING);
                break;
            }
        }
    }
    // Rows are not added during the loop, so the list is rebuilt once here, and left alone with
    // its selection if nothing was imported.
    if (rules.size() != before)
        FillList();
}
