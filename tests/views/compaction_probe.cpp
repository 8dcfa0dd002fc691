// Purges one folder with the message list's purge (part by part for a large ".mbx") and exits: the
// compaction journey kills it with SIGKILL at many moments and then reads the folder as the
// program's next start does.
//
// Arguments: <account folder> <work folder> <folder ".ctx" path>. Exit code 0 after a purge that
// succeeded, 1 after one that failed, 2 for wrong arguments.

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/modal.h"
#include "views/list/reg_list.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    DataFolders.accountFolder = QString::fromLocal8Bit(argv[1]);
    DataFolders.workFolder = QString::fromLocal8Bit(argv[2]);
    ListCacheCount = 0;
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    auto list = std::make_unique<CRegList>();
    list->OnCreate();
    const int purged = list->PurgeDeletedMessages(QString::fromLocal8Bit(argv[3]), false);
    list->OnDestroy();
    return purged == 1 ? 0 : 1;
}
