/*
 * Edits the mail sorting rules in three sets (receive, send, local), shows them as text, and edits
 * the custom header field names in a dialog of its own. The caller fills the public inputs, then
 * OnInitDialog splits inputRules into sets. The buttons change working, a copy of the shown set
 * whose rows match the list lines one to one. ComposeRule turns the controls into a rule and
 * LoadRuleIntoControls does the reverse. StoreWorking has to run before the sets are read as a
 * whole, and OnOK joins them into inputRules again.
 */
#include "rules/sorting/dist_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/file_io.h"
#include "foundation/input_dialog.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <numeric>

using namespace Qt::StringLiterals;

// Static, so that the next dialog created in the same run opens on the set shown last.
int CDistDialog::shownSet = DistSetReceive;

namespace {

// Data kept on the tree items: the folder's path and the account number. Account items and
// placeholders carry no path, which is how TreeFolder tells them from folders.
constexpr int kPathRole = Qt::UserRole;
constexpr int kAccountRole = Qt::UserRole + 1;

// The combo index is compared directly with the action constants of CDistDialog, so the order here
// must match them. The last four texts, indexes 7 to 10, must also stand in the order of
// kFlagActions.
const QStringList& ActionTexts()
{
    static const QStringList texts = {u"移動"_s,
                                      u"マーク"_s,
                                      u"移動+マーク"_s,
                                      u"サウンド"_s,
                                      u"移動+サウンド"_s,
                                      u"マーク+サウンド"_s,
                                      u"移動+マーク+サウンド"_s,
                                      u"サーバーに残す"_s,
                                      u"サーバーから削除"_s,
                                      u"既読にする"_s,
                                      u"新着アイコン表示しない"_s};
    return texts;
}

// Indexed by the operator combo. Index 0, "contains", has no bit of its own, so a rule without any
// operator bit reads back as "contains".
constexpr std::array<int, 4> kOperatorBits = {0, DistOperatorNotContains, DistOperatorEquals, DistOperatorNotEquals};
// In the order of the check boxes in options_; optionTexts and optionIds in the constructor have
// to change together with it.
constexpr std::array<int, 5> kOptionBits
    = {DistOptionCase, DistOptionWholeWord, DistOptionKeywords, DistOptionWidthsAlike, DistOptionRegex};
// Indexed by action - LeaveOnServer. These actions are single bits in the rule's Action, beside
// the mark and sound numbers.
constexpr std::array<int, 4> kFlagActions
    = {DistActionLeaveOnServer, DistActionDeleteOnServer, DistActionMarkRead, DistActionNoNewMailIcon};

bool ActionMoves(int action)
{
    return action == CDistDialog::Move || action == CDistDialog::MoveMark || action == CDistDialog::MoveSound
           || action == CDistDialog::MoveMarkSound;
}
bool ActionMarks(int action)
{
    return action == CDistDialog::Mark || action == CDistDialog::MoveMark || action == CDistDialog::MarkSound
           || action == CDistDialog::MoveMarkSound;
}
// Relies on the four actions with a sound being consecutive, from Sound to MoveMarkSound; an
// action added between them would count as a sound action.
bool ActionSounds(int action)
{
    return action >= CDistDialog::Sound && action <= CDistDialog::MoveMarkSound;
}

// Draws the mark's colour as a 12 by 12 icon with a black frame. A one pixel pen draws a rectangle
// one pixel wider and higher than its size, so 11 by 11 reaches the last row and column. An
// invalid colour gives a black box.
QIcon ColourBox(const QColor& colour)
{
    QPixmap box(12, 12);
    box.fill(colour.isValid() ? colour : QColor(Qt::black));
    QPainter painter(&box);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 11, 11);
    return QIcon(box);
}

QComboBox* MakeCombo(int id, QWidget* parent, const QStringList& texts = {})
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    combo->addItems(texts);
    return combo;
}

// Counts the stored sets only. While the shown set has unsaved edits in working, TotalRules gives
// the right number instead.
int PageTotal(const std::array<QList<DistRule>, 3>& sets)
{
    return int(sets[0].size() + sets[1].size() + sets[2].size());
}

}  // namespace

CDistDialog::CDistDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(TemplateId));
    set_ = MakeCombo(SetId, this, {u"受信"_s, u"送信"_s, u"ローカル"_s});
    const QStringList operators = {u"を含む時"_s, u"を含まない時"_s, u"と一致する時"_s, u"と一致しない時"_s};
    for (int c = 0; c < 2; ++c) {
        item_[size_t(c)] = MakeCombo(c == 0 ? Item1Id : Item2Id, this);
        pattern_[size_t(c)] = MakeCombo(c == 0 ? Pattern1Id : Pattern2Id, this);
        pattern_[size_t(c)]->setEditable(true);
        pattern_[size_t(c)]->setInsertPolicy(QComboBox::NoInsert);
        // The line edit exists only once the combo is editable, so setEditable has to come before
        // this. ComposeRule checks the same limit again.
        pattern_[size_t(c)]->lineEdit()->setMaxLength(MaxPatternChars);
        pattern_[size_t(c)]->setMinimumContentsLength(16);
        operator_[size_t(c)] = MakeCombo(c == 0 ? Operator1Id : Operator2Id, this, operators);
    }
    conjunction_ = MakeCombo(ConjunctionId, this, {QString(), u"かつ"_s, u"または"_s});
    action_ = MakeCombo(ActionId, this, ActionTexts());
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::number(TreeId));
    tree_->setHeaderHidden(true);
    tree_->setMinimumHeight(120);
    mark_ = MakeCombo(MarkId, this);
    sound_ = MakeCombo(SoundId, this);
    const QStringList optionTexts = {u"大文字小文字を区別(&C)"_s, u"単語単位で認識(&W)"_s, u"and or 条件を使用(&O)"_s,
                                     u"全半角同一視(&B)"_s, u"正規表現(&E)"_s};
    const std::array<int, 5> optionIds = {CaseId, WholeWordId, KeywordsId, WidthsId, RegexId};
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = new QCheckBox(optionTexts[qsizetype(i)], this);
        options_[i]->setObjectName(QString::number(optionIds[i]));
    }
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(ListId));
    list_->setMinimumHeight(110);
    through_ = new QCheckBox(u"条件はスルーしてチェック(&T)"_s, this);
    through_->setObjectName(QString::number(ThroughId));

    // Auto default is switched off so that Enter in a surrounding dialog does not press one of
    // these buttons while a pattern is being typed.
    auto button = [this](int id, const QString& text, void (CDistDialog::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    QPushButton* add = button(AddId, u"追加(&A)"_s, &CDistDialog::OnAdd);
    QPushButton* replace = button(ReplaceId, u"置換(&R)"_s, &CDistDialog::OnReplace);
    QPushButton* copy = button(CopyId, u"複写(&P)"_s, &CDistDialog::OnCopy);
    QPushButton* remove = button(DeleteId, u"削除(&D)"_s, &CDistDialog::OnDelete);
    QPushButton* up = button(UpId, u"&Up"_s, &CDistDialog::OnUp);
    QPushButton* down = button(DownId, u"Dow&n"_s, &CDistDialog::OnDown);
    QPushButton* toggle = button(ToggleId, u"有効/無効(&I)"_s, &CDistDialog::OnToggle);
    optionsButton_ = new QPushButton(u"オプション(&L)"_s, this);
    optionsButton_->setObjectName(QString::number(OptionsId));
    optionsButton_->setAutoDefault(false);
    auto* menu = new QMenu(optionsButton_);
    menu->addAction(u"一覧(&L)..."_s, this, [this] { OnList(); })->setData(ListCommand);
    menu->addAction(u"インポート(&I)..."_s, this, [this] { OnImport(); })->setData(ImportCommand);
    menu->addAction(u"エクスポート(&E)..."_s, this, [this] { OnExport(); })->setData(ExportCommand);
    optionsButton_->setMenu(menu);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // OnInitDialog can set the combo without storing and reloading a set. The conjunction and
    // action combos use currentIndexChanged, because LoadRuleIntoControls changes them from code
    // and the enabled states must follow.
    connect(set_, &QComboBox::activated, this, [this](int set) { OnSetChanged(set); });
    connect(conjunction_, &QComboBox::currentIndexChanged, this, [this] { OnConjunctionChanged(); });
    connect(action_, &QComboBox::currentIndexChanged, this, [this] { OnActionChanged(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnCopy(); });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Another account's top item: the tree is rebuilt with that account open.
        const int account = item->data(0, kAccountRole).toInt();
        // The rebuild deletes the very item that is sending this signal, so it is queued until the
        // tree has finished expanding. The comparison with treeAccount_ also keeps BuildTree's own
        // setExpanded from starting another rebuild.
        if (item->parent() == nullptr && account != treeAccount_)
            QMetaObject::invokeMethod(
                this, [this, account] { BuildTree(account); }, Qt::QueuedConnection);
    });

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* conditions = new QGridLayout;
    conditions->addWidget(label(u"種別(&K):"_s, set_), 0, 0);
    conditions->addWidget(set_, 0, 1);
    conditions->addWidget(label(u"項目(&1):"_s, item_[0]), 1, 0);
    conditions->addWidget(item_[0], 1, 1);
    conditions->addWidget(pattern_[0], 1, 2);
    conditions->addWidget(operator_[0], 1, 3);
    conditions->addWidget(label(u"条件(&J):"_s, conjunction_), 2, 0);
    conditions->addWidget(conjunction_, 2, 1);
    conditions->addWidget(label(u"項目(&2):"_s, item_[1]), 3, 0);
    conditions->addWidget(item_[1], 3, 1);
    conditions->addWidget(pattern_[1], 3, 2);
    conditions->addWidget(operator_[1], 3, 3);
    conditions->setColumnStretch(2, 1);
    auto* optionRow = new QHBoxLayout;
    for (QCheckBox* option : options_)
        optionRow->addWidget(option);
    optionRow->addStretch(1);

    auto* actions = new QGridLayout;
    actions->addWidget(label(u"動作(&M):"_s, action_), 0, 0);
    actions->addWidget(action_, 0, 1);
    actions->addWidget(label(u"マーク(&X):"_s, mark_), 1, 0);
    actions->addWidget(mark_, 1, 1);
    actions->addWidget(label(u"サウンド(&G):"_s, sound_), 2, 0);
    actions->addWidget(sound_, 2, 1);
    actions->setRowStretch(3, 1);
    auto* treeColumn = new QVBoxLayout;
    treeColumn->addWidget(label(u"振り分け先フォルダ(&F):"_s, tree_));
    treeColumn->addWidget(tree_, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(treeColumn, 3);
    middle->addLayout(actions, 2);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, replace, copy, remove, up, down, toggle})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(optionsButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(optionRow);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    layout->addWidget(label(u"適用順序(&Y):"_s, list_));
    layout->addWidget(list_, 1);
    layout->addWidget(through_);
}

// Chooses the first condition's item from the header field the suggestion came from. Without a
// selection it is the sender; an empty name means the body and a tab means the header as a whole.
// Newsgroups shares the item of To. Other names are looked up among the items, and an unknown one
// falls back to the header.
int CDistDialog::ItemOfHeaderName(const QString& name, bool hasSelection) const
{
    if (!hasSelection)
        return DistItemFrom;
    if (name.isEmpty())
        return DistItemBody;
    if (name == u"\t")
        return DistItemHeader;
    if (name.compare(u"From:", Qt::CaseInsensitive) == 0)
        return DistItemFrom;
    if (name.compare(u"Subject:", Qt::CaseInsensitive) == 0)
        return DistItemSubject;
    if (name.compare(u"To:", Qt::CaseInsensitive) == 0 || name.compare(u"Newsgroups:", Qt::CaseInsensitive) == 0)
        return DistItemTo;
    int found = item_[0]->findText(name, Qt::MatchFixedString);
    // The item may be listed without its colon, so "X-Mailer:" is tried again as "X-Mailer". The
    // name is not empty here, so there is a character to take off.
    if (found < 0)
        found = item_[0]->findText(name.chopped(1), Qt::MatchFixedString);
    return found >= 0 ? found : int(DistItemHeader);
}

// Needs the inputs (names, colours, suggestions, inputRules and so on) set beforehand. The items,
// marks and sounds are appended to their combos without clearing them, so it is meant to run once
// for each dialog object.
void CDistDialog::OnInitDialog()
{
    // Each rule goes to the array of its set; an unknown set counts as receive.
    for (QList<DistRule>& set : sets)
        set.clear();
    for (DistRule rule : inputRules) {
        // The high 16 bits carry the set and the low 16 the rule's state: 0x20001 goes to sets[2]
        // with state 1. Inside the dialog the array says which set a rule is in, and OnOK puts the
        // number back.
        const int set = (rule.StateWord >> 16) & 0xFFFF;
        rule.StateWord &= 0xFFFF;
        sets[size_t(set == DistSetSend || set == DistSetLocal ? set : DistSetReceive)] << rule;
    }
    shownSet = std::clamp(shownSet, 0, 2);
    set_->setCurrentIndex(shownSet);
    // The combo index is stored as Item1 or Item2, so the order of names.items is the numbering of
    // the items.
    for (QComboBox* item : item_)
        item->addItems(names.items);
    // The entry at index i is mark number i + 1 in a rule, since 0 there means no mark. A missing
    // colour gives a black box.
    for (int i = 0; i < names.marks.size(); ++i)
        mark_->addItem(ColourBox(markColours.value(i)), names.marks[i]);
    sound_->addItems(names.sounds);
    // Opens the account of the preselected folder, or the current account when the folder belongs
    // to none.
    BuildTree(TheAccountManager().GetAccountIndexOfFolder(preselectFolder) >= 0
                  ? TheAccountManager().GetAccountIndexOfFolder(preselectFolder)
                  : CurrentAccountIndex);
    LoadWorking();
    for (QComboBox* pattern : pattern_) {
        // At most 30 suggestions are listed, and the first one becomes the text. The second
        // pattern is emptied again below, as a second condition starts out unused.
        pattern->addItems(suggestions.mid(0, 30));
        pattern->setEditText(suggestions.value(0));
    }
    pattern_[1]->setEditText(QString());
    for (QComboBox* combo : {conjunction_, mark_, sound_, action_, operator_[0], operator_[1]})
        combo->setCurrentIndex(0);
    item_[0]->setCurrentIndex(ItemOfHeaderName(headerFieldName, firstSuggestionIsSelection));
    item_[1]->setCurrentIndex(0);
    // Called directly because the combos already stand at index 0 after being filled, in which
    // case setCurrentIndex sends no signal and the unused controls would stay enabled.
    OnConjunctionChanged();
    OnActionChanged();
    if (!preselectFolder.isEmpty())
        SelectTreeFolder(preselectFolder);
    through_->setChecked(checkThrough);
    // Comes last, since OnConjunctionChanged and OnActionChanged above enable some of the controls
    // again.
    if (fixedByAdministrator) {
        for (QWidget* child : findChildren<QWidget*>())
            child->setEnabled(false);
    }
}

// Writes the edits back to the inputs. The shown set is stored first, because its changes are
// still in working. The rules go out in the order receive, send, local, and keep their order
// within a set.
void CDistDialog::OnOK()
{
    StoreWorking();
    checkThrough = through_->isChecked();
    inputRules.clear();
    for (int set = 0; set < 3; ++set) {
        for (DistRule rule : sets[size_t(set)]) {
            // inputRules never grows past MaxDistRules; checkThrough has been taken over already
            // when this returns early.
            if (inputRules.size() >= MaxDistRules)
                return;
            // The reverse of the split in OnInitDialog: state 1 in set 2 becomes 0x20001.
            rule.StateWord = (rule.StateWord & 0xFFFF) | (set << 16);
            inputRules << rule;
        }
    }
}

// Counts with working in place of the stored copy of the shown set, which may be out of date. With
// stored sizes 10, 5 and 3, the first set shown and 12 rules in working, the total is 20.
int CDistDialog::TotalRules() const
{
    std::array<QList<DistRule>, 3> now = sets;
    now[size_t(shownSet)] = working;
    return PageTotal(now);
}

// Has to run before shownSet changes and before anything reads or extends sets as a whole (list
// window, export, import, OK).
void CDistDialog::StoreWorking()
{
    sets[size_t(shownSet)] = working;
}

// Replaces working, so edits not yet passed to StoreWorking are lost.
void CDistDialog::LoadWorking()
{
    working = sets[size_t(shownSet)];
    FillList();
}

void CDistDialog::FillList()
{
    list_->clear();
    for (int row = 0; row < working.size(); ++row) {
        list_->addItem(QString());
        UpdateLine(row);
    }
}

// Expects the list line to exist already; callers add an empty line first and let this fill it. A
// row outside the list or outside working is ignored.
void CDistDialog::UpdateLine(int row)
{
    QListWidgetItem* line = list_->item(row);
    if (!line || row >= working.size())
        return;
    const DistRule& rule = working[row];
    line->setText(FormatDistRuleText(rule, names));
    // A line whose rule sets a mark shows in that mark's colour.
    const int mark = rule.Action & DistActionMarkMask;
    // Old colours are removed first, because a replaced rule may no longer set a mark.
    line->setData(Qt::ForegroundRole, QVariant());
    line->setData(Qt::BackgroundRole, QVariant());
    // Mark numbers start at 1 and the colour lists at 0, so mark 3 uses entry 2. value() gives an
    // invalid colour or false past the end, so a mark without a colour leaves the line plain.
    if (mark > 0 && markColours.value(mark - 1).isValid()) {
        if (markAsBackground.value(mark - 1))
            line->setBackground(markColours[mark - 1]);
        else
            line->setForeground(markColours[mark - 1]);
    }
}

void CDistDialog::SelectRow(int row)
{
    if (row >= 0 && row < list_->count())
        list_->setCurrentRow(row);
}

// The current row of a list widget can exist without being selected, so both are checked. -1 means
// that no rule is chosen.
int CDistDialog::SelectedRow() const
{
    const int row = list_->currentRow();
    return row >= 0 && row < working.size() && list_->item(row)->isSelected() ? row : -1;
}

// Beeps and moves the focus to the control at fault, selecting the text of an editable combo so
// that it can be retyped. A null focus gives just the beep.
void CDistDialog::Refuse(QWidget* focus)
{
    platform::RefusalBeep();
    if (!focus)
        return;
    focus->setFocus(Qt::OtherFocusReason);
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        combo->lineEdit()->selectAll();
}

// Builds a rule from the controls, checking them from top to bottom and stopping at the first one
// refused. *rule is written only on success, so a caller's rule is untouched after false. A new
// rule starts with state 1, enabled.
bool CDistDialog::ComposeRule(DistRule* rule)
{
    DistRule composed;
    composed.StateWord = 1;
    if (item_[0]->currentIndex() < 0) {
        Refuse(nullptr);
        return false;
    }
    composed.Item1 = item_[0]->currentIndex();
    composed.Pattern1 = pattern_[0]->currentText();
    if (composed.Pattern1.isEmpty() || composed.Pattern1.size() > MaxPatternChars) {
        Refuse(pattern_[0]);
        return false;
    }
    composed.Options1 = kOperatorBits[size_t(std::clamp(operator_[0]->currentIndex(), 0, 3))];
    // The check boxes go into Options1 only; Options2 below receives nothing but its operator.
    // LoadRuleIntoControls reads them back the same way.
    for (size_t i = 0; i < options_.size(); ++i) {
        if (options_[i]->isChecked())
            composed.Options1 |= kOptionBits[i];
    }
    const int conjunction = conjunction_->currentIndex();
    // With no conjunction the second condition keeps the defaults of DistRule, even when its
    // disabled controls still hold a text.
    if (conjunction == DistAnd || conjunction == DistOr) {
        composed.Conjunction = conjunction;
        if (item_[1]->currentIndex() < 0) {
            Refuse(nullptr);
            return false;
        }
        composed.Item2 = item_[1]->currentIndex();
        composed.Pattern2 = pattern_[1]->currentText();
        if (composed.Pattern2.isEmpty() || composed.Pattern2.size() > MaxPatternChars) {
            Refuse(pattern_[1]);
            return false;
        }
        composed.Options2 = kOperatorBits[size_t(std::clamp(operator_[1]->currentIndex(), 0, 3))];
    }
    const int action = action_->currentIndex();
    if (action < 0) {
        Refuse(action_);
        return false;
    }
    if (ActionMoves(action)) {
        const QTreeWidgetItem* selected = tree_->currentItem();
        const QString folder = TreeFolder();
        // An account's top item is no target. The first one is refused by comparison, the others
        // because they carry no path, as does a placeholder.
        if (!selected || selected == tree_->topLevelItem(0) || folder.isEmpty()) {
            Refuse(tree_);
            return false;
        }
        composed.TargetFolder = folder;
    }
    if (ActionMarks(action)) {
        if (mark_->currentIndex() < 0) {
            Refuse(mark_);
            return false;
        }
        // Stored one higher than the combo index, so that 0 can mean no mark: the third entry,
        // index 2, is stored as 3.
        composed.Action |= mark_->currentIndex() + 1;
    }
    if (ActionSounds(action)) {
        const int sound = sound_->currentIndex();
        if (sound < 0) {
            Refuse(sound_);
            return false;
        }
        // A sound flagged in soundIsSingleShot cannot be used by a rule; this refusal shows a
        // message in place of the beep.
        if (soundIsSingleShot.value(sound)) {
            MessageBoxByStringId(MidiSoundRefusedStringId, platform::MB_OK | platform::MB_ICONWARNING);
            sound_->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // Numbered from 1 like the marks and shifted above them, so that one Action holds both.
        composed.Action |= (sound + 1) << DistActionSoundShift;
    }
    if (action >= LeaveOnServer)
        composed.Action |= kFlagActions[size_t(action - LeaveOnServer)];
    *rule = composed;
    return true;
}

// Shows the hint about many rules once the total reaches GuideThreshold, until it has been shown
// GuideTimes times. The count goes up after each showing.
void CDistDialog::ShowGuideIfDue()
{
    if (DistCountWarned < GuideTimes && TotalRules() >= GuideThreshold) {
        MessageBoxByStringId(RuleCountGuideStringId, platform::MB_OK | platform::MB_ICONINFORMATION);
        ++DistCountWarned;
    }
}

// Appends to the end of the shown set, so the new rule stands last in the order of application.
// The guide is considered before the controls are checked, and so counts the rules without the new
// one.
void CDistDialog::OnAdd()
{
    if (TotalRules() >= MaxDistRules) {
        platform::RefusalBeep();
        return;
    }
    ShowGuideIfDue();
    DistRule rule;
    if (!ComposeRule(&rule))
        return;
    working << rule;
    list_->addItem(QString());
    UpdateLine(int(working.size()) - 1);
    SelectRow(int(working.size()) - 1);
}

void CDistDialog::OnReplace()
{
    const int row = SelectedRow();
    DistRule rule;
    if (row < 0) {
        platform::RefusalBeep();
        return;
    }
    if (!ComposeRule(&rule))
        return;
    // ComposeRule gives every rule state 1; the old state is put back so that replacing a disabled
    // rule does not enable it.
    rule.StateWord = working[row].StateWord;
    working[row] = rule;
    UpdateLine(row);
    SelectRow(row);
}

// Copies the selected rule into the controls, not into the list. The user then edits it and
// chooses add or replace. A double click on a line comes here too.
void CDistDialog::OnCopy()
{
    const int row = SelectedRow();
    if (row < 0) {
        platform::RefusalBeep();
        return;
    }
    LoadRuleIntoControls(working[row]);
}

// Sets the controls so that ComposeRule would give back the same conditions and action. Controls
// that the rule does not use are partly left alone: without a mark or a sound, that combo keeps
// its last choice.
void CDistDialog::LoadRuleIntoControls(const DistRule& rule)
{
    auto operatorIndex = [](int options) {
        // Looks from the last operator down and takes the first whose bit is set; index 0 is the
        // answer when none is. The match options are masked out of Options1 before the call, so
        // that only operator bits are compared.
        for (size_t i = kOperatorBits.size() - 1; i > 0; --i) {
            if (options & kOperatorBits[i])
                return int(i);
        }
        return 0;
    };
    item_[0]->setCurrentIndex(rule.Item1);
    pattern_[0]->setEditText(rule.Pattern1);
    operator_[0]->setCurrentIndex(operatorIndex(rule.Options1 & ~DistMatchOptionMask));
    for (size_t i = 0; i < options_.size(); ++i)
        options_[i]->setChecked((rule.Options1 & kOptionBits[i]) != 0);
    conjunction_->setCurrentIndex(std::clamp(rule.Conjunction, 0, 2));
    if (rule.Conjunction != DistOneCondition) {
        item_[1]->setCurrentIndex(rule.Item2);
        pattern_[1]->setEditText(rule.Pattern2);
        operator_[1]->setCurrentIndex(operatorIndex(rule.Options2));
    } else {
        // No item is chosen for an unused second condition. If the user then picks a conjunction,
        // ComposeRule refuses until an item is chosen as well.
        item_[1]->setCurrentIndex(-1);
        pattern_[1]->setEditText(QString());
    }
    OnConjunctionChanged();
    // A rule without a folder, or with one not found in the tree, selects the first account's top
    // item. ComposeRule does not accept that as a target, so a moving action then needs a new
    // choice.
    if (rule.TargetFolder.isEmpty() || !SelectTreeFolder(rule.TargetFolder))
        tree_->setCurrentItem(tree_->topLevelItem(0));
    const int mark = rule.Action & DistActionMarkMask;
    const int sound = (rule.Action & DistActionSoundMask) >> DistActionSoundShift;
    if (mark > 0)
        mark_->setCurrentIndex(mark - 1);
    if (sound > 0)
        sound_->setCurrentIndex(sound - 1);
    int action = -1;
    // A flag action takes precedence over move, mark and sound, and the first one in kFlagActions
    // wins, since the combo can show just one action.
    for (size_t i = 0; i < kFlagActions.size() && action < 0; ++i) {
        if (rule.Action & kFlagActions[i])
            action = LeaveOnServer + int(i);
    }
    // Otherwise the action follows from what the rule holds: a folder and mark 2 without a sound
    // give MoveMark, and the same without the folder gives Mark. A rule with none of the three
    // shows as Move.
    if (action < 0) {
        const bool moves = !rule.TargetFolder.isEmpty();
        if (mark > 0 && sound > 0)
            action = moves ? MoveMarkSound : MarkSound;
        else if (mark > 0)
            action = moves ? MoveMark : Mark;
        else if (sound > 0)
            action = moves ? MoveSound : Sound;
        else
            action = Move;
    }
    action_->setCurrentIndex(action);
}

void CDistDialog::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    int count = int(working.size());
    // CDistManeger works on a plain array with a count, so the rules are copied out and back; the
    // count it leaves tells how many remain.
    std::vector<DistRule> rules(working.begin(), working.end());
    CDistManeger::RemoveRule(rules.data(), &count, row);
    working = QList<DistRule>(rules.begin(), rules.begin() + count);
    delete list_->takeItem(row);
    // Selects the rule that moved into the gap, or the new last one: deleting row 2 of 3 selects
    // row 1. With the list empty the row is -1, which SelectRow ignores.
    SelectRow(std::min(row, int(working.size()) - 1));
}

// Swaps places with the rule above. Two lines have changed, so just these are written again, and
// the selection moves along with the rule so that the button can be pressed repeatedly.
void CDistDialog::OnUp()
{
    const int row = SelectedRow();
    if (row <= 0 || working.size() < 2)
        return;
    std::vector<DistRule> rules(working.begin(), working.end());
    CDistManeger::MoveRuleUp(rules.data(), int(rules.size()), row);
    working = QList<DistRule>(rules.begin(), rules.end());
    UpdateLine(row - 1);
    UpdateLine(row);
    SelectRow(row - 1);
}

// The counterpart of OnUp; the last row has nothing below it and stays where it is.
void CDistDialog::OnDown()
{
    const int row = SelectedRow();
    if (row < 0 || row + 1 >= working.size())
        return;
    std::vector<DistRule> rules(working.begin(), working.end());
    CDistManeger::MoveRuleDown(rules.data(), int(rules.size()), row);
    working = QList<DistRule>(rules.begin(), rules.end());
    UpdateLine(row);
    UpdateLine(row + 1);
    SelectRow(row + 1);
}

void CDistDialog::OnToggle()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    DistRule& rule = working[row];
    // State 1 becomes 0 and any other state becomes 1; bits above the low 16 are kept.
    rule.StateWord = (rule.StateWord & ~0xFFFF) | ((rule.StateWord & 0xFFFF) == 1 ? 0 : 1);
    UpdateLine(row);
}

// The order matters here: working is stored under the old shownSet before the number changes,
// otherwise the old set's rules would overwrite the new set.
void CDistDialog::OnSetChanged(int set)
{
    if (set < 0 || set > 2 || set == shownSet)
        return;
    StoreWorking();
    shownSet = set;
    LoadWorking();
    // 宛先 shows as 差出人 in the receive set, 差出人 as 宛先 in the send set.
    for (QComboBox* item : item_) {
        if (set == DistSetReceive && item->currentIndex() == DistItemTo)
            item->setCurrentIndex(DistItemFrom);
        else if (set == DistSetSend && item->currentIndex() == DistItemFrom)
            item->setCurrentIndex(DistItemTo);
    }
}

void CDistDialog::OnConjunctionChanged()
{
    const bool two = conjunction_->currentIndex() > 0;
    item_[1]->setEnabled(two);
    pattern_[1]->setEnabled(two);
    operator_[1]->setEnabled(two);
}

// Enables the controls that ComposeRule reads for this action. With no action chosen (-1) the
// tree, marks and sounds are all disabled.
void CDistDialog::OnActionChanged()
{
    const int action = action_->currentIndex();
    tree_->setEnabled(ActionMoves(action));
    mark_->setEnabled(ActionMarks(action));
    sound_->setEnabled(ActionSounds(action));
}

// ---- The target tree: every item keeps its folder's path, however many folders there are.

void CDistDialog::BuildTree(int expandedAccount)
{
    tree_->clear();
    // Set before any item is expanded, because the itemExpanded handler compares against it.
    treeAccount_ = expandedAccount;
    const CAccountManeger& accounts = TheAccountManager();
    QList<int> order;
    // The opened account comes first, the other accounts in use follow by number. Only the opened
    // one is filled with folders, which saves reading the directories of the rest until they are
    // opened.
    if (accounts.IsAccountUsed(expandedAccount))
        order << expandedAccount;
    for (int account = 0; account < DistAccountSlots; ++account) {
        if (account != expandedAccount && accounts.IsAccountUsed(account))
            order << account;
    }
    for (const int account : order) {
        auto* top = new QTreeWidgetItem(tree_, {accounts.GetAccountName(account)});
        top->setData(0, kAccountRole, account);
        const QString root = AppendBackslash(accounts.GetAccountFolderPath(account));
        if (account == expandedAccount) {
            FillFolderChildren(top, root, account);
            top->setExpanded(true);
        } else {
            // A placeholder child, so that the account can be opened.
            new QTreeWidgetItem(top, {QString()});
        }
    }
    tree_->setCurrentItem(tree_->topLevelItem(0));
}

// Adds the .ctx files of a directory as items and goes down into their sub-folders. The directory
// has to end in a separator, as file names are joined to it directly.
void CDistDialog::FillFolderChildren(QTreeWidgetItem* parent, const QString& directory, int account)
{
    const CAccountManeger& accounts = TheAccountManager();
    QStringList standard;
    for (const int kind : {0, 1, 2, 3, 4})
        standard << accounts.GetStandardFolderPath(account, kind);
    QStringList folders;
    for (const QString& name : QDir(directory).entryList({u"*.ctx"_s}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        folders << directory + name;
    // The standard folders first, in their order; the others sorted by path. With the user's
    // folder order on, the folders placed in it come first, by their places.
    std::stable_sort(folders.begin(), folders.end(), [&standard](const QString& a, const QString& b) {
        // A standard folder ranks by its place, any other by the size of the list: with five
        // standard folders, place 2 sorts before an ordinary folder's 5. The sort is stable, so
        // the ordinary folders keep the name order of entryList.
        const qsizetype ia = standard.indexOf(a);
        const qsizetype ib = standard.indexOf(b);
        return (ia < 0 ? standard.size() : ia) < (ib < 0 ? standard.size() : ib);
    });
    if (folderOrder) {
        QList<int> places;
        for (const QString& path : folders)
            places << folderOrder(path);
        QList<qsizetype> order(folders.size());
        std::iota(order.begin(), order.end(), 0);
        // A negative place means that the user has not placed the folder. Places 3, -1 and 0 give
        // the order third, first, second: the placed ones by number, then the rest in the order
        // they had.
        std::stable_sort(order.begin(), order.end(), [&places](qsizetype a, qsizetype b) {
            const int pa = places[a];
            const int pb = places[b];
            if (pa < 0 || pb < 0)
                return pa >= 0 && pb < 0;
            return pa < pb;
        });
        QStringList sorted;
        for (const qsizetype n : order)
            sorted << folders[n];
        folders = sorted;
    }
    for (const QString& path : folders) {
        auto* item = new QTreeWidgetItem(parent, {GetPathFileTitle(path)});
        item->setData(0, kPathRole, path);
        item->setData(0, kAccountRole, account);
        // The sub-folders of Work.ctx lie in the directory Work beside it.
        const QString sub = GetPathWithoutExtension(path) + u'/';
        if (QDir(sub).exists())
            FillFolderChildren(item, sub, account);
    }
}

// Finds a folder's item and makes it current. Items with paths exist only for the opened account,
// so the tree is rebuilt first when the folder belongs to another. On false the current item may
// therefore have changed to the top one.
bool CDistDialog::SelectTreeFolder(const QString& path)
{
    const QString target = RebaseAccountPath(path);
    const int account = TheAccountManager().GetAccountIndexOfFolder(target);
    if (account >= 0 && account != treeAccount_)
        BuildTree(account);
    QTreeWidgetItemIterator it(tree_);
    for (; *it; ++it) {
        if ((*it)->data(0, kPathRole).toString() == target) {
            tree_->setCurrentItem(*it);
            tree_->scrollToItem(*it);
            return true;
        }
    }
    return false;
}

QString CDistDialog::TreeFolder() const
{
    const QTreeWidgetItem* item = tree_->currentItem();
    return item ? item->data(0, kPathRole).toString() : QString();
}

// ---- List window, export and import

void CDistDialog::OnList()
{
    // FormatDistListText reads sets, so the edits in working have to be stored first.
    StoreWorking();
    CDistListDialog dialog(this);
    dialog.text = FormatDistListText(sets, names);
    platform::RunModalDialog(u"CDistListDialog"_s, [&dialog] { return dialog.DoModal(); });
}

// Checks names and patterns before asking for a file, so a refused export leaves no file behind. A
// second pattern counts only when the rule has a conjunction. A missing askExportFile acts like a
// cancelled choice.
void CDistDialog::OnExport()
{
    StoreWorking();
    if (DistNamesBlockExport(names)) {
        MessageBoxByStringId(ExportNamesRefusedStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    for (const QList<DistRule>& set : sets) {
        for (const DistRule& rule : set) {
            if (DistPatternBlocksExport(rule.Pattern1)
                || (rule.Conjunction != DistOneCondition && DistPatternBlocksExport(rule.Pattern2))) {
                MessageBoxByStringId(ExportPatternRefusedStringId, platform::MB_OK | platform::MB_ICONWARNING);
                return;
            }
        }
    }
    const QString path = askExportFile ? askExportFile(LimitAttachmentName(accountName + u"_dist.txt"_s)) : QString();
    if (path.isEmpty())
        return;
    if (!WriteWideBufferToFile(path, FormatDistExportText(sets, names), false))
        platform::RefusalBeep();
}

// Adds the rules of a text file to the ones already there; nothing is replaced. If the import is
// stopped on the way, the rules read up to then stay.
void CDistDialog::OnImport()
{
    const QString path = askImportFile ? askImportFile() : QString();
    if (path.isEmpty())
        return;
    bool ok = false;
    const QString text = ReadUnicodeTextFile(path, DistImportMaxBytes, &ok, true);
    if (!ok || text.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    // ImportBlock appends to sets directly. Without storing first, the LoadWorking below would
    // drop the unsaved edits of the shown set.
    StoreWorking();
    const int shown = shownSet;
    bool stop = false;
    for (int set = 0; set < 3 && !stop; ++set)
        ImportBlock(DistImportBlockLines(text, set), set, &stop);
    shownSet = shown;
    LoadWorking();
    ShowGuideIfDue();
}

// Reads one set's lines. *stop tells OnImport to skip the remaining sets as well, after the rule
// limit or the user's refusal. PageTotal is enough for the count, since OnImport has stored
// working.
bool CDistDialog::ImportBlock(const QStringList& lines, int set, bool* stop)
{
    if (lines.isEmpty())
        return true;
    if (PageTotal(sets) >= MaxDistRules) {
        MessageBoxByStringId(RuleLimitStringId, platform::MB_OK | platform::MB_ICONWARNING);
        *stop = true;
        return false;
    }
    for (const QString& raw : lines) {
        qsizetype start = 0;
        while (start < raw.size() && raw[start].isSpace())
            ++start;
        const QString line = raw.mid(start);
        if (line.isEmpty() || line.startsWith(u"//"))
            continue;
        // Checked again before each rule, because the lines of this block add to the total. Blank
        // and comment lines were passed over above and do not reach it.
        if (PageTotal(sets) >= MaxDistRules) {
            MessageBoxByStringId(RuleLimitStringId, platform::MB_OK | platform::MB_ICONWARNING);
            *stop = true;
            return false;
        }
        DistRule rule;
        if (ParseDistRuleText(line, names, &rule)) {
            sets[size_t(set)] << rule;
            continue;
        }
        // An unreadable line is shown to the user. OK leaves it out and goes on with the next one;
        // any other answer ends the import.
        CErroraDialog question(this);
        question.m_text = line + u"\r\n\r\n"_s + StringTableText(BadDistLineStringId);
        const int answer = platform::RunModalDialog(u"CErroraDialog"_s, [&question] { return question.DoModal(); });
        if (answer != platform::IDOK) {
            *stop = true;
            return false;
        }
    }
    return true;
}

// ---- CDistListDialog

CDistListDialog::CDistListDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QString::number(TextId));
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* close = new QPushButton(u"閉じる"_s, this);
    close->setObjectName(QString::number(platform::IDCANCEL));
    // There is no button that accepts, so closing the window gives IDCANCEL from DoModal.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    row->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addLayout(row);
    resize(520, 360);
}

// Shows at most MaxChars characters of the text and restores the last window size. The size from
// the constructor serves as the minimum.
int CDistListDialog::DoModal()
{
    setWindowTitle(title.isEmpty() ? u"振り分け設定一覧"_s : title);
    edit_->setPlainText(text.left(MaxChars));
    initial_ = size();
    setMinimumSize(initial_);
    const QSize desktop = screen() ? screen()->availableSize() : QSize(5000, 5000);
    const QSize stored(DistListWidth, DistListHeight);
    // The stored size is used only if it is no smaller than the opening size and fits the screen.
    // Against 520 by 360, a stored 400 by 300 is dropped and the opening size is stored in its
    // place.
    if (stored.width() >= initial_.width() && stored.height() >= initial_.height() && stored.width() <= desktop.width()
        && stored.height() <= desktop.height())
        resize(stored);
    else {
        DistListWidth = initial_.width();
        DistListHeight = initial_.height();
    }
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// Remembers the size as the user drags. initial_ is invalid until DoModal sets it, so resizing in
// the constructor does not overwrite the stored size.
void CDistListDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (initial_.isValid() && width() >= 50 && width() <= 5000 && height() >= 50 && height() <= 5000) {
        DistListWidth = width();
        DistListHeight = height();
    }
}

// ---- CCustomHFDialog

CCustomHFDialog::CCustomHFDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"カスタムヘッダフィールド"_s);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        edits_[size_t(i)] = new QLineEdit(this);
        edits_[size_t(i)]->setObjectName(QString::number(FirstEditId + i));
        edits_[size_t(i)]->setMaxLength(MaxChars);
        // The number becomes the access key as well: the first label is "Custom&1:", so Alt+1
        // leads to the first edit through its buddy.
        auto* label = new QLabel(u"Custom&%1:"_s.arg(i + 1), this);
        label->setBuddy(edits_[size_t(i)]);
        grid->addWidget(label, i, 0);
        grid->addWidget(edits_[size_t(i)], i, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"振り分け、フィルタで使用するカスタムヘッダフィールドの定義です."_s, this));
    layout->addLayout(grid);
    layout->addWidget(new QLabel(u"「X-Mailer:」のように「:」を必ず付加してください."_s, this));
    layout->addWidget(MakeOkCancelButtons(this));
}

int CCustomHFDialog::DoModal()
{
    for (size_t i = 0; i < edits_.size(); ++i)
        edits_[i]->setText(names[i]);
    edits_[0]->setFocus(Qt::OtherFocusReason);
    edits_[0]->selectAll();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// names changes only here, so a cancelled dialog leaves the caller's five fields as they were. The
// texts are taken as typed.
void CCustomHFDialog::accept()
{
    for (size_t i = 0; i < edits_.size(); ++i)
        names[i] = edits_[i]->text();
    QDialog::accept();
}
