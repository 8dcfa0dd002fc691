// The message view: creation, layout, update hints, mail-edit mode and commands.

#include "views/message/tesmo_view.h"

#include "views/message/message_browser.h"

namespace {
CTesmoView* g_mailMessageView = nullptr;
}

CTesmoView* MailMessageView()
{
    return g_mailMessageView;
}

std::unique_ptr<CTesmoView> CTesmoView::Create(ViewDocument& document, QWidget* parent)
{
    if (!document.HasRowTable())
        return nullptr;
    return std::unique_ptr<CTesmoView>(new CTesmoView(document, parent));
}

CTesmoView::CTesmoView(ViewDocument& document, QWidget* parent) : QWidget(parent), m_document(document) {}

CTesmoView::~CTesmoView()
{
    if (g_mailMessageView == this)
        g_mailMessageView = nullptr;
}

bool CTesmoView::IsEditMode() const
{
    return m_document.ModeWord() == 1;
}

void CTesmoView::ShowMessageText(const QString&, int, bool) {}
void CTesmoView::ClearMessage() {}
void CTesmoView::OnUpdate(int, quintptr) {}
void CTesmoView::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
