#pragma once
// CSaveMailDialog: the file-save dialog of saving messages to a file, with a row below the file
// chooser for the form in which the messages are written and the separator between them.

#include <QFileDialog>

class QComboBox;

class CSaveMailDialog : public QFileDialog {
public:
    static constexpr int TemplateId = 1569;
    static constexpr int FormatId = 557;
    static constexpr int SeparatorId = 558;
    static constexpr int HelpId = 961;
    static constexpr int HelpContext = 98701;

    // The forms of the saved file.
    static constexpr int MailboxFormat = 0;
    static constexpr int RebuiltFormat = 2;     // rebuilt, with attachments
    static constexpr int FromSourceFormat = 3;  // from the source, with attachments
    static constexpr int UnixMboxSeparator = 1;

    // nameFilters in the file dialog's form ("すべてのファイル(*.*) (*)").
    CSaveMailDialog(const QString& title, const QString& folder, const QString& nameFilters, QWidget* parent = nullptr);

    // Shows the dialog modally with the members; on OK they hold the choices. IDOK or IDCANCEL.
    int DoModal();
    // Selects the entries of the members; a format the list does not offer becomes the mailbox.
    void OnInitDialog();
    void accept() override;
    // The chosen file after OK.
    QString GetPathName() const;

    int m_format = 0;
    int m_separator = 0;

private:
    QComboBox* format_;
    QComboBox* separator_;
};
