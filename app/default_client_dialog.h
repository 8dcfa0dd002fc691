#pragma once
// CDefaultClientDialog: the program made the desktop's mail program or news reader. It collects
// the two wishes, the browser and the account that mailto: links open with; the caller fills the
// account list and stores the result. OK with neither wish, or without an account line, beeps.

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;

class CDefaultClientDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 359;
    static constexpr int kMailerCheckId = 1283;
    static constexpr int kNewsReaderCheckId = 1284;
    static constexpr int kAccountComboId = 1286;
    static constexpr int kBrowserComboId = 1287;
    static constexpr int kUndoButtonId = 1288;
    static constexpr int kHelpContext = 100326;

    explicit CDefaultClientDialog(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    int m_mailer = 0;
    int m_newsReader = 0;
    int m_browser = -1;
    // The account slots offered after "アクティブなアカウント" with their names (empty: an unused
    // slot); the chosen account is 0 for the active one, else the slot + 1.
    QList<int> m_accounts;
    QList<QString> m_accountNames;
    int m_chosenAccount = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* mailer_ = nullptr;
    QCheckBox* newsReader_ = nullptr;
    QComboBox* account_ = nullptr;
    QComboBox* browser_ = nullptr;
};
