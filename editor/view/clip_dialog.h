#pragma once
// CClipDialog: "履歴から貼り付け" (template 167), the clipboard history to choose from. The newest
// copy is the top row; the edit below shows the chosen row's whole text, which the user may change
// before pasting it. An edited text longer than MaxClipLength is refused with a beep and the
// dialog stays.

#include "editor/text/clip_manager.h"

#include <QDialog>

#include <array>

class QListWidget;
class QPlainTextEdit;

class CClipDialog : public QDialog {
public:
    static constexpr int TemplateId = 167;
    static constexpr int HistoryListId = 434;
    static constexpr int ContentEditId = 435;
    static constexpr int HelpId = 9;
    // What a row shows of its text.
    static constexpr qsizetype kRowSummaryLength = 100;

    // Working copies of the history (the user may edit them); chosenSlot: in, the current slot;
    // out, the slot chosen with OK, or kNoSlot.
    std::array<QString, CClipManeger::kClipSlots> entries;
    int count = 0;
    int nextSlot = 0;
    int chosenSlot = CClipManeger::kNoSlot;

    explicit CClipDialog(QWidget* parent = nullptr);
    // Fills the dialog from the fields and runs it; true for OK. A history that is empty or out of
    // order ends it at once as Cancel.
    bool DoModal();
    // Lays the fields out in the list (what DoModal does before showing it).
    bool InitFromFields();

    // The slot each row shows, and the row whose text the edit shows (-1 none).
    std::array<int, CClipManeger::kClipSlots> rowToSlot{};
    int selectedRow = -1;

    void accept() override;

private:
    void FillList();
    void OnSelectionChange(int row);
    // Stores the edit's text into the selected row's entry; false when it is too long (beep, the
    // row selected again, the edit's text selected).
    bool StoreEdit(int reselectRow);

    // Shows a row's text; the edit holds its lines with LF, the entries with CR LF.
    void ShowText(const QString& text);
    // The edit's text as an entry holds it; the entry itself when the user did not change it.
    QString EditedText(const QString& entry) const;

    QListWidget* m_list = nullptr;
    QString m_shownPlain;
    QPlainTextEdit* m_edit = nullptr;
};

// The row summary: the first characters with every control character shown as a blank.
QString ClipRowSummary(const QString& text);
