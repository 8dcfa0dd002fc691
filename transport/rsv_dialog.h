#pragma once
// CRsvDialog: the reservation of a message for later sending, as a plain send time or as a
// periodic message whose body carries its sending information, with the scheduled-sending
// switch, the box name and the accounts that hold reservations. The composer opens it with the
// message text and its account; after OK it reads the kind, the time, the periodic message's
// next due time and its initial stamp.

#include <QDateTime>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

class CRsvDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 390;
    static constexpr int kKindId = 1472;
    static constexpr int kDateLabelId = 1473;
    static constexpr int kDateId = 1388;
    static constexpr int kTimeId = 1389;
    static constexpr int kPeriodicNoteId = 1474;
    static constexpr int kEnableId = 1390;
    static constexpr int kBoxTitleId = 1391;
    static constexpr int kAccountsId = 1392;
    static constexpr int kApplyId = 10;
    static constexpr int kHelpId = 9;
    static constexpr int kHelpContext = 98390;
    static constexpr int kMaxBoxTitle = 100;
    enum Kind { KindPlain = 0, KindPeriodic = 1 };

    CRsvDialog(const QString& messageText, int accountIndex, const QString& captionText, QWidget* parent = nullptr);

    // In: the kind and the plain reservation's time; out after OK.
    int kind = KindPlain;
    QDateTime reservedTime;
    // Out after OK with a periodic message: its next due time and initial stamp.
    qint64 nextDueTime = -1;
    qint64 initialStamp = 0;

    // Fills the controls and runs the dialog through the platform's modal hand-over; IDOK or
    // IDCANCEL.
    int DoModal();
    void OnInitDialog();
    void accept() override;

private:
    void EnableKindControls();
    void OnKindChanged();
    void OnApply();
    bool CheckBoxTitle();
    bool CompletePeriodic();
    void Beep();

    QString messageText_;
    int accountIndex_ = 0;
    QComboBox* kind_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QLabel* periodicNote_ = nullptr;
    QCheckBox* enable_ = nullptr;
    QLineEdit* boxTitle_ = nullptr;
    QPlainTextEdit* accounts_ = nullptr;
    QPushButton* apply_ = nullptr;
};
