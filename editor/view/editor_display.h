#pragma once
// What the editing window paints with from the workspace: its colours and the user keyword list.
// The workspace installs its own source when it exists; until then the window paints with the
// workspace's defaults.

#include <QString>

#include <cstdint>
#include <vector>

// A colour as the settings keep it: 0x00BBGGRR.
using EditorColour = std::uint32_t;

struct EditorDisplaySettings {
    EditorColour text = 0x000000;
    EditorColour background = 0xFFFFFF;
    EditorColour keyword = 0xFF0000;
    EditorColour lineEndMark = 0xFF0000;
    EditorColour blankMark = 0xC0C0C0;
    EditorColour markedLineBackground = 0xCCCC99;
    EditorColour markedStringBackground = 0xFFFF00;
    EditorColour tagJumpBackground = 0x00FF00;
    EditorColour underline = 0x400080;
    EditorColour link = 0xFF0000;
    // The user keywords (at most 32 units each) and how they match.
    std::vector<QString> keywords;
    bool keywordCase = true;
    bool keywordWholeWord = true;
};

inline constexpr int EditorKeywordUnits = 32;

class EditorDisplaySource {
public:
    virtual ~EditorDisplaySource() = default;
    virtual const EditorDisplaySettings& Display() const;
};
// Null restores the defaults; returns the previous source.
EditorDisplaySource* SetEditorDisplaySource(EditorDisplaySource* source);
const EditorDisplaySettings& TheEditorDisplay();
