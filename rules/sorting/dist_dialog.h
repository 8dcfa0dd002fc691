#pragma once
// CDistDialog: the sorting-rule page (dialog 190, 振り分け) of the current account: three rule
// sets (受信, 送信, ローカル), the condition and action controls a rule is composed from, the
// target-folder tree, the list of rule texts, export, import and the list window. The page edits
// a copy; its caller takes the rules back after OK.
//
// CDistListDialog (dialog 243) shows a list text; CCustomHFDialog (dialog 248) edits the five
// custom header names.

#include "rules/sorting/dist_rule_text.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDistDialog : public QWidget {
public:
    static constexpr int TemplateId = 190;
    static constexpr int SetId = 859;
    static constexpr int Item1Id = 504;
    static constexpr int Item2Id = 514;
    static constexpr int Pattern1Id = 505;
    static constexpr int Pattern2Id = 515;
    static constexpr int Operator1Id = 861;
    static constexpr int Operator2Id = 862;
    static constexpr int ConjunctionId = 513;
    static constexpr int ActionId = 622;
    static constexpr int TreeId = 506;
    static constexpr int MarkId = 621;
    static constexpr int SoundId = 623;
    static constexpr int CaseId = 1192;
    static constexpr int WholeWordId = 1193;
    static constexpr int KeywordsId = 1194;
    static constexpr int WidthsId = 1196;
    static constexpr int RegexId = 1195;
    static constexpr int ListId = 507;
    static constexpr int AddId = 508;
    static constexpr int ReplaceId = 519;
    static constexpr int CopyId = 518;
    static constexpr int DeleteId = 509;
    static constexpr int UpId = 510;
    static constexpr int DownId = 511;
    static constexpr int ToggleId = 512;
    static constexpr int ThroughId = 1102;
    static constexpr int OptionsId = 520;
    static constexpr int ImportCommand = 35240;
    static constexpr int ExportCommand = 35241;
    static constexpr int ListCommand = 35242;
    static constexpr int MaxPatternChars = 100;
    static constexpr int GuideThreshold = 300;
    static constexpr int GuideTimes = 3;

    // The actions of 622, by index.
    enum Action {
        Move = 0,
        Mark = 1,
        MoveMark = 2,
        Sound = 3,
        MoveSound = 4,
        MarkSound = 5,
        MoveMarkSound = 6,
        LeaveOnServer = 7,
        DeleteOnServer = 8,
        MarkRead = 9,
        NoNewIcon = 10,
    };

    explicit CDistDialog(QWidget* parent = nullptr);

    void OnInitDialog();
    // The working set back into its array; the input rules become receive, send, local (at most
    // 500).
    void OnOK();

    // Buttons and commands, as the page's controls run them.
    void OnAdd();
    void OnReplace();
    void OnCopy();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnToggle();
    void OnSetChanged(int set);
    void OnConjunctionChanged();
    void OnActionChanged();
    void OnExport();
    void OnImport();
    void OnList();
    // The item of 504 that a header-field name preselects.
    int ItemOfHeaderName(const QString& name, bool hasSelection) const;

    // Filled by the caller.
    QList<DistRule> inputRules;
    DistRuleNames names;
    QList<QColor> markColours;      // 8
    QList<bool> markAsBackground;   // 8
    QList<bool> soundIsSingleShot;  // 120: MIDI or CD entries are refused
    QStringList suggestions;        // at most 30
    bool firstSuggestionIsSelection = false;
    QString headerFieldName;
    QString preselectFolder;
    // The folder's place in the user's folder order (-1: none); empty while that order is off.
    std::function<int(const QString& path)> folderOrder;
    bool checkThrough = false;
    bool fixedByAdministrator = false;
    QString accountName;
    // Export and import files; empty: cancelled.
    std::function<QString(const QString& proposedName)> askExportFile;
    std::function<QString()> askImportFile;

    // The set shown, for the program run.
    static int shownSet;

    // The page's state, open to tests.
    std::array<QList<DistRule>, 3> sets;
    QList<DistRule> working;

private:
    bool ComposeRule(DistRule* rule);
    void LoadRuleIntoControls(const DistRule& rule);
    void StoreWorking();
    void LoadWorking();
    void FillList();
    void UpdateLine(int row);
    void SelectRow(int row);
    int SelectedRow() const;
    int TotalRules() const;
    void ShowGuideIfDue();
    bool ImportBlock(const QStringList& lines, int set, bool* stop);
    void BuildTree(int expandedAccount);
    void FillFolderChildren(QTreeWidgetItem* parent, const QString& directory, int account);
    bool SelectTreeFolder(const QString& path);
    QString TreeFolder() const;
    void Refuse(QWidget* focus);

    QComboBox* set_;
    std::array<QComboBox*, 2> item_{};
    std::array<QComboBox*, 2> pattern_{};
    std::array<QComboBox*, 2> operator_{};
    QComboBox* conjunction_;
    QComboBox* action_;
    QTreeWidget* tree_;
    QComboBox* mark_;
    QComboBox* sound_;
    std::array<QCheckBox*, 5> options_{};
    QListWidget* list_;
    QCheckBox* through_;
    QPushButton* optionsButton_;
    int treeAccount_ = -1;
};

class CDistListDialog : public QDialog {
public:
    static constexpr int TemplateId = 243;
    static constexpr int TextId = 860;
    static constexpr int MaxChars = 102400;

    explicit CDistListDialog(QWidget* parent = nullptr);
    int DoModal();

    QString text;
    QString title;  // empty: 振り分け設定一覧

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* edit_;
    QSize initial_;
};

class CCustomHFDialog : public QDialog {
public:
    static constexpr int TemplateId = 248;
    static constexpr int FirstEditId = 867;
    static constexpr int MaxChars = 80;

    explicit CCustomHFDialog(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    std::array<QString, 5> names;

private:
    std::array<QLineEdit*, 5> edits_{};
};
