/*
 * Edits a table of nickname and address pairs on the dialog's own copy. List rows 0 to m_count - 1
 * stand for the same indexes of m_pairs, and the handlers rely on that match, so each change to
 * the table ends in Refill. Add and Replace take their pair from TakeFields, which does the
 * checking, and selecting a row copies its pair into the fields. Changes land in m_pairs at once,
 * so the answer of DoModal tells the caller whether to keep them.
 */
#include "addressbook/nick_name_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

CNickNameDialog::CNickNameDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"ニックネーム"_s);

    nickname_ = new QLineEdit(this);
    nickname_->setObjectName(QString::number(NicknameId));
    address_ = new QLineEdit(this);
    address_->setObjectName(QString::number(AddressId));
    address_->setMaxLength(kMaxNicknameAddressLength);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(ListId));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const auto button = [this](int id, const QString& text, void (CNickNameDialog::*handler)()) {
        auto* push = new QPushButton(text, this);
        push->setObjectName(QString::number(id));
        // With auto-default off, Enter in a field does not press one of these buttons.
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, handler);
        return push;
    };
    QPushButton* add = button(AddId, u"追加(&A)"_s, &CNickNameDialog::OnAdd);
    QPushButton* replace = button(ReplaceId, u"置換(&R)"_s, &CNickNameDialog::OnReplace);
    QPushButton* remove = button(DeleteId, u"削除(&D)"_s, &CNickNameDialog::OnDelete);
    connect(list_, &QListWidget::itemSelectionChanged, this, &CNickNameDialog::OnSelectionChanged);

    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* caption = new QLabel(text, this);
        caption->setBuddy(buddy);
        return caption;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(label(u"ニックネーム(&N):"_s, nickname_), 0, 0);
    grid->addWidget(nickname_, 0, 1);
    grid->addWidget(label(u"アドレス(&M):"_s, address_), 1, 0);
    grid->addWidget(address_, 1, 1, 1, 2);
    grid->addWidget(label(u"ニックネーム一覧(&L):"_s, list_), 2, 0, 1, 3);
    grid->addWidget(list_, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(replace);
    buttons->addWidget(remove);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(MakeOkCancelButtons(this));
    resize(560, 400);
}

void CNickNameDialog::OnInitDialog()
{
    // The count comes from the caller and bounds the loops and indexes over m_pairs, so it is
    // forced into range before first use: -3 becomes 0.
    m_count = std::clamp(m_count, 0, kMaxNicknames);
    Refill(-1);
    address_->setText(m_address);
    nickname_->setFocus(Qt::OtherFocusReason);
}

int CNickNameDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNickNameDialog::Refill(int select)
{
    // Clearing and selecting would fire itemSelectionChanged, and OnSelectionChanged would beep or
    // overwrite the fields. Blocked until this method returns, the list leaves the typed text
    // alone.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (int k = 0; k < m_count; ++k) {
        const NicknamePair& pair = m_pairs[size_t(k)];
        list_->addItem(pair.nickname + u"  : "_s + pair.address);
    }
    if (select >= 0 && select < m_count)
        list_->setCurrentRow(select);
}

int CNickNameDialog::SelectedRow() const
{
    const int row = list_->currentRow();
    // A row can stay current after Ctrl+click has deselected it, so isSelected is asked as well.
    // The range test comes first because item() gives null for a row that does not exist.
    return row >= 0 && row < m_count && list_->item(row)->isSelected() ? row : -1;
}

void CNickNameDialog::OnSelectionChanged()
{
    const int row = SelectedRow();
    if (row < 0) {
        platform::RefusalBeep();
        return;
    }
    nickname_->setText(m_pairs[size_t(row)].nickname);
    address_->setText(m_pairs[size_t(row)].address);
}

bool CNickNameDialog::TakeFields(int skip, NicknamePair& pair)
{
    const auto refuse = [](QLineEdit* field) {
        platform::RefusalBeep();
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return false;
    };
    // The row at skip is left out, so OnReplace can keep a pair's nickname and change only its
    // address. OnAdd passes -1, which no k equals.
    const auto others = [this, skip](auto same) {
        for (int k = 0; k < m_count; ++k) {
            if (k != skip && same(m_pairs[size_t(k)]))
                return true;
        }
        return false;
    };
    const QString nickname = nickname_->text();
    // Nicknames are compared as typed and addresses after trimming, both with case; neither may
    // occur twice in the table.
    if (!IsValidNickname(nickname) || others([&](const NicknamePair& p) { return p.nickname == nickname; }))
        return refuse(nickname_);
    const QString address = address_->text().trimmed();
    // A line end pasted into the field would split the pair in the nickname file.
    if (address.isEmpty() || address.size() > kMaxNicknameAddressLength || address.contains(u'\r')
        || address.contains(u'\n') || others([&](const NicknamePair& p) { return p.address == address; }))
        return refuse(address_);
    pair = {nickname, address};
    return true;
}

void CNickNameDialog::OnAdd()
{
    NicknamePair pair;
    // Room is checked before the fields are. Below the limit, the new pair goes to index m_count,
    // and the raised count then covers it.
    if (m_count >= kMaxNicknames) {
        platform::RefusalBeep();
        return;
    }
    if (!TakeFields(-1, pair))
        return;
    m_pairs[size_t(m_count)] = pair;
    ++m_count;
    Refill(m_count - 1);
}

void CNickNameDialog::OnReplace()
{
    const int row = SelectedRow();
    NicknamePair pair;
    if (row < 0) {
        platform::RefusalBeep();
        return;
    }
    if (!TakeFields(row, pair))
        return;
    m_pairs[size_t(row)] = pair;
    Refill(row);
}

void CNickNameDialog::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0) {
        platform::RefusalBeep();
        return;
    }
    // Later pairs move down by one: with 5 pairs and row 1 deleted, pairs 2 to 4 land in 1 to 3,
    // the count drops to 4 and the leftover slot 4 is emptied. For the last row the moved range is
    // empty.
    std::move(m_pairs.begin() + row + 1, m_pairs.begin() + m_count, m_pairs.begin() + row);
    --m_count;
    m_pairs[size_t(m_count)] = {};
    // No row is selected afterwards, so a second press of the button beeps instead of deleting the
    // next pair.
    Refill(-1);
}
