#pragma once
// The dialogs that make and change the pieces of a book: CNewAdrDialog adds one or more addresses,
// CAdrPropertyDialog edits one entry, CNewListNameDialog names a new book or renames one. None
// reads or writes a file: the caller fills them, runs them and stores what they give back.

#include "addressbook/address_book.h"
#include "addressbook/adr_working_books.h"
#include "addressbook/book_entry_adding.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

inline constexpr int kMaxEntryFieldLength = 100;
inline constexpr int kMaxMemberListLength = 1024;
inline constexpr int kMaxAddressTextLength = 100000;
// The five memo fields of one memo row together, and name, memo line and address of one entry.
inline constexpr int kMaxMemoRowLength = 500;
inline constexpr int kMaxEntryTextLength = 600;
// The book box's item that asks for a new book.
inline constexpr int kNewBookItemData = 1000;
inline constexpr int kNewAddressHelpContext = 98722;

// The memo rows of the five multi-line memo fields: as many rows as the longest field has lines (at
// most kMaxBookEntries), each MakeMemoLine of the mark and the row's line of each field, ended by
// CR LF. False when a row's five parts total more than kMaxMemoRowLength.
bool BuildMemoRows(int mark, const std::array<QString, kMemoFieldCount>& fields, QString& rows);
// A book name (trimmed) that no loaded book other than renamingIndex has, ignoring the case of A
// to Z, and that is a valid file name.
bool IsFreeBookName(const QString& name, const QStringList& books, int renamingIndex);

// Dialog 188 "新規アドレス".
class CNewAdrDialog : public QDialog {
public:
    static constexpr int TemplateId = 188;
    enum Control {
        IDC_NAMES = 496,
        IDC_ADDRESSES = 497,
        IDC_BOOK_LABEL = 560,
        IDC_BOOK = 561,
        IDC_NEW_BOOK = 1423,
        IDC_ICON = 1409,
        IDC_MEMO_NOTE = 1410,
    };
    explicit CNewAdrDialog(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    void accept() override;

    QString m_names;
    QString m_addresses;
    int m_chooseBook = 0;
    int m_replaceTitle = 0;
    QStringList m_books;
    QList<int> m_freeEntries;
    QString m_chosenBook;
    QString m_memoText;
    MemoColumnNames m_memoColumnNames{QStringLiteral("メモ")};
    int m_mayNameNewBook = 0;

private:
    void OnBookChanged();
    QPlainTextEdit* names_;
    QPlainTextEdit* addresses_;
    QLabel* bookLabel_;
    QComboBox* book_;
    QLineEdit* newBook_;
    QComboBox* icon_;
    QLabel* note_;
    std::array<QLabel*, kMemoFieldCount> memoLabels_{};
    std::array<QPlainTextEdit*, kMemoFieldCount> memos_{};
};

// Dialog 235 "プロパティ".
class CAdrPropertyDialog : public QDialog {
public:
    static constexpr int TemplateId = 235;
    enum Control {
        IDC_NAME = 839,
        IDC_ADDRESS = 840,
        IDC_MEMBERS = 842,
        IDC_ICON = 1409,
    };
    static constexpr std::array<int, kMemoFieldCount> kMemoControls{841, 846, 843, 844, 845};
    explicit CAdrPropertyDialog(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    void accept() override;

    QString m_address;
    QString m_members;
    QString m_name;
    QString m_memoLine;
    MemoColumnNames m_memoColumnNames{QStringLiteral("メモ")};

private:
    QLineEdit* name_;
    QLineEdit* address_;
    QLineEdit* members_;
    QComboBox* icon_;
    std::array<QLabel*, kMemoFieldCount> memoLabels_{};
    std::array<QLineEdit*, kMemoFieldCount> memos_{};
};

// Dialog 189 "新規アドレス帳".
class CNewListNameDialog : public QDialog {
public:
    static constexpr int TemplateId = 189;
    enum Control { IDC_NAME = 499 };
    explicit CNewListNameDialog(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    void accept() override;

    QString m_name;
    QStringList m_books;
    int m_renamingIndex = -1;

private:
    QLineEdit* name_;
};

// Adding a message's addresses runs CNewAdrDialog with the book choice on.
class NewAdrDialogWindow final : public NewAdrDialogRunner {
public:
    bool Run(NewAddressDialogData& data) override;
};
