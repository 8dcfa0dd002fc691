#pragma once
// CAdrForm: below the list, the selected entry's fields (editing mode) or the picking rows with
// their kind buttons (picking mode).

#include <QWidget>

#include <array>

class CAdrFrame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QString;

class CAdrForm : public QWidget {
public:
    static constexpr int TemplateId = 381;
    enum Control {
        IDC_TO = 503,
        IDC_CC = 504,
        IDC_BCC = 505,
        IDC_REPLY_TO = 508,
        IDC_OK = 500,
        IDC_CANCEL = 502,
        IDC_DELETE = 499,
        IDC_CUT_NAME = 870,
        IDC_ROWS = 501,
        IDC_FIRST_LABEL = 1415,
        IDC_FIRST_EDIT = 1422,
    };
    static constexpr int kRows = 7;
    explicit CAdrForm(CAdrFrame& frame);
    void ShowEntry(const QString& display, const QString& address, const QString& memo);
    void Clear() { ShowEntry({}, {}, {}); }
    // The list's selection (or the given lines) as rows of the kind; false after a beep when full.
    bool AddSelectedEntries(int kind);
    void AddTextLines(int kind, const QString& text);
    // A kind button with the keys held: add, make the target (Ctrl+Shift), change the rows' kind (Ctrl).
    void OnKindButton(int kind, Qt::KeyboardModifiers keys);
    void DeleteRows();
    void Refresh();
    bool CutNames() const;
    QListWidget* Rows() const { return rows_; }

private:
    void FillRows(int firstSelected, int selectedCount);
    CAdrFrame& frame_;
    std::array<QLabel*, kRows> labels_{};
    std::array<QLineEdit*, kRows> edits_{};
    std::array<QPushButton*, 4> kindButtons_{};
    QListWidget* rows_ = nullptr;
    QCheckBox* cutName_ = nullptr;
};
