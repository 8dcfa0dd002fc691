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

namespace {

// One of the two editors: its settings, its work file and its deferred-start message.
struct EditorKind {
    int& use;
    QString& path;
    QString& parameters;
    int& number;
    const char16_t* extension;
    unsigned startMessage;
};

EditorKind TextEditor()
{
    return {UseExternalEditor, ExternalEditorPath,      ExternalEditorParam, ExternalEditNo,
            u".txt",           WM_START_EXTERNAL_EDITOR};
}

EditorKind HtmlEditor()
{
    return {UseHtmlEditor, HtmlEditorPath, HtmlEditorParam, HtmlEditNo, u".html", WM_START_HTML_EDITOR};
}

bool EditInEditor(CTesmoDoc& doc, const EditorKind& editor, QString& workFile, bool fromPost)
{
    if (editor.use == 0 || editor.path.isEmpty() || !doc.IsTesmoDocument() || doc.IsPlainFileDocument())
        return false;
    if (!QFileInfo(editor.path).isFile()) {
        platform::RefusalBeep();
        return false;
    }
    if (InvokeByPost != 0 && !fromPost
        && platform::PostFrameMessage(editor.startMessage, 0, reinterpret_cast<qintptr>(&doc)))
        return true;
    if (workFile.isEmpty()) {
        editor.number = (editor.number + 1) % EditNumberLimit;
        workFile = WorkFolder() + u"$kor"_s + QString::number(editor.number).rightJustified(3, u'0')
                   + QStringView(editor.extension).toString();
    }
    QString text;
    doc.GetWholeText(text);
    QSaveFile file(workFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        platform::RefusalBeep();
        return false;
    }
    if (!TheCompositionSendNeighbours().StartExternalEditor(editor.path,
                                                            ExternalEditorArguments(editor.parameters, workFile))) {
        platform::RefusalBeep();
        return false;
    }
    TheCompositionSendNeighbours().RefreshHeaderBar(doc);
    return true;
}

bool ReloadFromEditorFile(CTesmoDoc& doc, QString& workFile)
{
    if (workFile.isEmpty())
        return false;
    QFile file(workFile);
    if (!file.exists()) {
        workFile.clear();
        TheCompositionSendNeighbours().RefreshHeaderBar(doc);
        return false;
    }
    if (file.size() > MaxReceiveMailLen || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Only a text of the same length can be the same: the copy to compare is made only then.
    if (std::uint32_t(text.size()) == doc.TextLength()) {
        QString current;
        doc.GetWholeText(current);
        if (text == current)
            return false;
    }
    TextEditPrimitives& edits = doc.BufferEdits();
    edits.DeleteText(0, doc.TextLength(), true);
    if (!text.isEmpty()
        && !edits.InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()), false))
        return false;
    ClearUndoStores(doc.UndoStore(), doc.RedoStore());
    doc.UpdateAllViews(UpdateHintReset);
    doc.SetModifiedFlag(true);
    return true;
}

}  // namespace

bool CTesmoDoc::PreviewAsText(bool fromPost)
{
    return EditInEditor(*this, TextEditor(), externalEditorFile, fromPost);
}

bool CTesmoDoc::PreviewAsHtml(bool fromPost)
{
    return EditInEditor(*this, HtmlEditor(), htmlEditorFile, fromPost);
}

bool CTesmoDoc::ReloadFromExternalEditor()
{
    return ReloadFromEditorFile(*this, externalEditorFile);
}

bool CTesmoDoc::ReloadFromHtmlEditor()
{
    return ReloadFromEditorFile(*this, htmlEditorFile);
}

void CTesmoDoc::DropEditorWorkFiles()
{
    if (!IsTesmoDocument())
        return;
    // Only an editor switched off lets go of its file: one still in use keeps the text it edits.
    const bool dropText = UseExternalEditor == 0 && !externalEditorFile.isEmpty();
    const bool dropHtml = UseHtmlEditor == 0 && !htmlEditorFile.isEmpty();
    if (dropText)
        externalEditorFile.clear();
    if (dropHtml)
        htmlEditorFile.clear();
    if (dropText || dropHtml)
        TheCompositionSendNeighbours().RefreshHeaderBar(*this);
}
