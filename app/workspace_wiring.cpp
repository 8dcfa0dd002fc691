// The workspace in the running program (see workspace_wiring.h).

#include "app/workspace_wiring.h"

#include "app/composition_template.h"
#include "editor/compose/edit_frame_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "views/message/tesmo_view.h"

namespace {

// Turns the open compositions into cabinet records and ties the cabinet's loading and saving to
// the program's steps. Loading resets the shared cabinet, reads it and refreshes display_, which
// the constructor has already installed as the editor's source; saving gathers the records first.
// The load step captures this, so the wiring has to be alive whenever that step runs.
constexpr quint32 kShowNormal = 1;
constexpr quint32 kShowMinimized = 2;
constexpr quint32 kShowMaximized = 3;

WindowPlacement PlacementOf(const QWidget* window)
{
    WindowPlacement placement;
    placement.length = WindowPlacement::kLength;
    if (!window)
        return placement;
    // Maximized is tested first, so a window that is both maximized and minimized is recorded as
    // maximized.
    placement.showCommand = window->isMaximized()   ? kShowMaximized
                            : window->isMinimized() ? kShowMinimized
                                                    : kShowNormal;
    const QRect frame = window->isMaximized() || window->isMinimized() ? window->normalGeometry() : window->geometry();
    placement.left = frame.left();
    placement.top = frame.top();
    // Right and bottom are exclusive edges, unlike QRect::right(): left 100 and width 800 give
    // 900, not 899.
    placement.right = frame.left() + frame.width();
    placement.bottom = frame.top() + frame.height();
    return placement;
}

}  // namespace

std::vector<CabinetWindowRecord> CompositionWindowRecords(const CompositionTemplate& compositions)
{
    std::vector<CabinetWindowRecord> records;
    const CTesmoDoc* active = compositions.ActiveDocument();
    for (const CTesmoDoc* doc : compositions.Documents()) {
        if (doc->PathName().isEmpty())
            continue;
        CabinetWindowRecord record;
        record.path = doc->PathName();
        const QWidget* frame = compositions.FrameOf(*doc);
        // A composition without a frame of its own is measured by its window; if that is null too,
        // only the length is set.
        record.placement = PlacementOf(frame ? frame : compositions.WindowOf(*doc));
        record.active = doc == active;
        record.modes
            = {std::uint8_t(doc->Mode()), std::uint8_t(doc->CharacterCode()), std::uint8_t(doc->LineEndKind())};
        const CTesmoView* view = compositions.ViewOf(*doc);
        if (const auto* editor = view ? view->findChild<const CTesmoEV*>() : nullptr) {
            int topRow = 0;
            TextCell caret;
            editor->GetCaretState(topRow, caret);
            record.position = {topRow, caret.column, caret.row};
        }
        records.push_back(std::move(record));
    }
    return records;
}

WorkspaceWiring::WorkspaceWiring(RegisteredSteps& steps)
{
    previousDisplay_ = SetEditorDisplaySource(&display_);
    steps.Add(ProgramStep::LoadCabinet, [this] {
        // Every start begins from the defaults, as the program's first one does.
        TheCabinet() = CTesmoCabinet();
        LoadCabinet();
        // Refresh copies the settings out of the cabinet, so it has to follow LoadCabinet or the
        // editor would paint with the defaults.
        display_.Refresh();
    });
    steps.Add(ProgramStep::SaveCabinet, [] {
        const CompositionTemplate* compositions = TheCompositionTemplate();
        const std::vector<CabinetWindowRecord> records
            = compositions ? CompositionWindowRecords(*compositions) : std::vector<CabinetWindowRecord>();
        SaveCabinet(records);
    });
}

WorkspaceWiring::~WorkspaceWiring()
{
    // display_ is destroyed right after this body, and the editor must not be left pointing at it.
    SetEditorDisplaySource(previousDisplay_);
}
