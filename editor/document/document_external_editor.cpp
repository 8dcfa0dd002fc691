// Editing a composition in an external editor: the text goes to a work file, the editor gets the
// file's name as one argument of its own (no shell ever reads it), and the text comes back when
// the composer is activated again.

#include "editor/document/tesmo_doc.h"

#include "views/message/update_hints.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int EditNumberLimit = 1000;

QString WorkFolder()
{
    const QString folder = DataFolders.workFolder;
    return folder.isEmpty() ? QDir::tempPath() + u'/' : folder;
}

}  // namespace

bool CompositionSendNeighbours::StartExternalEditor(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

QStringList ExternalEditorArguments(const QString& configured, const QString& file)
{
    QStringList arguments = QProcess::splitCommand(configured);
    arguments.append(file);
    return arguments;
}

bool CTesmoDoc::EditWithExternalEditor(bool fromPost)
{
    if (UseExternalEditor == 0 || ExternalEditorPath.isEmpty() || !IsTesmoDocument() || IsPlainFileDocument())
        return false;
    if (!QFileInfo(ExternalEditorPath).isFile()) {
        platform::RefusalBeep();
        return false;
    }
    if (InvokeByPost != 0 && !fromPost
        && platform::PostFrameMessage(WM_START_EXTERNAL_EDITOR, 0, reinterpret_cast<qintptr>(this)))
        return true;
    if (externalEditorFile.isEmpty()) {
        ExternalEditNo = (ExternalEditNo + 1) % EditNumberLimit;
        externalEditorFile = WorkFolder() + u"$kor"_s + QString::number(ExternalEditNo).rightJustified(3, u'0')
                             + u".txt"_s;
    }
    QString text;
    GetWholeText(text);
    QSaveFile file(externalEditorFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        platform::RefusalBeep();
        return false;
    }
    if (!TheCompositionSendNeighbours().StartExternalEditor(
            ExternalEditorPath, ExternalEditorArguments(ExternalEditorParam, externalEditorFile))) {
        platform::RefusalBeep();
        return false;
    }
    TheCompositionSendNeighbours().RefreshHeaderBar(*this);
    return true;
}

bool CTesmoDoc::ReloadFromExternalEditor()
{
    if (externalEditorFile.isEmpty())
        return false;
    QFile file(externalEditorFile);
    if (!file.exists()) {
        externalEditorFile.clear();
        return false;
    }
    if (file.size() > MaxReceiveMailLen || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    QString current;
    GetWholeText(current);
    if (text == current)
        return false;
    TextEditPrimitives& edits = BufferEdits();
    edits.DeleteText(0, TextLength(), true);
    if (!text.isEmpty() && !edits.InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()),
                                             std::uint32_t(text.size()), false))
        return false;
    ClearUndoStores(UndoStore(), RedoStore());
    UpdateAllViews(UpdateHintReset);
    SetModifiedFlag(true);
    return true;
}
