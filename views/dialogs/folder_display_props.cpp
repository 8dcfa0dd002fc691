/*
 * Builds a page of folder settings from combos, check boxes and colour buttons, and moves its
 * public fields into them and back. The constructor only creates and wires the controls;
 * OnInitDialog then loads the fields, and OnOK collects the control values again. The colours and
 * the sibling names take another path: their buttons open a dialog and write an accepted answer to
 * the fields at once, so OnOK leaves those alone. Two controls are enabled by the state of others,
 * which UpdateEnabling works out on their signals and at the end of the load.
 */
#include "views/dialogs/folder_display_props.h"

#include "foundation/drawing_widgets.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/modal.h"
#include "views/dialogs/folder_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The decimal id as object name lets a control be found by its number. Qt selects the first item
// when an empty combo is filled, so the index is 0, not -1, until OnInitDialog sets it.
QComboBox* MakeCombo(QWidget* parent, int id, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    combo->addItems(items);
    return combo;
}

QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text)
{
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::number(id));
    return check;
}

// A label that moves the focus to its control by its mnemonic.
QLabel* Buddy(QWidget* parent, const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    return label;
}

}  // namespace

// The colour has red in its low byte, so 0x000000FF is pure red. The base class is not called, so
// no button frame or text is drawn under the swatch.
void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawColorSwatch(painter, rect(), ColorFromColorRef(color), hasFocus());
}

CPryPage::CPryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kTemplateId));
    replyTag_ = MakeCombo(this, kReplyTagId, {u"そのまま"_s, u"削除"_s, u"[nnn]"_s, u"[nnn From]"_s});
    displayTag_ = MakeCombo(this, kDisplayTagId, {u"そのまま"_s, u"削除"_s, u"[nnn]"_s});
    showRecipient_ = MakeCheck(this, kShowRecipientId, u"受取人名を表示(&V)"_s);
    replyMark_ = MakeCombo(this, kReplyMarkId,
                           {u"アカウント設定のまま"_s, u"付加しない"_s, u"Re: (追加)"_s, u"Re:"_s, u"Re*2:"_s,
                            u"Re^2:"_s, u"Re(2):"_s, u"Re[2]:"_s, u"re2:"_s});
    removeRe_ = MakeCheck(this, kRemoveReId, u"返信時、直後の \"Re:\"を削除(&D)"_s);
    saveSortType_ = MakeCheck(this, kSaveSortTypeId, u"リスト画面の表示順を記憶(&O)"_s);
    saveSortType_->setToolTip(u"すべてのフォルダに共通の設定です。"_s);
    baseOrder_ = MakeCombo(this, kBaseOrderId, {u"そのまま"_s, u"新着順"_s, u"旧着順"_s, u"スレッド表示"_s});
    decodeWords_ = MakeCheck(this, kDecodeWordsId, u"本文中のコード化ヘッダ文字はデコードして表示(&I)"_s);
    noOutsideJump_ = MakeCheck(this, kNoOutsideJumpId, u"外部からの未読ジャンプは適用外(&P)"_s);
    threadState_ = MakeCombo(this, kThreadStateId, {u"前回のまま表示"_s, u"すべて開いて表示"_s, u"すべて閉じて表示"_s});

    // The controls were made as children of the page; adding them to a group's grid makes the
    // group box their parent.
    auto* subject = new QGroupBox(u"件名のタグ"_s, this);
    auto* subjectGrid = new QGridLayout(subject);
    subjectGrid->addWidget(Buddy(subject, u"返信時(&R):"_s, replyTag_), 0, 0);
    subjectGrid->addWidget(replyTag_, 0, 1);
    subjectGrid->addWidget(Buddy(subject, u"表示時(&E):"_s, displayTag_), 0, 2);
    subjectGrid->addWidget(displayTag_, 0, 3);
    subjectGrid->addWidget(removeRe_, 1, 0, 1, 4);
    subjectGrid->addWidget(Buddy(subject, u"返信記号(&M):"_s, replyMark_), 2, 0);
    subjectGrid->addWidget(replyMark_, 2, 1, 1, 3);

    auto* list = new QGroupBox(u"リスト画面"_s, this);
    auto* listGrid = new QGridLayout(list);
    listGrid->addWidget(showRecipient_, 0, 0, 1, 2);
    listGrid->addWidget(saveSortType_, 1, 0, 1, 2);
    listGrid->addWidget(Buddy(list, u"基本順(&B):"_s, baseOrder_), 2, 0);
    listGrid->addWidget(baseOrder_, 2, 1);
    listGrid->addWidget(Buddy(list, u"スレッドの開閉(&T):"_s, threadState_), 3, 0);
    listGrid->addWidget(threadState_, 3, 1);
    listGrid->addWidget(decodeWords_, 4, 0, 1, 2);
    listGrid->addWidget(noOutsideJump_, 5, 0, 1, 2);

    auto* colorsBox = new QGroupBox(u"フォルダツリーの色"_s, this);
    auto* colorGrid = new QGridLayout(colorsBox);
    colorGrid->addWidget(new QLabel(u"適用"_s, colorsBox), 0, 3, Qt::AlignHCenter);
    const QString rowTitles[2] = {u"アカウント名 :"_s, u"フォルダ名 :"_s};
    const QString colorTitles[4] = {u"テキスト(&N):"_s, u"背景(&Z):"_s, u"テキスト(&S):"_s, u"背景(&U):"_s};
    // Each slot takes one row under the heading, and an even slot also starts a titled pair. Slot
    // 2 gets button id 1515, apply id 1519, row 3 and the title rowTitles[1].
    for (int slot = 0; slot < 4; ++slot) {
        auto* button = new ColorSwatchButton(colorsBox);
        button->setObjectName(QString::number(kFirstColorButtonId + slot));
        // Push buttons in a dialog are auto-default, so without this Enter could open the colour
        // choice instead of pressing the dialog's default button.
        button->setAutoDefault(false);
        // The slot is captured by value because the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, slot] { OnColorButton(slot); });
        colorButtons_[size_t(slot)] = button;
        auto* applyBox = MakeCheck(colorsBox, kFirstApplyId + slot, QString());
        applyBoxes_[size_t(slot)] = applyBox;
        const int row = 1 + slot;
        if (slot % 2 == 0)
            colorGrid->addWidget(new QLabel(rowTitles[slot / 2], colorsBox), row, 0);
        colorGrid->addWidget(Buddy(colorsBox, colorTitles[slot], button), row, 1);
        colorGrid->addWidget(button, row, 2);
        colorGrid->addWidget(applyBox, row, 3, Qt::AlignHCenter);
    }

    folderOrder_ = MakeCheck(this, kFolderOrderId, u"フォルダの表示順を指定(&J)"_s);
    auto* orderButton = new QPushButton(u"表示順(&Y)"_s, this);
    orderButton->setObjectName(QString::number(kOrderButtonId));
    orderButton->setAutoDefault(false);
    connect(orderButton, &QPushButton::clicked, this, &CPryPage::OnOrderButton);
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(folderOrder_);
    orderRow->addStretch();
    orderRow->addWidget(orderButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(subject);
    layout->addWidget(list);
    layout->addWidget(colorsBox);
    layout->addLayout(orderRow);
    layout->addStretch();

    // Connected only after everything is made: filling replyTag_ changes its index, and
    // UpdateEnabling would then have used controls that did not exist yet.
    connect(replyTag_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
    connect(saveSortType_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
}

// The removal of "Re:" is on offer unless the reply tag is left as it is (index 0), and the base
// order only while the sort order is remembered. A disabled control keeps its value, and OnOK
// still collects it.
void CPryPage::UpdateEnabling()
{
    removeRe_->setEnabled(replyTag_->currentIndex() != 0);
    baseOrder_->setEnabled(saveSortType_->isChecked());
}

void CPryPage::OnInitDialog()
{
    // An index of -1 clears a combo's selection, and OnOK reads -1 back if the user picks nothing.
    replyTag_->setCurrentIndex(replyTagMode);
    displayTag_->setCurrentIndex(displayTagMode);
    showRecipient_->setChecked(showRecipient != 0);
    replyMark_->setCurrentIndex(replyMark);
    removeRe_->setChecked(removeReAfterTag != 0);
    saveSortType_->setChecked(saveListSortType != 0);
    baseOrder_->setCurrentIndex(baseOrder);
    decodeWords_->setChecked(decodeWords != 0);
    noOutsideJump_->setChecked(noOutsideJump != 0);
    threadState_->setCurrentIndex(threadState);
    for (size_t slot = 0; slot < 4; ++slot) {
        colorButtons_[slot]->color = colors[slot];
        applyBoxes_[slot]->setChecked(apply[slot] != 0);
    }
    folderOrder_->setChecked(enFolderOrder != 0);
    // The signals come only on a change. With replyTagMode 0 on a fresh page the combo already
    // stands at 0, so without this call removeRe_ would stay enabled.
    UpdateEnabling();
}

bool CPryPage::OnOK()
{
    replyTagMode = replyTag_->currentIndex();
    displayTagMode = displayTag_->currentIndex();
    // Checks are stored as 0 or 1, so a field that was loaded with another nonzero value comes
    // back as 1.
    showRecipient = showRecipient_->isChecked() ? 1 : 0;
    replyMark = replyMark_->currentIndex();
    removeReAfterTag = removeRe_->isChecked() ? 1 : 0;
    saveListSortType = saveSortType_->isChecked() ? 1 : 0;
    baseOrder = baseOrder_->currentIndex();
    decodeWords = decodeWords_->isChecked() ? 1 : 0;
    noOutsideJump = noOutsideJump_->isChecked() ? 1 : 0;
    threadState = threadState_->currentIndex();
    for (size_t slot = 0; slot < 4; ++slot)
        apply[slot] = applyBoxes_[slot]->isChecked() ? 1 : 0;
    enFolderOrder = folderOrder_->isChecked() ? 1 : 0;
    return true;
}

void CPryPage::OnColorButton(int slot)
{
    bool accepted = false;
    // The choice starts from the slot's present colour. Unless it is accepted, the returned value
    // is ignored.
    const quint32 chosen = ChooseColorWithCustom(colors[size_t(slot)], &accepted);
    if (accepted) {
        // The button paints from its own copy of the colour, so the field and the copy have to
        // change together.
        colors[size_t(slot)] = chosen;
        colorButtons_[size_t(slot)]->color = chosen;
    }
    // The button's colour is a plain member, and setting it schedules no repaint; updating the
    // page repaints the buttons on it as well.
    update();
}

void CPryPage::OnOrderButton()
{
    // The dialog works on its own copy of the names, so a cancel leaves the page's list as it was.
    // OK replaces the whole list, and the check in folderOrder_ is not touched either way.
    CForderDialog dialog(this);
    dialog.folderPath = folderPath;
    dialog.names = names;
    if (dialog.DoModal() == platform::IDOK)
        names = dialog.names;
}
