#pragma once
// The workspace in the running program: read at start-up, written at the frame's close and after
// each change, and the one source of the editor's defaults, its colours and highlight words.

#include "app/frame_wiring.h"
#include "app/tesmo_cabinet.h"
#include "editor/view/editor_display.h"

#include <vector>

class CompositionTemplate;

// What the editing windows paint with: the workspace's colours and words, taken again after the
// workspace was read or changed.
class WorkspaceEditorDisplay final : public EditorDisplaySource {
public:
    const EditorDisplaySettings& Display() const override { return display_; }
    void Refresh() { display_ = TheCabinet().DisplaySettings(); }

private:
    EditorDisplaySettings display_ = TheCabinet().DisplaySettings();
};

// One record per composition that has a file, in the template's order.
std::vector<CabinetWindowRecord> CompositionWindowRecords(const CompositionTemplate& compositions);

// The workspace's steps (read, write) and its display source, for as long as the holder lives.
class WorkspaceWiring {
public:
    explicit WorkspaceWiring(RegisteredSteps& steps);
    ~WorkspaceWiring();
    WorkspaceWiring(const WorkspaceWiring&) = delete;
    WorkspaceWiring& operator=(const WorkspaceWiring&) = delete;

private:
    WorkspaceEditorDisplay display_;
    EditorDisplaySource* previousDisplay_ = nullptr;
};
