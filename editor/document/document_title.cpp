/*
 * Builds a document's title and changes the sender and account it shows. SetTitle keeps the bare
 * title in m_baseTitle apart from the shown one, so RefreshTitle can rebuild it without adding the
 * sender twice. The ZKA_ functions hand their calls to the document.
 */
#include "editor/document/tesmo_doc.h"

#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "transport/account_table.h"

void CTesmoDoc::SetTitle(const QString& title)
{
    QString shown = title;
    if (IsTesmoDocument()) {
        shown += QString::fromUtf16(TitleFromJoint) + m_header.sender + u' '
                 + TheAccountManager().GetAccountName(m_accountIndex);
        // A negative limit means none; 0 leaves an empty title.
        if (AllowedTitleLen >= 0 && shown.size() > AllowedTitleLen)
            shown.truncate(AllowedTitleLen);
    }
    m_baseTitle = title;
    m_title = shown;
    for (DocumentView* view : m_views)
        view->TitleChanged();
    // The composition's tab shows the title.
    TheDocumentNeighbours().RefreshTabBar();
}

void CTesmoDoc::RefreshTitle()
{
    SetTitle(m_baseTitle);
}

void CTesmoDoc::SetEditFromAddress(const QString& from)
{
    if (from.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    const QString cut = from.left(EditFromAddressMaximum);
    // Compared after the cut, so an over-long address whose kept part is already the sender
    // changes nothing.
    if (cut == m_header.sender)
        return;
    m_header.sender = cut;
    RefreshTitle();
}

void CTesmoDoc::SetEditAccountIndex(int index)
{
    // The range is tested first, so IsAccountUsed gets only a valid index.
    if (index < 0 || index >= kMaxAccounts || !TheAccountManager().IsAccountUsed(index)) {
        platform::RefusalBeep();
        return;
    }
    if (index == m_accountIndex)
        return;
    m_accountIndex = index;
    RefreshHtmlFlag();
    RefreshTitle();
}

void ZKA_ChangeEditFromAdr(CTesmoDoc& doc, const QString& from)
{
    doc.SetEditFromAddress(from);
}

void ZKA_ChangeEditAindex(CTesmoDoc& doc, int accountIndex)
{
    doc.SetEditAccountIndex(accountIndex);
}

QString ZKA_GetEditFromAdr(const CTesmoDoc& doc)
{
    return doc.GetEditFromAddress();
}

int ZKA_GetEditAindex(const CTesmoDoc& doc)
{
    return doc.GetEditAccountIndex();
}
