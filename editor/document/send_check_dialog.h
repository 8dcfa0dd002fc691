#pragma once
// The two questions of the checks before sending: CLongLineDialog (some line is very long) and
// CSendAdrCheckDialog (the recipients shown for confirmation).

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
struct ParsedMessageRecord;

class CLongLineDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 356;
    static constexpr int kIconId = 966;
    static constexpr int kDontShowId = 967;

    explicit CLongLineDialog(QWidget* parent = nullptr);
    // Yes or No, each storing the check box into dontShow; IDYES or IDNO.
    int DoModal();

    int dontShow = 0;

private:
    QCheckBox* dontShowBox_ = nullptr;
};

class CSendAdrCheckDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1582;
    static constexpr int kToId = 696;
    static constexpr int kCcId = 697;
    static constexpr int kBccId = 698;
    static constexpr int kReplyToId = 1316;
    static constexpr int kBccLabelId = 1393;

    // The lists of the record, one entry a line; the title names the subject, the From and the
    // account. news: the Bcc list is the Followup-To.
    CSendAdrCheckDialog(const ParsedMessageRecord& record, const QString& accountName, bool news,
                        QWidget* parent = nullptr);
    // IDOK or IDCANCEL.
    int DoModal();
};

// Makes these dialogs the ones the checks show.
void InstallSendCheckDialogs();
