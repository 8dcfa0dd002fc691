#pragma once
// CDropImportDialog: the file type of files dropped on a folder, asked before they are imported.

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLineEdit;

class CDropImportDialog : public QDialog {
public:
    static constexpr int TemplateId = 346;
    static constexpr int SeparatorId = 1233;
    static constexpr int TargetId = 1234;
    static constexpr int EmlFileId = 1502;
    static constexpr int UnicodeMailboxId = 1503;
    static constexpr int RawLogMailboxId = 1504;
    static constexpr int UnixMboxId = 1505;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 100051;
    static constexpr int MaxTextChars = 200;

    // The import kinds the dialog offers.
    static constexpr int EmlFileKind = 0;
    static constexpr int UnicodeMailboxKind = 1;
    static constexpr int UnixMboxKind = 2;
    static constexpr int RawLogMailboxKind = 7;

    explicit CDropImportDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the members; on OK they hold the choices. IDOK or IDCANCEL.
    int DoModal();
    // Moves the members into the controls; a kind the dialog does not offer shows as eml files.
    void OnInitDialog();
    void accept() override;

    QString m_text1;  // the separator string, carried through unchanged unless edited
    QString m_text2;  // the target folder's name
    int m_importKind = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* separator_;
    QLineEdit* target_;
    QButtonGroup* kinds_;
};

// The dialog for files dropped on the folder named targetName, opened on the settings
// DropImportType and DropImportSepStr; on OK both take the dialog's values and the result is true.
bool AskDropImportType(const QString& targetName);
