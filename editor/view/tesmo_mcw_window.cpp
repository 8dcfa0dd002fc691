#include "editor/view/tesmo_mcw_window.h"

#include "editor/view/message_view_parts_window.h"
#include "views/message/tesmo_view.h"

CTesmoMCW::CTesmoMCW(CTesmoDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_doc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CTesmoMCW::~CTesmoMCW() = default;

bool CTesmoMCW::OnCreateClient()
{
    std::unique_ptr<CTesmoView> view = CreateMessageView(m_doc, this);
    if (!view)
        return false;
    m_view = view.release();
    setWidget(m_view);
    return true;
}
