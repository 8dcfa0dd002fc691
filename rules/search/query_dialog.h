#pragma once
// CQueryDialog: the query's text, place, range, find options and record limits. The field
// buttons write condition terms ("{s=...}") into the text while the place is "書式で指定".

#include "rules/search/query_settings_block.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QToolButton;

// The text after a field button of kind (a term kind) was pressed on text: the opener wraps a
// text without braces; else an empty term is appended, joined by " and " (" or " with orJoiner)
// unless the text already ends in a joiner. Null (the caller beeps) when the result would hold an
// opener twice; *caret gets the place right after the inserted opener.
QString InsertQueryFieldTerm(const QString& text, int kind, bool orJoiner, qsizetype* caret);

class CQueryDialog : public QDialog {
public:
    static constexpr int TemplateId = 222;
    static constexpr int TextId = 703;
    static constexpr int MatchCaseId = 704;
    static constexpr int RegularExpressionId = 705;
    static constexpr int WholeWordId = 706;
    static constexpr int WidthsDistinctId = 707;
    static constexpr int EscapeSequenceId = 708;
    static constexpr int AndOrId = 709;
    static constexpr int PlaceId = 710;
    static constexpr int RangeId = 711;
    static constexpr int KeepPositionId = 714;
    static constexpr int NoHistoryId = 715;
    static constexpr int FirstFieldButtonId = 1256;  // 1256..1260: body, header, subject, sender, recipient
    static constexpr int StartOnId = 1261;
    static constexpr int StartDateId = 1262;
    static constexpr int EndOnId = 1263;
    static constexpr int EndDateId = 1264;
    static constexpr int UnreadId = 1265;
    static constexpr int ReadId = 1266;
    static constexpr int MarkOnId = 1267;
    static constexpr int MarkId = 1268;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 99270;
    static constexpr int FirstFieldCommand = 34671;       // 34671..34675
    static constexpr int FirstFieldTextStringId = 59756;  // 59756..59760
    static constexpr int FieldButtonCount = 5;

    explicit CQueryDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with m_settings (and the history); IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();
    // Refuses (beep, focus) a text over 80 characters, no place or range, a condition that does
    // not parse, and both read limits; else takes the controls into m_settings.
    void accept() override;
    // A field button (or its command): a term of that kind (1 body .. 5 recipient) into the text.
    void OnFieldButton(int kind);

    QuerySettingsBlock m_settings;
    int m_noHistory = 0;
    QStringList m_history;

private:
    void UpdateAndOr();
    void UpdateFieldButtons();
    void UpdateLimits();
    QString Text() const;
    void Refuse(QWidget* focus, bool selectText);

    QComboBox* text_;
    QComboBox* place_;
    QComboBox* range_;
    QCheckBox* matchCase_;
    QCheckBox* widthsDistinct_;
    QCheckBox* regularExpression_;
    QCheckBox* escapeSequence_;
    QCheckBox* andOr_;
    QCheckBox* wholeWord_;
    QCheckBox* keepPosition_;
    QCheckBox* noHistory_;
    QCheckBox* startOn_;
    QCheckBox* endOn_;
    QDateEdit* startDate_;
    QDateEdit* endDate_;
    QCheckBox* unread_;
    QCheckBox* read_;
    QCheckBox* markOn_;
    QComboBox* mark_;
    QToolButton* fieldButtons_[FieldButtonCount];
};
