/*
 * Shows one group of eight sounds at a time and edits them in the page's own table. The caller
 * fills the public members, then calls OnInitDialog; ShowGroup copies entries to the controls and
 * StoreGroup checks them and copies them back. A group is stored before another is shown and again
 * in OnKillActive, so the table is complete only after that returns true. Playing goes through the
 * manager's single current sound, not through the table.
 */
#include "shell/sound_page.h"

#include "foundation/shared_controls_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

int CSoundPage::LastGroup = 0;

namespace {

// The access keys of the eight play buttons.
constexpr char16_t kPlayKeys[CSoundPage::kRowsPerGroup] = {u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'J'};

// Gives the range of sound numbers, counted from 1: group 0 covers 1 to 8 and group 14 covers 113
// to 120. The first number is padded to three places.
QString GroupText(int group)
{
    const int first = group * CSoundPage::kRowsPerGroup + 1;
    return u"%1 ～ %2"_s.arg(first, 3).arg(first + CSoundPage::kRowsPerGroup - 1);
}

void Refuse(QLineEdit* edit)
{
    platform::RefusalBeep();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

}  // namespace

CSoundPage::CSoundPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"サウンド"_s);
    auto* layout = new QVBoxLayout(this);

    auto* groupRow = new QHBoxLayout;
    auto* groupLabel = new QLabel(u"グループ(&G):"_s, this);
    groupCombo_ = new QComboBox(this);
    groupCombo_->setObjectName(QString::number(kGroupComboId));
    for (int g = 0; g < kGroupCount; ++g)
        groupCombo_->addItem(GroupText(g));
    groupLabel->setBuddy(groupCombo_);
    groupRow->addWidget(groupLabel);
    groupRow->addWidget(groupCombo_);
    groupRow->addStretch();
    layout->addLayout(groupRow);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u"名前"_s, this), 0, 0);
    grid->addWidget(new QLabel(u"サウンドファイル"_s, this), 0, 1);
    // Object names are the control ids as text, one run of ids per column. The runs adjoin (names
    // 645 to 652, files from 653), so more than eight rows would make ids collide. Grid row 0
    // holds the headings, hence r + 1.
    for (int r = 0; r < kRowsPerGroup; ++r) {
        nameEdits_[r] = new QLineEdit(this);
        nameEdits_[r]->setObjectName(QString::number(kFirstNameEditId + r));
        fileEdits_[r] = new QLineEdit(this);
        fileEdits_[r]->setObjectName(QString::number(kFirstFileEditId + r));
        fileEdits_[r]->setMinimumWidth(220);
        enabledChecks_[r] = new QCheckBox(u"有効"_s, this);
        enabledChecks_[r]->setObjectName(QString::number(kFirstEnabledCheckId + r));
        auto* browse = new QPushButton(u"参照(&%1)"_s.arg(r + 1), this);
        browse->setObjectName(QString::number(kFirstBrowseButtonId + r));
        auto* play = new QPushButton(u"再生(&%1)"_s.arg(QChar(kPlayKeys[r])), this);
        play->setObjectName(QString::number(kFirstPlayButtonId + r));
        connect(browse, &QPushButton::clicked, this, [this, r] { OnBrowse(r); });
        connect(play, &QPushButton::clicked, this, [this, r] { OnPlay(r); });
        grid->addWidget(nameEdits_[r], r + 1, 0);
        grid->addWidget(fileEdits_[r], r + 1, 1);
        grid->addWidget(enabledChecks_[r], r + 1, 2);
        grid->addWidget(browse, r + 1, 3);
        grid->addWidget(play, r + 1, 4);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    auto* stop = new QPushButton(u"停止(&S)"_s, this);
    stop->setObjectName(QString::number(kStopButtonId));
    connect(stop, &QPushButton::clicked, this, &CSoundPage::OnStop);
    disableAll_ = new QCheckBox(u"全てのサウンドを無効にする(&X)"_s, this);
    disableAll_->setObjectName(QString::number(kDisableAllCheckId));
    auto* memo = new CMemoIcon(this);
    memo->setObjectName(QString::number(kMemoIconId));
    memo->setFocusPolicy(Qt::NoFocus);
    memoIcon_ = memo;
    bottom->addWidget(stop);
    bottom->addSpacing(12);
    bottom->addWidget(disableAll_);
    bottom->addStretch();
    bottom->addWidget(memo);
    bottom->addWidget(new QLabel(u"オーディオCDは、「x:」形式で指定。"_s, this));
    layout->addLayout(bottom);
    layout->addStretch();

    // Connected after the combo is filled, since adding the first item already changes the current
    // index.
    connect(groupCombo_, &QComboBox::currentIndexChanged, this, &CSoundPage::OnGroupChanged);
}

CSoundPage::~CSoundPage()
{
    // Closing the page ends what its play button started.
    TheSoundManager().StopCurrentSound();
}

// Needs sounds, disableAllSound and fixedByAdmin to be set beforehand, as they are read here once.
void CSoundPage::OnInitDialog()
{
    shownGroup_ = std::clamp(LastGroup, 0, kGroupCount - 1);
    {
        // Signals are held back so that this selection does not reach OnGroupChanged while the
        // rows are still unfilled.
        const QSignalBlocker blocker(groupCombo_);
        groupCombo_->setCurrentIndex(shownGroup_);
    }
    ShowGroup(shownGroup_);
    disableAll_->setChecked(disableAllSound != 0);
    // Done after the rows are filled, so the fixed settings can still be read on the disabled
    // controls.
    if (fixedByAdmin) {
        for (QWidget* child : findChildren<QWidget*>())
            child->setEnabled(false);
        memoIcon_->hide();
    }
}

// Overwrites the rows without storing them, so edits to the old group must be stored first. Group
// 2, row 3 shows index 19, which is sound 20.
void CSoundPage::ShowGroup(int group)
{
    for (int r = 0; r < kRowsPerGroup; ++r) {
        const SoundEntry& entry = sounds[size_t(group * kRowsPerGroup + r)];
        nameEdits_[r]->setText(entry.name);
        fileEdits_[r]->setText(entry.file);
        enabledChecks_[r]->setChecked(entry.enabled != 0);
    }
    shownGroup_ = group;
    LastGroup = group;
}

bool CSoundPage::StoreGroup()
{
    // All eight rows are checked before the first is written, so a refusal leaves the whole group
    // in the table as it was. A name of 50 UTF-16 units passes and 51 is refused; an empty file is
    // allowed.
    for (int r = 0; r < kRowsPerGroup; ++r) {
        const qsizetype nameLength = nameEdits_[r]->text().size();
        if (nameLength == 0 || nameLength > kMaxSoundNameLength) {
            Refuse(nameEdits_[r]);
            return false;
        }
        if (fileEdits_[r]->text().size() > kMaxSoundFileLength) {
            Refuse(fileEdits_[r]);
            return false;
        }
    }
    for (int r = 0; r < kRowsPerGroup; ++r) {
        // Uses shownGroup_, not the combo's index: during a group change the combo already stands
        // on the new group while the rows still hold the old one.
        SoundEntry& entry = sounds[size_t(shownGroup_ * kRowsPerGroup + r)];
        entry.name = nameEdits_[r]->text();
        entry.file = fileEdits_[r]->text();
        entry.enabled = enabledChecks_[r]->isChecked() ? 1 : 0;
    }
    return true;
}

bool CSoundPage::OnKillActive()
{
    if (!StoreGroup())
        return false;
    // Taken only once the rows have passed, so a refused page leaves the switch in the copy
    // unchanged too.
    disableAllSound = disableAll_->isChecked() ? 1 : 0;
    return true;
}

void CSoundPage::OnGroupChanged(int group)
{
    // Qt reports -1 when a combo has no current item. The group already shown needs no reload,
    // which would discard its unsaved edits.
    if (group < 0 || group >= kGroupCount || group == shownGroup_)
        return;
    if (!StoreGroup()) {
        // The combo has already moved, so it is set back to match the rows still on screen, with
        // signals blocked to avoid a second call here.
        const QSignalBlocker blocker(groupCombo_);
        groupCombo_->setCurrentIndex(shownGroup_);
        return;
    }
    ShowGroup(group);
}

void CSoundPage::OnBrowse(int row)
{
    QFileDialog dialog(this, u"参照"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({u"waveサウンド(*.wav)"_s, u"midiサウンド(*.mid)"_s});
    if (platform::RunModalDialog(u"CSoundPage.Browse"_s, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty list. The choice only changes the edit; it
    // enters the table with the next StoreGroup.
    const QString chosen = dialog.selectedFiles().value(0);
    if (!chosen.isEmpty())
        fileEdits_[row]->setText(chosen);
}

void CSoundPage::OnPlay(int row)
{
    // The edited file plays even while every sound is switched off: the user asked for it here.
    CSoundManeger& manager = TheSoundManager();
    // Start refuses while a sound is current, so the old one has to go first. Even a sound played
    // once stays current after it has ended, until it is stopped.
    manager.StopCurrentSound();
    const QString file = fileEdits_[row]->text();
    if (!file.isEmpty())
        manager.StartCurrentSoundFile(file, false);
}

void CSoundPage::OnStop()
{
    TheSoundManager().StopCurrentSound();
}
