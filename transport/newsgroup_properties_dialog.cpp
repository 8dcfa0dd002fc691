/*
 * Edits how newsgroups are received: the read format, two intervals and, for a single group, the
 * authors to watch and to ignore. OnInitDialog spreads the members over the controls. accept takes
 * them back in two independent parts, the author lists only with singleGroup set and the format
 * and intervals only without fixedMode. An author list is comma-joined in its member but one
 * address per line in its field. The Take helpers convert and check one field each; when one
 * refuses, it has already alerted the user, and accept just returns with the window still open.
 */
#include "transport/newsgroup_properties_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/line_ends.h"
#include "foundation/message_box.h"
#include "foundation/string_lists.h"
#include "foundation/up_down_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// selectAll belongs to the two edit classes and not to QWidget, hence the casts.
void SelectAndRefocusWithBeep(QWidget* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        text->selectAll();
    field->setFocus(Qt::OtherFocusReason);
    platform::RefusalBeep();
}

// The edit's text with the CR LF line ends the line functions count.
QString EditText(const QPlainTextEdit* edit)
{
    return edit->toPlainText().replace(u'\n', u"\r\n"_s);
}

// Lines are later joined with commas, so a comma inside one would turn it into two entries. Blanks
// and control characters are refused as well; the caller trims first, so only those inside the
// line count.
bool HoldsAddressSeparator(const QString& line)
{
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c == u' ' || c == u',')
            return true;
    }
    return false;
}

}  // namespace

CNewsgPropDialog::CNewsgPropDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"プロパティ"_s);

    auto* formatLabel = new QLabel(u"読込み形式(&F):"_s, this);
    readFormat_ = new QComboBox(this);
    readFormat_->setObjectName(QString::number(kReadFormatId));
    // The row number is the value of readFormat: 0 for the blank row, 1 for headers only, 2 for
    // bodies too. Reordering the rows would change what the value means.
    readFormat_->addItems({QString(), u"ヘッダのみロード"_s, u"本文もロード"_s});
    formatLabel->setBuddy(readFormat_);
    // Returns the edit and hands its spin bar back through the reference. The arrows cover 0 to
    // kMaxInterval, the numbers TakeInterval accepts; the blank state can only be reached by
    // emptying the field.
    const auto intervalField = [this](int editId, int spinId, QScrollBar*& spin) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(editId));
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u"0000"_s) + 12);
        spin = MakeUpDownBuddy(edit, spinId, 0, kMaxInterval);
        spin->setParent(this);
        return edit;
    };
    auto* patrolLabel = new QLabel(u"巡回受信の頻度(&T): 1/"_s, this);
    patrol_ = intervalField(kPatrolId, kPatrolSpinId, patrolSpin_);
    patrolLabel->setBuddy(patrol_);
    auto* periodicLabel = new QLabel(u"定期受信の頻度(&R): 1/"_s, this);
    periodic_ = intervalField(kPeriodicId, kPeriodicSpinId, periodicSpin_);
    periodicLabel->setBuddy(periodic_);
    auto* intervalNote = new QLabel(u"(0, 1: 毎回  120: 受信しない)"_s, this);

    // Tab moves to the next control, as a tab inside an address would be refused anyway. Without
    // wrapping, each line on screen is one address.
    const auto authorEdit = [this](int id) {
        auto* edit = new QPlainTextEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setMinimumSize(edit->fontMetrics().averageCharWidth() * 34, edit->fontMetrics().lineSpacing() * 6 + 12);
        return edit;
    };
    auto* watchLabel = new QLabel(u"本文も受信する投稿者(&W):"_s, this);
    watch_ = authorEdit(kWatchId);
    watchLabel->setBuddy(watch_);
    auto* ignoreLabel = new QLabel(u"無視する投稿者(&I):"_s, this);
    ignore_ = authorEdit(kIgnoreId);
    ignoreLabel->setBuddy(ignore_);
    auto* authorNote = new QLabel(u"メールアドレスを 1 行に 1 つずつ"_s, this);

    auto* grid = new QGridLayout;
    grid->addWidget(formatLabel, 0, 0);
    grid->addLayout(LeftAlignedRow({readFormat_}), 0, 1);
    grid->addWidget(patrolLabel, 1, 0);
    grid->addLayout(LeftAlignedRow({patrol_, patrolSpin_}), 1, 1);
    grid->addWidget(periodicLabel, 2, 0);
    grid->addLayout(LeftAlignedRow({periodic_, periodicSpin_}), 2, 1);
    grid->addWidget(intervalNote, 3, 1);
    auto* authors = new QGridLayout;
    authors->addWidget(watchLabel, 0, 0);
    authors->addWidget(ignoreLabel, 0, 1);
    authors->addWidget(watch_, 1, 0);
    authors->addWidget(ignore_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(authors, 1);
    layout->addWidget(authorNote);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CNewsgPropDialog::OnInitDialog()
{
    readFormat_->setCurrentIndex(readFormat >= 0 && readFormat < readFormat_->count() ? readFormat : -1);
    // A negative interval is shown as a blank field, and TakeInterval turns blank back into -1, so
    // an untouched field keeps that state.
    patrol_->setText(patrolInterval < 0 ? QString() : QString::number(patrolInterval));
    periodic_->setText(periodicInterval < 0 ? QString() : QString::number(periodicInterval));
    // Each address gets a line end, the last one too. AddFixedAddress depends on it: it searches
    // for the address with its line end and appends new text directly at the end.
    const auto showList = [](QPlainTextEdit* edit, const QString& list) {
        QStringList addresses;
        SplitQuotedList(list, addresses, kMaxAuthors, false, false);
        QString text;
        for (const QString& address : std::as_const(addresses))
            text += address + u'\n';
        edit->setPlainText(text);
    };
    // With several groups the author fields are blank and disabled; accept then skips them, so the
    // blanks never overwrite the lists.
    if (singleGroup) {
        showList(watch_, watchAuthors);
        showList(ignore_, ignoreAuthors);
    } else {
        watch_->clear();
        ignore_->clear();
    }
    watch_->setEnabled(singleGroup != 0);
    ignore_->setEnabled(singleGroup != 0);
    if (!groupNames.isEmpty())
        setWindowTitle(u"プロパティ : "_s + groupNames);
    readFormat_->setFocus(Qt::OtherFocusReason);
    // In this mode only the author fields can be edited, and accept leaves the format and
    // intervals alone. When both addresses are given, the ignored one is added last and so ends up
    // with the focus.
    if (fixedMode) {
        for (QWidget* control :
             {static_cast<QWidget*>(readFormat_), static_cast<QWidget*>(patrol_), static_cast<QWidget*>(patrolSpin_),
              static_cast<QWidget*>(periodic_), static_cast<QWidget*>(periodicSpin_)})
            control->setEnabled(false);
        if (!addressToWatch.isEmpty())
            AddFixedAddress(watch_, addressToWatch);
        if (!addressToIgnore.isEmpty())
            AddFixedAddress(ignore_, addressToIgnore);
    }
}

// Makes sure the address is in the field and selects it there, so the user sees what OK will add.
void CNewsgPropDialog::AddFixedAddress(QPlainTextEdit* edit, const QString& address)
{
    const QString line = address + u'\n';
    const QString text = edit->toPlainText();
    QTextCursor cursor(edit->document());
    const qsizetype found = text.indexOf(line, 0, Qt::CaseInsensitive);
    if (found >= 0) {
        cursor.setPosition(int(found));
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(line);
        // text was read before the insertion, so its length is where the new line starts. With
        // "a@x" and its line end already there, four characters, adding "b@y" selects from 4 to 8.
        cursor.setPosition(int(text.size()));
    }
    // KeepAnchor leaves the anchor at the start set above and moves only the other end, which
    // selects the line together with its line end.
    cursor.setPosition(cursor.position() + int(line.size()), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    edit->setFocus(Qt::OtherFocusReason);
}

int CNewsgPropDialog::DoModal()
{
    OnInitDialog();
    return platform::RunModalDialog(u"CNewsgPropDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

// Turns the field's lines into a comma-joined list; an empty field is valid and gives an empty
// list. The list is cleared before the checks, so after a refusal it no longer holds its old
// value, and callers should pass a local.
bool CNewsgPropDialog::TakeAuthorList(QPlainTextEdit* edit, QString& list)
{
    const QString text = EditText(edit).trimmed();
    list.clear();
    if (text.isEmpty())
        return true;
    // Has to come before GetTextLines, since the array has room for kMaxAuthors lines and no more.
    if (CountTextLines(text) > kMaxAuthors) {
        SelectAndRefocusWithBeep(edit);
        return false;
    }
    std::array<QString, kMaxAuthors> lines;
    const qsizetype count = GetTextLines(text, lines, 0);
    QStringList accepted;
    for (qsizetype i = 0; i < count; ++i) {
        const QString line = lines[size_t(i)].trimmed();
        if (line.isEmpty())
            continue;
        if (HoldsAddressSeparator(line)) {
            MessageBoxByStringId(AddressSeparatorInAuthorStringId, MB_OK | MB_ICONWARNING);
            edit->selectAll();
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        accepted << line;
    }
    // Blank lines have been dropped: "a@x", an empty line and "b@y" become "a@x,b@y".
    list = accepted.join(u',');
    return true;
}

// Blank gives -1, otherwise a whole number from 0 to kMaxInterval is needed. A refused entry has
// already overwritten value, which is why accept passes locals.
bool CNewsgPropDialog::TakeInterval(QLineEdit* edit, int& value)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        value = -1;
        return true;
    }
    bool number = false;
    value = text.toInt(&number);
    if (number && value >= 0 && value <= kMaxInterval)
        return true;
    SelectAndRefocusWithBeep(edit);
    return false;
}

void CNewsgPropDialog::accept()
{
    if (singleGroup) {
        const QString watchText = EditText(watch_);
        // The size includes line ends as two characters each: three addresses of ten characters on
        // three lines, with no line end after the last, measure 34.
        if (watchText.size() > kMaxAuthorText) {
            SelectAndRefocusWithBeep(watch_);
            return;
        }
        QString watchList;
        if (!TakeAuthorList(watch_, watchList))
            return;
        const QString ignoreText = EditText(ignore_);
        // The two fields share one limit, so the ignored list is refused when it does not fit
        // beside the watched one. The watched text counts trimmed here, the ignored one in full.
        if (ignoreText.size() > kMaxAuthorText || ignoreText.size() + watchText.trimmed().size() > kMaxAuthorText) {
            SelectAndRefocusWithBeep(ignore_);
            return;
        }
        QString ignoreList;
        if (!TakeAuthorList(ignore_, ignoreList))
            return;
        // Stored only once both fields have passed, so a refused ignored list does not leave a new
        // watched list behind.
        watchAuthors = watchList;
        ignoreAuthors = ignoreList;
    }
    if (!fixedMode) {
        int patrol = -1;
        int periodic = -1;
        // The second field is not read when the first is refused, so there is one beep and the
        // selection stays on the field to correct. Neither interval is stored unless both pass.
        if (!TakeInterval(patrol_, patrol) || !TakeInterval(periodic_, periodic))
            return;
        patrolInterval = patrol;
        periodicInterval = periodic;
        readFormat = readFormat_->currentIndex();
    }
    QDialog::accept();
}
