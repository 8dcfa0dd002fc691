/*
 * Lets the user pick one program out of an editable list of paths. The dialog works on its own
 * copy of the list, and the caller reads the edited copy and the choice back once the dialog has
 * closed. Each change to the copy ends in Refill, which rebuilds the rows from programs_, so a row
 * number is also an index into programs_. The dialog itself stores nothing: the two free functions
 * load and save the list in the program data file.
 */
#include "views/message/app_path_chooser.h"

#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "platform/help.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString controlName(int id)
{
    return QString::number(id);
}

}  // namespace

CAppPathDialog::CAppPathDialog(const QStringList& programs, const QString& chosen, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)), programs_(programs.mid(0, kMaxPrograms)), chosen_(chosen)
{
    setObjectName(controlName(kDialogId));
    setWindowTitle(u"アプリケーションで開く"_s);
    list_->setObjectName(controlName(kProgramListId));
    auto* label = new QLabel(u"アプリケーション(&E):"_s, this);
    label->setBuddy(list_);

    auto* run = new QPushButton(u"実行(&R)"_s, this);
    run->setObjectName(u"IDOK"_s);
    run->setDefault(true);
    auto* close = new QPushButton(u"閉じる(&C)"_s, this);
    close->setObjectName(u"IDCANCEL"_s);
    auto* help = new QPushButton(u"ヘルプ(&H)"_s, this);
    help->setObjectName(u"IDHELP"_s);
    auto* add = new QPushButton(u"追加(&A)..."_s, this);
    add->setObjectName(controlName(kAddButtonId));
    auto* remove = new QPushButton(u"削除(&D)"_s, this);
    remove->setObjectName(controlName(kRemoveButtonId));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {run, close, help})
        buttons->addWidget(button);
    buttons->addSpacing(12);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(list_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(run, &QPushButton::clicked, this, &CAppPathDialog::OnRun);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowApplicationHelp(kHelpContext); });
    connect(add, &QPushButton::clicked, this, &CAppPathDialog::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CAppPathDialog::RemoveSelected);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CAppPathDialog::OnRun);

    // A remembered choice that is no longer in the list gives -1 and falls back to the first row.
    const int match = chosen_.isEmpty() ? -1 : int(programs_.indexOf(chosen_));
    Refill(match < 0 ? 0 : match);
}

// The row is clamped, so callers may pass one past the end: after the last of three programs is
// removed, Refill(2) selects row 1.
void CAppPathDialog::Refill(int selectRow)
{
    list_->clear();
    for (int i = 0; i < programs_.size(); ++i) {
        auto* item = new QListWidgetItem(programs_[i], list_);
        item->setData(Qt::UserRole, i);
    }
    if (!programs_.isEmpty())
        list_->setCurrentRow(std::clamp(selectRow, 0, int(programs_.size()) - 1));
}

// An empty path is what a cancelled file dialog returns, so it is turned down without a beep. The
// comparison with the listed paths is exact, including case.
bool CAppPathDialog::AddProgram(const QString& program)
{
    if (program.isEmpty())
        return false;
    if (programs_.size() >= kMaxPrograms || programs_.contains(program)) {
        platform::RefusalBeep();
        return false;
    }
    programs_ << program;
    Refill(int(programs_.size()) - 1);
    return true;
}

void CAppPathDialog::RemoveSelected()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= programs_.size())
        return;
    programs_.removeAt(row);
    Refill(row);
}

QString CAppPathDialog::ChooseProgramFile()
{
    // Programs here are the files the user may run: the dialog lists folders and executable files.
    QFileDialog dialog(this, u"追加"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (platform::RunModalDialog(u"CAppPathDialog.Add"_s, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return {};
    const QString chosen = dialog.selectedFiles().value(0);
    // A folder can carry the execute permission too, so isFile is tested as well. The empty string
    // returned for anything else makes AddProgram do nothing.
    return QFileInfo(chosen).isExecutable() && QFileInfo(chosen).isFile() ? chosen : QString();
}

QStringList StoredOpenWithPrograms()
{
    return DataFile.openWithPrograms.mid(0, CAppPathDialog::kMaxPrograms);
}

void StoreOpenWithPrograms(const QStringList& programs)
{
    const QStringList kept = programs.mid(0, CAppPathDialog::kMaxPrograms);
    // Callers may store after every dialog, changed or not; this comparison spares the write of
    // the data file when the list is the same.
    if (kept == DataFile.openWithPrograms)
        return;
    DataFile.openWithPrograms = kept;
    // Saved at once: the choice outlives a program that ends without its usual exit.
    if (!DataFolders.dataFile.isEmpty())
        DataFile.SaveDataFile(DataFolders.dataFile, false);
}

void CAppPathDialog::OnAdd()
{
    // A full list is refused before the file dialog opens, so that the user does not search for a
    // file in vain.
    if (programs_.size() >= kMaxPrograms) {
        platform::RefusalBeep();
        return;
    }
    AddProgram(ChooseProgramFile());
}

// Serves the run button and a double click alike. The current row becomes the choice only here;
// moving through the list leaves chosen_ as it was.
void CAppPathDialog::OnRun()
{
    const int row = list_->currentRow();
    if (row >= 0 && row < programs_.size())
        chosen_ = programs_[row];
    accept();
}
