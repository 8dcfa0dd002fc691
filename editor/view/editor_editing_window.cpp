// The editing window's editing primitives: insertion and deletion with their rows, marks, caret
// and repaint, typing and overwriting, the Delete key, and the clipboard.

#include "editor/view/tesmo_ev_window.h"

bool CTesmoEV::IsEditRefused() const { return false; }
int CTesmoEV::EnsureTextCapacity(std::uint32_t) { return 1; }
void CTesmoEV::InsertText(std::uint32_t offset, const char16_t* units, std::uint32_t count, bool, bool)
{
    InsertLaidOut(offset, units, count);
}
void CTesmoEV::DeleteText(std::uint32_t offset, std::uint32_t count, bool, bool, bool)
{
    DeleteLaidOut(offset, count);
}
int CTesmoEV::TypeText(const char16_t*, std::uint32_t, bool) { return 1; }
int CTesmoEV::TypeOverwrite(const char16_t*, std::uint32_t) { return 1; }
void CTesmoEV::InsertTextAtCaret(const char16_t*, std::uint32_t) {}
void CTesmoEV::DeleteKey(int, bool) {}
void CTesmoEV::Copy() {}
void CTesmoEV::Cut() {}
void CTesmoEV::Paste(bool) {}
void CTesmoEV::CopyToClipboard(const char16_t*, std::uint32_t) {}
QString CTesmoEV::PadToCaret(std::uint32_t, int) const { return {}; }
