/*
 * Builds the jump dialog and turns its one text entry into a line index or an offset. The caller
 * sets the mode and text and runs DoModal; showEvent then dresses the controls for that mode. On
 * OK, accept passes the entry to ParseJumpEntry and closes the dialog only if it parses.
 */
#include "editor/view/line_no_dialog.h"

#include "platform/beep.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CLineNoDialog::CLineNoDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"ジャンプ"_s);
    m_label = new QLabel(this);
    m_label->setObjectName(QString::number(LabelId));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(TextEditId));
    m_edit->setMaxLength(int(MaxTextLength));
    m_label->setBuddy(m_edit);
    m_hint = new QLabel(u"16進数は先頭に \"0x\" を付けて入力します。"_s, this);
    m_hint->setObjectName(QString::number(HexHintId));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"1"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLineNoDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLineNoDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_hint);
    layout->addWidget(buttons);
}

int CLineNoDialog::DoModal()
{
    // The results 1 and 2 match the object names of the OK and cancel buttons.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CLineNoDialog::showEvent(QShowEvent* event)
{
    const bool lineMode = m_mode == LineNumberMode;
    m_label->setText(lineMode ? u"行番号(&N):"_s : u"オフセット値(&O):"_s);
    m_hint->setVisible(!lineMode);
    // The text goes in when the dialog is shown, not in the constructor, because the caller sets
    // m_text and m_mode after construction.
    m_edit->setText(m_text.left(MaxTextLength));
    m_edit->selectAll();
    m_edit->setFocus();
    QDialog::showEvent(event);
}

bool CLineNoDialog::ParseJumpEntry(QStringView text, int mode, int* lineIndex, int* offset)
{
    if (mode == LineNumberMode) {
        // The length limit counts trailing characters too, and keeps the number at six digits,
        // well inside an int.
        if (text.isEmpty() || text.size() > MaxLineDigits)
            return false;
        // Read as far as it is a number, as a typed "12 " still means line 12.
        qsizetype digits = 0;
        while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 0x80)
            ++digits;
        const int number = digits > 0 ? text.first(digits).toInt() : 0;
        if (number <= 0)
            return false;
        *lineIndex = number - 1;
        return true;
    }
    if (text.isEmpty() || text.size() > MaxOffsetDigits)
        return false;
    // A bare "0x" is too short to count as hexadecimal, so it is read as decimal and refused.
    const bool hex = text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
    bool ok = false;
    const qlonglong value = hex ? text.sliced(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    // Signs and blanks are no part of an offset.
    const QStringView digits = hex ? text.sliced(2) : text;
    // toLongLong accepts signs and surrounding blanks, so "+5" would pass without this check.
    // Digits outside ASCII are refused too.
    for (const QChar c : digits) {
        if (!(c.isDigit() || (hex && QStringView(u"abcdefABCDEF").contains(c))) || c.unicode() >= 0x80)
            ok = false;
    }
    // Ten decimal digits can exceed an int: "2147483647" is the last accepted offset, "2147483648"
    // is refused.
    if (!ok || value > 0x7FFFFFFF)
        return false;
    *offset = int(value);
    return true;
}

void CLineNoDialog::accept()
{
    m_text = m_edit->text();
    // m_text already holds the refused entry here, but the parser leaves both results unchanged on
    // failure.
    if (!ParseJumpEntry(m_text, m_mode, &m_lineIndex, &m_offset)) {
        platform::RefusalBeep();
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}
