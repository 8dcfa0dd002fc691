#pragma once
// CNewsgPropDialog: the properties of one or more subscribed groups: headers only or whole
// articles, the patrol and periodic intervals and, for a single group, the authors whose articles
// are fetched whole (watched) or left out (ignored). The frame also opens it in fixed mode to add
// one author to a group's lists.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

class CNewsgPropDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 342;
    static constexpr int kReadFormatId = 1208;
    static constexpr int kPatrolId = 1212;
    static constexpr int kPatrolSpinId = 1213;
    static constexpr int kPeriodicId = 1214;
    static constexpr int kPeriodicSpinId = 1215;
    static constexpr int kWatchId = 1216;
    static constexpr int kIgnoreId = 1217;
    static constexpr int kMaxInterval = 120;
    // An author edit holds at most this many characters, both together as well.
    static constexpr int kMaxAuthorText = 2048;
    static constexpr int kMaxAuthors = 100;
    // Read formats: the combo's entries.
    enum ReadFormat { FormatUnchanged = 0, FormatHeadersOnly = 1, FormatWhole = 2 };

    explicit CNewsgPropDialog(QWidget* parent = nullptr);

    // -1: none chosen.
    int readFormat = -1;
    // -1: unchanged (the groups differ).
    int patrolInterval = -1;
    int periodicInterval = -1;
    int singleGroup = 0;
    QString watchAuthors;  // comma-separated
    QString ignoreAuthors;
    int fixedMode = 0;
    QString groupNames;  // appended to the title
    QString addressToWatch;
    QString addressToIgnore;

    void OnInitDialog();
    int DoModal();
    void accept() override;

private:
    // The edit's lines joined with ','; false after refusing them.
    bool TakeAuthorList(QPlainTextEdit* edit, QString& list);
    bool TakeInterval(QLineEdit* edit, int& value);
    void AddFixedAddress(QPlainTextEdit* edit, const QString& address);

    QComboBox* readFormat_ = nullptr;
    QLineEdit* patrol_ = nullptr;
    QScrollBar* patrolSpin_ = nullptr;
    QLineEdit* periodic_ = nullptr;
    QScrollBar* periodicSpin_ = nullptr;
    QPlainTextEdit* watch_ = nullptr;
    QPlainTextEdit* ignore_ = nullptr;
};
