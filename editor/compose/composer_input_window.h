#pragma once
// What the editing window of a composer or a reading view asks of the panes around it: Shift+Tab
// in the text goes back to the header bar's subject field; Space in a message shown for reading
// reads on; the menu key opens the right-click menu; the keys and commands are recorded for
// macros. The other moves keep the window's neutral answers.

#include "editor/view/tesmo_ev_window.h"

class CTesmoDoc;

class ComposerInputNeighbours final : public EditorInputNeighbours {
public:
    explicit ComposerInputNeighbours(CTesmoDoc& doc) : doc_(doc) {}
    void FocusSubjectField(CTesmoEV& window) override;
    void ReadingPageScroll(CTesmoEV& window, bool shift, bool control) override;
    // The menu key: the window's right-click menu at the caret.
    void ContextMenuAtCaret(CTesmoEV& window) override;
    // Links: the window's finders, its single-click actions, the frame's status bar.
    EditorLink LinkAt(const CTesmoEV& window, std::uint32_t offset) const override;
    void LinkClick(CTesmoEV& window, const TextCell& cell) override;
    void SetStatusText(const QString& text) override;
    void FocusTreePane(CTesmoEV& window) override;
    // Keys and commands go to the macro recorder.
    void RecordOperation(int operation, int flags) override;
    // The frame's input-method helpers keep the window's context.
    void SetImeCompositionFont(CTesmoEV& window, const QFont& font) override;
    void SetImeConversionWindowPos(CTesmoEV& window, QPoint caret) override;

private:
    CTesmoDoc& doc_;
};
