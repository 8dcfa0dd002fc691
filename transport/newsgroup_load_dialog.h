#pragma once
// CNewsgLoadDialog: what the newsgroup window loads from the server, every group or the groups
// created since a date. The opener presets kind and date; after OK they hold the choice.

#include <QDialog>
#include <QString>

class QLineEdit;
class QRadioButton;

class CNewsgLoadDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 344;
    static constexpr int kAllGroupsId = 1218;
    static constexpr int kNewGroupsId = 1219;
    static constexpr int kDateId = 1223;
    static constexpr int kMinYear = 1950;
    static constexpr int kMaxYear = 2050;
    enum Kind { AllGroups = 0, NewGroups = 1 };

    explicit CNewsgLoadDialog(QWidget* parent = nullptr);

    // In and, after OK, out: the kind and the date, eight digits (year, month, day) or empty.
    int kind = AllGroups;
    QString date;

    // Shows the date as "YYYY/MM/DD" and enables it for the new groups only.
    void OnInitDialog();
    int DoModal();
    void accept() override;

    // The eight digits of a "YYYY/MM/DD" text (the separators are not looked at), or empty when
    // the text is not ten characters long or is no date of the calendar in the accepted years.
    static QString ParseDate(const QString& text);

private:
    void EnableDate();

    QRadioButton* allGroups_ = nullptr;
    QRadioButton* newGroups_ = nullptr;
    QLineEdit* date_ = nullptr;
};
