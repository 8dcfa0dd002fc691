#include "editor/view/editor_display.h"

namespace {
EditorDisplaySource* g_source = nullptr;
}

const EditorDisplaySettings& EditorDisplaySource::Display() const
{
    static const EditorDisplaySettings defaults;
    return defaults;
}

EditorDisplaySource* SetEditorDisplaySource(EditorDisplaySource* source)
{
    EditorDisplaySource* previous = g_source;
    g_source = source;
    return previous;
}

const EditorDisplaySettings& TheEditorDisplay()
{
    static const EditorDisplaySource fallback;
    return g_source ? g_source->Display() : fallback.Display();
}
