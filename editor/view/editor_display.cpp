/*
 * Supplies display settings through a replaceable source: each lookup asks the source the seam
 * holds at that moment, and the base source answers with one shared, constant set of defaults.
 */
#include "editor/view/editor_display.h"
#include "platform/seam.h"

namespace {
EditorDisplaySource defaultEditorDisplaySource;
platform::Seam<EditorDisplaySource> editorDisplaySourceSeam{"EditorDisplaySource", &defaultEditorDisplaySource};
}  // namespace

const EditorDisplaySettings& EditorDisplaySource::Display() const
{
    static const EditorDisplaySettings defaults;
    return defaults;
}

EditorDisplaySource* SetEditorDisplaySource(EditorDisplaySource* source)
{
    return editorDisplaySourceSeam.Set(source);
}

const EditorDisplaySettings& TheEditorDisplay()
{
    return editorDisplaySourceSeam.Get()->Display();
}
