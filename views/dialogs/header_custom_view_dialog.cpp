/*
 * Lets the user edit header names as text, one per line, beside a list of common ones to pick
 * from. DoModal fills both controls from names and runs the dialog; a click or Enter in the list
 * inserts that field at the caret. Accepting goes through TakeNames, which alone writes names
 * back, so a cancelled dialog leaves them unchanged.
 */
#include "views/dialogs/header_custom_view_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/line_ends.h"
#include "foundation/system_helpers.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The names carry their colon because a picked item's text goes into the edit unchanged. The list
// shows them in this order.
constexpr std::array<QStringView, 19> kStandardFields
    = {u"Subject:",     u"Date:",           u"From:",       u"Reply-To:",  u"To:",          u"Cc:",     u"Bcc:",
       u"In-Reply-To:", u"References:",     u"Message-Id:", u"Errors-To:", u"Return-Path:", u"Sender:", u"X-Sender:",
       u"X-Sequence:",  u"X-Mailing-List:", u"X-ML-Name:",  u"X-Mailer:",  u"X-Priority:"};

// The edit keeps its lines apart with LF; the names are counted and split as CR LF text.
QString WithCrLf(const QString& text)
{
    QString crlf = text;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    return crlf;
}

}  // namespace

CHeaderCustomViewDialog::CHeaderCustomViewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"ヘッダカスタム表示"_s);
    auto* editLabel = new QLabel(u"表示項目(&V):"_s, this);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QString::number(kNamesEditId));
    edit_->setTabChangesFocus(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setMinimumSize(200, 260);
    editLabel->setBuddy(edit_);
    auto* listLabel = new QLabel(u"ヘッダ(&F):"_s, this);
    fields_ = new QListWidget(this);
    fields_->setObjectName(QString::number(kFieldListId));
    fields_->setMinimumWidth(160);
    // The filter sees the list's key presses before the list itself and the dialog do.
    fields_->installEventFilter(this);
    listLabel->setBuddy(fields_);
    connect(fields_, &QListWidget::itemClicked, this, [this] { OnSelectField(); });

    auto* left = new QVBoxLayout;
    left->addWidget(editLabel);
    left->addWidget(edit_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(listLabel);
    right->addWidget(fields_, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeHelpButton(kHelpId, kHelpContext, this));
    buttons->addStretch();
    buttons->addWidget(MakeOkCancelButtons(this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
}

void CHeaderCustomViewDialog::OnInitDialog()
{
    // Cleared first, so that a second DoModal on the same object does not list the fields twice.
    fields_->clear();
    for (const QStringView field : kStandardFields)
        fields_->addItem(field.toString());
    QString text;
    // Names past the first kMaxNames are left out of the edit, so an OK drops them. The line feed
    // after each name leaves an empty last line for the next one.
    for (const QString& name : std::as_const(names).mid(0, kMaxNames))
        text += name + u'\n';
    edit_->setPlainText(text);
    edit_->setFocus();
}

void CHeaderCustomViewDialog::OnSelectField()
{
    QListWidgetItem* item = fields_->currentItem();
    // A list can have a current item that is not selected, so both are tested.
    if (item == nullptr || !item->isSelected()) {
        MessageBeep();
        fields_->setFocus();
        return;
    }
    // One undoable step that replaces the selection, as a typed text would.
    edit_->textCursor().insertText(item->text() + u'\n');
    edit_->setFocus();
}

bool CHeaderCustomViewDialog::TakeNames()
{
    // The size limit applies to the CR LF text, where a line break counts as two characters:
    // "Subject:" and "Date:" with a break after each make 17, not 15.
    const QString text = WithCrLf(edit_->toPlainText());
    if (text.isEmpty()) {
        names.clear();
        return true;
    }
    // Tested before the split because the array below has room for just kMaxNames lines. The names
    // are still untouched here, so a refusal changes nothing but the selection and the focus.
    if (text.size() > kMaxTextChars || CountTextLines(text) > kMaxNames) {
        MessageBeep();
        edit_->selectAll();
        edit_->setFocus();
        return false;
    }
    std::array<QString, kMaxNames> lines;
    const qsizetype count = GetTextLines(text, lines, 0);
    names.clear();
    for (qsizetype i = 0; i < count; ++i) {
        // Blank lines vanish here and so do spaces around a name. Duplicates and names without a
        // colon are kept as typed.
        const QString name = lines[size_t(i)].trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return true;
}

// Not calling the base class is what keeps the dialog open after a refusal.
void CHeaderCustomViewDialog::accept()
{
    if (TakeNames())
        QDialog::accept();
}

bool CHeaderCustomViewDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the list picks the field instead of closing the dialog.
    if (watched == fields_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnSelectField();
            // True ends the event here; passed on, Enter could reach the dialog and press its
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int CHeaderCustomViewDialog::DoModal()
{
    OnInitDialog();
    const int answer = platform::RunModalDialog(u"CHeaderCustomViewDialog"_s, [this] {
        return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
    });
    // Any answer other than IDOK counts as a cancel.
    return answer == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}
