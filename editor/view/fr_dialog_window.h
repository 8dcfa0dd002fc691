#pragma once
// CFRDialog: the editor's modeless find (template 1540) and replace (template 1541) dialog. Its
// check boxes start from the find options and settings and go back into them with each notice;
// the buttons send the editing window a notice by a direct call.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class CFRDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int FindTemplateId = 1540;
    static constexpr int ReplaceTemplateId = 1541;
    // Control ids of both templates.
    static constexpr int FindComboId = 376;
    static constexpr int ReplaceComboId = 378;
    static constexpr int MatchCaseId = 1041;
    static constexpr int WholeWordId = 1040;
    static constexpr int EscapeSequenceId = 1042;
    static constexpr int FindInFolderId = 1045;
    static constexpr int CloseAfterFindId = 1046;
    static constexpr int RegularExpressionId = 163;
    static constexpr int WidthsDistinctId = 164;
    static constexpr int KeywordExpressionId = 1044;
    static constexpr int WrapAroundId = 1043;
    static constexpr int DirectionGroupId = 1072;
    static constexpr int UpId = 1056;
    static constexpr int DownId = 1057;
    static constexpr int FindNextId = 1;
    static constexpr int FindPreviousButtonId = 444;
    static constexpr int FindNextButtonId = 445;
    static constexpr int CancelId = 2;
    static constexpr int ReplaceId = 1024;
    static constexpr int ReplaceAllId = 1025;
    static constexpr int HelpId = 1038;
    static constexpr int FindHelpTopic = 123172;
    static constexpr int ReplaceHelpTopic = 123177;
    // The dialog's top right corner keeps this many pixels from the main window's.
    static constexpr int CornerGap = 2;
    static constexpr int StoredPositionMaximum = 5000;

    enum NoticeKind { NoticeFindNext = 1, NoticeEnding, NoticeReplaceOne, NoticeReplaceAll };

    // inMailWindow: the dialog belongs to the mail window's message view.
    CFRDialog(bool replaceKind, bool inMailWindow, QWidget* parent);
    ~CFRDialog() override;

    bool IsReplaceKind() const { return m_replaceKind; }
    QString FindText() const;
    QString ReplaceText() const;
    bool MatchCase() const;
    bool Down() const;
    bool CloseAfterFind() const;
    // The check boxes into the find options and settings.
    void StoreOptions() const;
    // The combo boxes filled again from the histories, their texts kept.
    void RefillHistories();
    // Where the dialog opens: at the main window's top right corner unless a stored position is
    // set; the result always lies on a screen.
    static QPoint PlacedPosition(QPoint stored, const QRect& mainWindow, QSize dialog, const QList<QRect>& screens);

signals:
    void Notice(int kind);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateEnabling();
    void Press(bool down);

    bool m_replaceKind;
    bool m_inMailWindow;
    bool m_placed = false;
    bool m_ended = false;
    QComboBox* m_find = nullptr;
    QComboBox* m_replace = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_escape = nullptr;
    QCheckBox* m_inFolder = nullptr;
    QCheckBox* m_closeAfter = nullptr;
    QCheckBox* m_regex = nullptr;
    QCheckBox* m_widths = nullptr;
    QCheckBox* m_keywords = nullptr;
    QCheckBox* m_wrap = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
};
