#pragma once
// CToolDialog (dialog 119, the customize dialog's page "ユーザーツール"): edits a working copy of the
// user tools: commands with their parameters, start folder and run options, macros and separators.
// The entry controls follow the chosen entry; leaving an entry stores and checks it. A delete or
// move that renumbers tools asks once per opening when extended menus hold user tools.

#include "extensions/menu_tool_manager.h"
#include "foundation/customize_page_widgets.h"

#include <QString>

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the page needs of the program above it: the file and macro choosers, and the extended
// menus. Neutral until installed: no file or macro is chosen, no extended menu holds a tool.
class ToolDialogServices {
public:
    virtual ~ToolDialogServices() = default;
    // The program chosen in the file dialog (filter 59439, title 59440), or empty.
    virtual QString ChooseCommandFile(QWidget* parent)
    {
        (void)parent;
        return {};
    }
    // The macro chosen in the macro chooser, or empty.
    virtual QString ChooseMacro(QWidget* parent)
    {
        (void)parent;
        return {};
    }
    // Some extended menu holds a user-tool item.
    virtual bool HasUserToolItem() { return false; }
};
ToolDialogServices* SetToolDialogServices(ToolDialogServices* services);
ToolDialogServices& TheToolDialogServices();

// The page's messages: the list is full; the command file is missing; the question before a change
// that renumbers tools placed in extended menus; the program file dialog's filter and title.
inline constexpr int ToolListFullStringId = 59441;
inline constexpr int ToolFileMissingStringId = 59442;
inline constexpr int ToolRenumberQuestionStringId = 59509;
inline constexpr int ToolProgramFilterStringId = 59439;
inline constexpr int ToolCommandChoiceStringId = 59440;

// The separator entry's title.
inline constexpr char16_t kToolSeparatorTitle[] = u"--------";
inline constexpr int kMaxToolTitleChars = 40;
inline constexpr int kMaxToolPathChars = 260;

class CToolDialog : public CustomizePage {
public:
    static constexpr int TemplateId = 119;
    static constexpr int ToolListId = 165;
    static constexpr int TitleId = 166;
    static constexpr int CommandId = 167;
    static constexpr int FolderId = 168;
    static constexpr int DosCommandId = 169;
    static constexpr int RedirectId = 170;
    static constexpr int NewButtonId = 172;
    static constexpr int DeleteButtonId = 173;
    static constexpr int UpButtonId = 174;
    static constexpr int DownButtonId = 175;
    static constexpr int ParametersId = 176;
    static constexpr int MinimizedId = 177;
    static constexpr int AskParametersId = 178;
    // Menu 120 of the new button.
    static constexpr int NewCommandId = 32830;
    static constexpr int NewMacroId = 32831;
    static constexpr int NewSeparatorId = 32832;

    explicit CToolDialog(QWidget* parent = nullptr);

    // The working copy the customize dialog fills and reads back.
    std::array<UserToolRecord, kMaxUserTools> m_tools;
    int m_toolCount = 0;

    void OnInitDialog() override;
    int OnValidatePage() override;
    QList<QPushButton*> ActionButtons() const override;

    // The specified steps, public for tests that drive the page as the user does.
    void ShowToolEntry(int index);
    void EnableToolFields();
    int ConfirmDiscardToolMenu();
    // Stores the chosen entry from the controls; false (beep, the field focused) when refused.
    bool StoreToolEntry();
    void OnSelectEntry(int row);
    // kind: UserToolRecord::Command, Macro or Separator, as menu 120 chooses.
    void OnNew(quint32 kind);
    void OnDelete();
    void OnMove(int step);
    int CurrentEntry() const { return current_; }

private:
    void FillList();
    void Refuse(QLineEdit* field);
    void AppendEntry(const UserToolRecord& entry);

    int current_ = -1;
    int confirmed_ = 0;
    QListWidget* list_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* command_ = nullptr;
    QLineEdit* parameters_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QCheckBox* dosCommand_ = nullptr;
    QCheckBox* redirect_ = nullptr;
    QCheckBox* minimized_ = nullptr;
    QCheckBox* askParameters_ = nullptr;
};
