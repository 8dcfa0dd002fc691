/*
 * Keeps the list of views registered with a document and hands update hints to them. A view has to
 * be added before it can be told anything and removed before it is deleted, because the list holds
 * plain pointers. The Find methods search the same list by kind, so they answer null until a view
 * of that kind has registered.
 */
#include "editor/document/tesmo_doc.h"
#include "views/message/update_hints.h"

#include <algorithm>

void CTesmoDoc::AddView(DocumentView* view)
{
    // Null is ignored, and so is a second registration, so that one hint reaches a view once.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CTesmoDoc::RemoveView(DocumentView* view)
{
    std::erase(m_views, view);
}

void CTesmoDoc::UpdateAllViews(int hint, quintptr arg, DocumentView* sender)
{
    // The header bar's and the composer's own hints mean nothing to the mail window's views.
    if (!IsTesmoDocument() && hint >= UpdateHintCompositionFirst && hint <= UpdateHintCompositionLast) {
        hint = UpdateHintRepaint;
        arg = 0;
    }
    // A view may leave the document while it carries a hint out: walk a copy.
    const std::vector<DocumentView*> views = m_views;
    for (DocumentView* view : views) {
        // The lookup in the live list skips a view that an earlier view's OnUpdate removed, since
        // its pointer in the copy may be dangling by then. A view added during the round waits for
        // the next hint.
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(*this, hint, arg);
    }
}

namespace {
DocumentView* FirstOfKind(const std::vector<DocumentView*>& views, DocumentViewKind kind)
{
    const auto it = std::find_if(views.begin(), views.end(),
                                 [kind](const DocumentView* view) { return view->ViewKind() == kind; });
    return it == views.end() ? nullptr : *it;
}
}  // namespace

DocumentView* CTesmoDoc::FindTesmoView() const
{
    return FirstOfKind(m_views, DocumentViewKind::TesmoView);
}

DocumentView* CTesmoDoc::FindTesmoTree() const
{
    return IsTesmoDocument() ? FirstOfKind(m_views, DocumentViewKind::TesmoTree) : nullptr;
}

DocumentView* CTesmoDoc::FindAttachView() const
{
    return IsTesmoDocument() ? FirstOfKind(m_views, DocumentViewKind::TesmoAttach) : nullptr;
}

void CTesmoDoc::ActivateViewFrame() const
{
    if (DocumentView* view = FindTesmoView())
        view->ActivateFrame();
}

void CTesmoDoc::ShowCaretAgain() const
{
    if (DocumentView* view = FindTesmoView())
        view->ShowCaretAgain();
}
