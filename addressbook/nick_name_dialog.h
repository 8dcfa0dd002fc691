#pragma once
// The nickname dialog: the nickname table as a list, two fields for a nickname and its address text,
// and buttons that add, replace and delete pairs. It edits its own copy of the table; the caller
// fills it from the manager before opening the dialog and stores it after OK.

#include "addressbook/adr_maneger.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

class CNickNameDialog : public QDialog {
public:
    static constexpr int TemplateId = 1588;
    static constexpr int AddId = 834;
    static constexpr int ListId = 835;
    static constexpr int NicknameId = 836;
    static constexpr int AddressId = 837;
    static constexpr int DeleteId = 838;
    static constexpr int ReplaceId = 839;

    explicit CNickNameDialog(QWidget* parent = nullptr);
    int DoModal();

    // A selected item's pair goes into the fields; no selection beeps.
    void OnSelectionChanged();
    void OnAdd();
    void OnReplace();
    void OnDelete();

    NicknameTable m_pairs;
    int m_count = 0;
    QString m_address;  // the address field's first text

private:
    void OnInitDialog();
    void Refill(int select);
    int SelectedRow() const;
    // The fields' pair when it may stand beside every pair but the one at skip (-1: all); otherwise
    // a beep with the offending field's text selected.
    bool TakeFields(int skip, NicknamePair& pair);

    QLineEdit* nickname_;
    QLineEdit* address_;
    QListWidget* list_;
};
