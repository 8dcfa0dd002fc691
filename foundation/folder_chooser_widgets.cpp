#include "foundation/folder_chooser_widgets.h"

#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

QString BrowseForFolder(const QString& startFolder, QWidget* owner)
{
    QString chosen;
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"BrowseForFolder"_s;
    request.run = [&] {
        // Qt's own chooser, so that the title, the start folder and the answer behave the same
        // on every desktop and in tests.
        QFileDialog dialog(owner, StringTableText(SelectFolderStringId), startFolder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return platform::IDCANCEL;
        chosen = dialog.selectedFiles().constFirst();
        return platform::IDOK;
    };
    return platform::RunModal(request) == platform::IDOK ? chosen : QString();
}
