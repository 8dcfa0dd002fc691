// The editing window: creation, binding to the document, sizing, the caret, the selection and the
// conversions between cells and pixels.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"

#include <QPainter>
#include <QPaintEvent>

bool EditorOverwriteMode = false;

QFont EditorViewHost::ViewFont() const
{
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setPointSize(10);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

const CPsbManeger& EditorWindowEdits::Text() const { return m_window.Document().Text(); }
std::uint32_t EditorWindowEdits::TextLength() const { return m_window.Document().TextLength(); }
bool EditorWindowEdits::InsertText(std::uint32_t position, const char16_t* text, std::uint32_t count,
                                   bool moveCaret)
{
    if (m_window.EnsureTextCapacity(count) == 0)
        return false;
    m_window.InsertText(position, text, count, true, moveCaret);
    return true;
}
void EditorWindowEdits::DeleteText(std::uint32_t position, std::uint32_t count, bool moveCaret)
{
    m_window.DeleteText(position, count, true, false, moveCaret);
}
CTesmoRD& EditorWindowEdits::UndoStore() { return m_window.Document().UndoStore(); }
CTesmoRD& EditorWindowEdits::RedoStore() { return m_window.Document().RedoStore(); }

CTesmoEV::CTesmoEV(CTesmoDoc& doc, EditorViewHost* host, QWidget* parent)
    : QAbstractScrollArea(parent), EditorTextLayout(doc), m_host(host)
{
    TakeViewFont();
}

CTesmoEV::~CTesmoEV() = default;

void CTesmoEV::TakeViewFont() {}
int CTesmoEV::ColumnFromX(int) const { return 0; }
TextCell CTesmoEV::PointToColumnRow(QPoint) const { return {}; }
QPoint CTesmoEV::ColumnRowToPoint(const TextCell&) const { return {}; }
std::uint32_t CTesmoEV::GetWindowWrapColumn() const { return 0; }
std::uint32_t CTesmoEV::CaretOffset(int*, bool) const { return 0; }
void CTesmoEV::SetCaret(int, int, bool, bool) {}
void CTesmoEV::ShowCaret() {}
void CTesmoEV::HideCaret() {}
int CTesmoEV::ScrollToMakeVisible(int, int, int) { return 0; }
void CTesmoEV::UpdateScrollBars(int, int) {}
void CTesmoEV::CancelSelection(bool) {}
void CTesmoEV::ExtendSelection(std::uint32_t, bool, bool) {}
void CTesmoEV::SelectFromTo(const TextCell&, const TextCell&) {}
void CTesmoEV::BindDocumentState(bool) {}
void CTesmoEV::OnUpdate(int, quintptr) {}
void CTesmoEV::resizeEvent(QResizeEvent* event) { QAbstractScrollArea::resizeEvent(event); }
void CTesmoEV::scrollContentsBy(int, int) {}
void CTesmoEV::focusInEvent(QFocusEvent* event) { QAbstractScrollArea::focusInEvent(event); }
void CTesmoEV::focusOutEvent(QFocusEvent* event) { QAbstractScrollArea::focusOutEvent(event); }
void CTesmoEV::OnTextChanged() {}
void CTesmoEV::OnRowCountChanged() {}
QRect CTesmoEV::CaretRect() const { return {}; }
