/*
 * Runs the dialogs that edit the template title lists and hands the edited titles back. A list
 * number picks the dialog class, EditTemplateList moves the titles in and out of it, and the
 * register command wraps that between reading the titles from the property-page services and
 * storing them again.
 */
#include "app/template_commands.h"

#include "app/tesmo_app.h"
#include "editor/template/fixed_text_dialog.h"
#include "editor/template/quote_header_dialog.h"
#include "editor/template/sign_dialog.h"
#include "editor/view/tesmo_tree_window.h"
#include "mail/folder_property_sheet.h"
#include "platform/modal.h"
#include "shell/main_frame.h"

#include <memory>

namespace {

// An unknown list number gives null, which EditTemplateList reports as false without showing
// anything.
std::unique_ptr<CTemplateDialog> TemplateListDialog(int list, QWidget* parent)
{
    switch (list) {
    case kSignatureTemplates:
        return std::make_unique<CSignDialog>(parent);
    case kFixedSubjectTemplates:
        return std::make_unique<CSubjectDialog>(parent);
    case kFixedBodyTemplates:
        return std::make_unique<CBodyDialog>(parent);
    case kReplyHeaderTemplates:
        return std::make_unique<CReplyDialog>(parent);
    case kForwardHeaderTemplates: {
        auto dialog = std::make_unique<CForwardDialog>(parent);
        dialog->m_hideQuoteMark = 1;
        return dialog;
    }
    default:
        return nullptr;
    }
}

}  // namespace

// The titles and the selection are both input and output; they are written only after OK, so on
// false the caller's values are unchanged.
bool EditTemplateList(int list, QStringList& titles, QString& selected, QWidget* parent)
{
    std::unique_ptr<CTemplateDialog> dialog = TemplateListDialog(list, parent);
    if (!dialog)
        return false;
    dialog->m_titles = titles;
    dialog->m_selectedTitle = selected;
    if (dialog->DoModal() != platform::IDOK)
        return false;
    titles = dialog->m_titles;
    selected = dialog->m_selectedTitle;
    return true;
}

void RunRegisterTemplatesCommand(CTesmoApp& app, int command)
{
    // Any command other than kRegisterSubjectsCommand edits the body list.
    const int list = command == kRegisterSubjectsCommand ? kFixedSubjectTemplates : kFixedBodyTemplates;
    FolderPropertyPageServices& store = TheFolderPropertyPageServices();
    QStringList titles = store.TemplateTitles(list);
    QString selected;
    if (!EditTemplateList(list, titles, selected, app.mainFrame.get()))
        return;
    store.ReplaceTemplateTitles(list, titles);
    // The composers' panes list the subjects and bodies by title: they show the new list at once.
    if (app.mainFrame) {
        // findChildren searches all levels below the main frame, so panes nested inside other
        // widgets are refilled too.
        for (CTesmoTree* pane : app.mainFrame->findChildren<CTesmoTree*>())
            pane->Fill();
    }
}
