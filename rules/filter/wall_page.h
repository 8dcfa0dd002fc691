#pragma once
// CWallPage: the server-filter page (dialog 1585, フィルタ) of the account settings: when the
// filter runs, the smallest message it looks at, the log switch, what happens to mail no rule
// matches, and the ordered list of up to 100 rules, with export and import of their lines. The
// page edits a copy; its caller takes it back after OK.

#include "rules/filter/wall_maneger.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

class CWallPage : public QWidget {
public:
    static constexpr int TemplateId = 1585;
    static constexpr int ModeId = 782;
    static constexpr int StartHourId = 783;
    static constexpr int StartMinuteId = 784;
    static constexpr int EndHourId = 785;
    static constexpr int EndMinuteId = 786;
    static constexpr int LogId = 787;
    static constexpr int DefaultActionId = 795;
    static constexpr int MinimumSizeId = 796;
    static constexpr int Item1Id = 766;
    static constexpr int Text1Id = 767;
    static constexpr int JoinerId = 768;
    static constexpr int Item2Id = 769;
    static constexpr int Text2Id = 770;
    static constexpr int ActionId = 771;
    static constexpr int ListId = 772;
    static constexpr int Prefix1Id = 1198;
    static constexpr int Prefix2Id = 1199;
    static constexpr int FirstOptionId = 1200;
    static constexpr int AddId = 774;
    static constexpr int ReplaceId = 775;
    static constexpr int CopyId = 773;
    static constexpr int DeleteId = 779;
    static constexpr int UpId = 776;
    static constexpr int DownId = 777;
    static constexpr int ToggleId = 778;
    static constexpr int OptionsId = 1205;
    static constexpr int MaxTextChars = 100;
    static constexpr int MaxMinimumSizeKb = 10240;

    explicit CWallPage(QWidget* parent = nullptr);

    void OnInitDialog();
    // False (after the beep, the faulty field focused) keeps the sheet on the page.
    bool OnKillActive();

    void OnAdd();
    void OnReplace();
    void OnCopy();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnToggle();
    void OnExport();
    void OnImport();
    void OnList();
    // The import of a file's text, by its lines (at most 300).
    void ImportText(const QString& text);

    // Filled by the caller and read back after OK.
    int mode = -1;
    int logDeleted = 1;
    int defaultAction = -1;
    int minimumSizeKb = 0;
    int windowStart = 0;
    int windowEnd = WallWindowLastMinute;
    QList<WallRule> rules;
    QStringList suggestions;
    bool presetFirst = false;
    QString headerLineName;
    bool fixedByAdministrator = false;
    QString accountName;
    std::function<QString(const QString& proposedName)> askExportFile;
    std::function<QString()> askImportFile;

private:
    bool ComposeRule(WallRule* rule);
    void FillList();
    void UpdateLine(int row);
    int SelectedRow() const;
    void SelectRow(int row);
    void OnItemChanged(int condition);
    void OnModeChanged();
    void OnJoinerChanged();
    void Refuse(QWidget* focus);

    QStringList itemNames_;
    QComboBox* mode_;
    std::array<QLineEdit*, 4> time_{};
    QCheckBox* log_;
    QComboBox* defaultAction_;
    QSpinBox* minimumSize_;
    std::array<QComboBox*, 2> item_{};
    std::array<QComboBox*, 2> text_{};
    std::array<QComboBox*, 2> prefix_{};
    std::array<QLabel*, 2> unit_{};
    QComboBox* joiner_;
    QComboBox* action_;
    std::array<QCheckBox*, 5> options_{};
    QListWidget* list_;
};
