#pragma once
// CAdrOptionDialog: the titles of the address list's five memo columns. The window uses the new
// titles from its next opening.

#include "addressbook/address_book.h"

#include <QDialog>

#include <array>

class QLineEdit;

class CAdrOptionDialog : public QDialog {
public:
    static constexpr int TemplateId = 406;
    static constexpr int FirstNameEditId = 1396;  // 1396..1400: memo columns 0..4
    static constexpr int HelpButtonId = 9;
    static constexpr int HelpContext = 100796;
    static constexpr int kMaxTitleLength = 100;

    explicit CAdrOptionDialog(QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();
    void accept() override;

    // In and out: the memo column titles as set.
    std::array<QString, kMemoFieldCount> m_names;

private:
    std::array<QLineEdit*, kMemoFieldCount> edits_{};
};
