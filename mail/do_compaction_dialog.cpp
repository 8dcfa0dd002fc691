/*
 * Asks which folders to compact. The setting CompactionTarget is loaded into m_range, shown in the
 * list by DoModal, read back on acceptance, and stored again by AskCompactionRange. Nothing is
 * compacted here; the caller gets the range or -1.
 */
#include "mail/do_compaction_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_range_widgets.h"
#include "platform/modal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CDoCompactionDialog::CDoCompactionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"コンパクション"_s);

    auto* rangeLabel = new QLabel(u"範囲(&A):"_s, this);
    range_ = MakeFolderRangeList(RangeId, this);
    rangeLabel->setBuddy(range_);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(rangeLabel);
    rangeRow->addWidget(range_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rangeRow);
    layout->addWidget(
        new QLabel(u"1. 指定範囲のフォルダのメールボックスを、\n"
                   "   不要部分を削除 して、コンパクション\n"
                   "    （縮小）します。\n"
                   "2. 処理が完了するまで時間がかかります。\n"
                   "3. Escキーで中断できます。"_s,
                   this));
    layout->addWidget(buttons);
}

// Runs at each DoModal, not in the constructor, because m_range is assigned after construction.
void CDoCompactionDialog::OnInitDialog()
{
    range_->setCurrentIndex(m_range);
    range_->setFocus(Qt::OtherFocusReason);
}

int CDoCompactionDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// Reads the list before the base class closes the dialog. Cancelling does not come through here,
// so m_range then keeps its old value.
void CDoCompactionDialog::accept()
{
    m_range = range_->currentIndex();
    QDialog::accept();
}

int AskCompactionRange()
{
    // The value for a cancelled dialog; the setting is left alone in that case.
    int range = -1;
    platform::RunModalDialog(u"CDoCompactionDialog"_s, [&range] {
        CDoCompactionDialog dialog;
        dialog.m_range = CompactionTarget;
        const int answer = dialog.DoModal();
        if (answer == platform::IDOK) {
            // Converts the list index to the range that is both stored and returned, so the next
            // opening starts from this choice.
            range = StoredFolderRange(dialog.m_range);
            CompactionTarget = range;
        }
        return answer;
    });
    return range;
}
