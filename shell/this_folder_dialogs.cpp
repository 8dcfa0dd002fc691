/*
 * Shows two dialogs that only inform and confirm, and turns their public fields into macro bytes
 * and back. The caller fills the fields before DoModal. WriteMacroParameter reads those fields,
 * not the controls, and ReadMacroParameter fills them again without showing anything.
 */
#include "shell/this_folder_dialogs.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Closing the dialog in any way other than accepting it counts as IDCANCEL.
int RunDialog(QDialog& dialog, const QString& name)
{
    return platform::RunModalDialog(
        name, [&dialog] { return dialog.exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL); });
}

}  // namespace

// ---- CThisFolder ----

CThisFolder::CThisFolder(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"このフォルダを開く"_s);
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QString::number(kFolderEditId));
    // Limits only the text shown: folderPath keeps its full length and is what the macro gets.
    folder_->setMaxLength(kMaxFolderLength);
    folder_->setReadOnly(true);
    folder_->setMinimumWidth(320);
    auto* label = new QLabel(u"フォルダ(&F):"_s, this);
    label->setBuddy(folder_);
    auto* form = new QFormLayout;
    form->addRow(label, folder_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(u"(注)本機能は操作記録しマクロ化して使います。"_s, this));
    layout->addWidget(MakeOkCancelButtons(this));
}

int CThisFolder::DoModal()
{
    // Account "A" and display path "B\C" show as "A\B\C". Without a display path the folder's own
    // path is shown.
    folder_->setText(displayPath.isEmpty() ? folderPath : accountName + u'\\' + displayPath);
    folder_->setFocus();
    return RunDialog(*this, u"CThisFolder"_s);
}

QByteArray CThisFolder::WriteMacroParameter() const
{
    // Two bytes for each UTF-16 unit, so a path of 3 units makes 6 bytes, and 8 with the
    // terminator.
    QByteArray data(reinterpret_cast<const char*>(folderPath.utf16()), folderPath.size() * 2);
    data.append(2, '\0');
    // utf16() gives the units in the machine's own byte order, so a big-endian machine must swap
    // each pair.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            std::swap(data[i], data[i + 1]);
    }
    return data;
}

bool CThisFolder::ReadMacroParameter(const QByteArray& data)
{
    QString path;
    // Stops at the first zero unit or at the end of the data, so the terminator may be absent. An
    // odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = qFromLittleEndian<quint16>(data.constData() + i);
        if (unit == 0)
            break;
        path.append(QChar(unit));
    }
    // An empty path is refused and folderPath keeps its value.
    if (path.isEmpty())
        return false;
    folderPath = path;
    return true;
}

// ---- CThisLayoutDialog ----

CThisLayoutDialog::CThisLayoutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"この画面レイアウトで表示"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"現在の画面（フォルダ、リスト、ビュー）レイアウトで表示します。"_s, this));
    layout->addWidget(new QLabel(u"(注) 本機能は操作記録しマクロ化して使用します。"_s, this));
    layout->addWidget(MakeOkCancelButtons(this));
}

int CThisLayoutDialog::DoModal()
{
    return RunDialog(*this, u"CThisLayoutDialog"_s);
}

QByteArray CThisLayoutDialog::WriteMacroParameter() const
{
    // (5 + 1) * 4 = 24 bytes, zeroed at the start, so the last word needs no write of its own.
    QByteArray data(int(layout.size() + 1) * 4, '\0');
    for (size_t i = 0; i < layout.size(); ++i)
        qToLittleEndian<quint32>(quint32(layout[i]), data.data() + i * 4);
    return data;
}

bool CThisLayoutDialog::ReadMacroParameter(const QByteArray& data)
{
    // 20 bytes are enough, as the trailing word is not read. Shorter data leaves the layout
    // untouched.
    if (data.size() < qsizetype(layout.size()) * 4)
        return false;
    for (size_t i = 0; i < layout.size(); ++i)
        layout[i] = int(qFromLittleEndian<quint32>(data.constData() + i * 4));
    return true;
}
