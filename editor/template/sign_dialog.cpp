/*
 * Registers signatures by passing the shared template dialog a TemplateKind with the limits,
 * labels and store functions for them; the dialog's behaviour is the base class's own.
 */
#include "editor/template/sign_dialog.h"

using namespace Qt::StringLiterals;

namespace {

// kind.readContent is called with the title alone, so the second argument is fixed at 0 here.
QString ReadSignatureAsStored(QString title)
{
    return CTemplateManeger::ReadSignatureContent(std::move(title), 0);
}

TemplateKind SignatureKind()
{
    TemplateKind kind;
    kind.className = u"CSignDialog"_s;
    kind.templateId = CSignDialog::TemplateId;
    kind.caption = u"署名"_s;
    kind.capacity = kMaxSignatureTitles;
    kind.contentLimit = kSignatureContentLimit;
    kind.replaceButtonId = CSignDialog::ReplaceButtonId;
    kind.helpContext = CSignDialog::HelpContext;
    kind.titleLabel = u"タイトル(&T):"_s;
    kind.contentLabel = u"内容(&B):"_s;
    kind.readContent = ReadSignatureAsStored;
    kind.writeContent = CTemplateManeger::WriteSignatureContent;
    kind.deleteContent = CTemplateManeger::DeleteSignatureContent;
    return kind;
}

}  // namespace

CSignDialog::CSignDialog(QWidget* parent) : CTemplateDialog(SignatureKind(), parent) {}
