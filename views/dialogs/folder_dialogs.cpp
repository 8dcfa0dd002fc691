#include "views/dialogs/folder_dialogs.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CNewFolderDialog::CNewFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"新規フォルダ"_s);
    auto* group = new QGroupBox(u"サーバー側の処理"_s, this);
    auto* groupLayout = new QVBoxLayout(group);
    const QString texts[3] = {u"フォルダを作成(&F)"_s, u"ノードを作成(&N)"_s, u"作成しない(&E)"_s};
    for (int i = 0; i < 3; ++i) {
        choices_[i] = new QRadioButton(texts[i], group);
        choices_[i]->setObjectName(QString::number(kCreateFolderId + i));
        groupLayout->addWidget(choices_[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CNewFolderDialog::ShowChoice()
{
    if (serverChoice < kCreateFolder || serverChoice > kCreateNothing)
        serverChoice = kCreateFolder;
    choices_[serverChoice]->setChecked(true);
    choices_[serverChoice]->setFocus();
}

int CNewFolderDialog::DoModal()
{
    ShowChoice();
    const int answer = platform::RunModalDialog(
        u"CNewFolderDialog"_s, [this] { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; });
    if (answer != platform::IDOK) {
        serverChoice = kCreateNothing;
        return platform::IDCANCEL;
    }
    for (int i = 0; i < 3; ++i)
        if (choices_[i]->isChecked())
            serverChoice = i;
    return platform::IDOK;
}

CRemoveFolderDialog::CRemoveFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(ApplicationTitle());
    // The question sign, as the box that asks the same for a local folder shows it.
    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(kIconId));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    questionLabel_ = new QLabel(this);
    questionLabel_->setObjectName(QString::number(kQuestionId));
    questionLabel_->setWordWrap(true);
    questionLabel_->setMinimumWidth(360);
    removeBox_ = new QCheckBox(u"サーバー側のフォルダも削除(&D)"_s, this);
    removeBox_->setObjectName(QString::number(kRemoveOnServerId));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->findChild<QPushButton*>(QString::number(platform::IDOK))->setText(u"はい(&Y)"_s);
    QPushButton* no = buttons->findChild<QPushButton*>(QString::number(platform::IDCANCEL));
    no->setText(u"いいえ(&N)"_s);
    // "No" is the answer Enter gives: a folder with its mail is not deleted by accident.
    no->setDefault(true);
    no->setFocus();
    auto* message = new QHBoxLayout;
    message->addWidget(icon, 0, Qt::AlignTop);
    message->addWidget(questionLabel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(removeBox_);
    layout->addWidget(buttons);
}

void CRemoveFolderDialog::ShowFields()
{
    questionLabel_->setText(question);
    removeBox_->setChecked(removeOnServer != 0);
}

int CRemoveFolderDialog::DoModal()
{
    ShowFields();
    const int answer = platform::RunModalDialog(
        u"CRemoveFolderDialog"_s, [this] { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; });
    if (answer != platform::IDOK)
        return platform::IDCANCEL;
    removeOnServer = removeBox_->isChecked() ? 1 : 0;
    return platform::IDOK;
}
