#pragma once
// 32873 "カスタマイズ(&C)...": the customize dialog with the pages that exist (user tools, the
// extended keywords of the keyword page, the editor's other display options), filled from the
// live settings and, after OK, copied back, applied to the open windows and saved.

#include "extensions/tool_dialog.h"

class CTesmoApp;

inline constexpr int kCustomizeCommand = 32873;

void RunCustomizeCommand(CTesmoApp& app);

// The tools page's program chooser (the program's file dialog); the macro chooser and the
// extended menus are not built yet, so no macro is offered and no extended menu holds a tool.
class ToolDialogOwners final : public ToolDialogServices {
public:
    QString ChooseCommandFile(QWidget* parent) override;
};
