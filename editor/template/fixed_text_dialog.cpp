/*
 * Describes the fixed subject and fixed body dialogs to the shared template dialog, which runs the
 * controls and calls the store functions. Each constructor builds a TemplateKind holding the
 * limits, control ids, labels and store functions, and passes it to CTemplateDialog; neither class
 * adds behaviour of its own.
 */
#include "editor/template/fixed_text_dialog.h"

using namespace Qt::StringLiterals;

namespace {

// Fits the two-argument reader to kind.readContent, which the dialog calls with the title alone.
QString ReadSubjectAsStored(QString title)
{
    return CTemplateManeger::ReadSubjectContent(std::move(title), 0);
}

QString ReadBodyAsStored(QString title)
{
    return CTemplateManeger::ReadBodyContent(std::move(title), 0);
}

TemplateKind SubjectKind()
{
    TemplateKind kind;
    kind.className = u"CSubjectDialog"_s;
    kind.templateId = CSubjectDialog::TemplateId;
    kind.caption = u"定型件名の登録"_s;
    kind.capacity = kMaxSubjectTitles;
    kind.contentLimit = kSubjectContentLimit;
    kind.replaceButtonId = CSubjectDialog::ReplaceButtonId;
    kind.helpContext = CSubjectDialog::HelpContext;
    // The subject edit takes 532 here, so the Replace button has 533: each id becomes an object
    // name in the same dialog.
    kind.contentEditId = CSubjectDialog::ContentEditId;
    kind.singleLineContent = true;
    kind.titleLabel = u"タイトル(&T):"_s;
    kind.contentLabel = u"件名(&B):"_s;
    // An empty list still shows nothing: row 0 is then out of range and both fields are cleared.
    kind.showFirstWhenNoneChosen = true;
    kind.readContent = ReadSubjectAsStored;
    kind.writeContent = CTemplateManeger::WriteSubjectContent;
    kind.deleteContent = CTemplateManeger::DeleteSubjectContent;
    return kind;
}

TemplateKind BodyKind()
{
    TemplateKind kind;
    kind.className = u"CBodyDialog"_s;
    kind.templateId = CBodyDialog::TemplateId;
    kind.caption = u"定型本文の登録"_s;
    kind.capacity = kMaxBodyTitles;
    kind.contentLimit = kBodyContentLimit;
    kind.replaceButtonId = CBodyDialog::ReplaceButtonId;
    kind.helpContext = CBodyDialog::HelpContext;
    kind.titleLabel = u"タイトル(&T):"_s;
    kind.contentLabel = u"本文(&B):"_s;
    kind.showFirstWhenNoneChosen = true;
    kind.readContent = ReadBodyAsStored;
    kind.writeContent = CTemplateManeger::WriteBodyContent;
    kind.deleteContent = CTemplateManeger::DeleteBodyContent;
    return kind;
}

}  // namespace

CSubjectDialog::CSubjectDialog(QWidget* parent) : CTemplateDialog(SubjectKind(), parent) {}

CBodyDialog::CBodyDialog(QWidget* parent) : CTemplateDialog(BodyKind(), parent) {}
