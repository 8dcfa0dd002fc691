#pragma once
// CAttachmentDialog: the attachments of a composition and their encoding, edited as a list of
// paths with Add and Delete.

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QListWidget;

class CAttachmentDialog : public QDialog {
public:
    static constexpr int TemplateId = 195;
    static constexpr int EncodingId = 574;
    static constexpr int ListId = 538;
    static constexpr int AddId = 539;
    static constexpr int DeleteId = 540;
    static constexpr int HelpId = 9;

    // commandId: the command that opened the dialog, for its help topic.
    explicit CAttachmentDialog(int commandId = 0, QWidget* parent = nullptr);

    // The paths and the encoding (0 Base64, 1 uuencode, 2 BinHex) shown first and, after OK,
    // the ones chosen.
    QStringList m_paths;
    int m_encoding = 0;
    // Asks for the files to add; by default the program's multi-select file dialog.
    std::function<QStringList(QWidget* parent)> chooseFiles;

    // IDOK or IDCANCEL.
    int DoModal();

    // The paths added to the list: doubled separators reduced, each once, after the warning for
    // saved message files, while there is room; a beep when some did not fit.
    void AddPaths(const QStringList& chosen);
    // The selected path removed; the next one (or the last) selected.
    void DeleteSelected();
    QStringList ListedPaths() const;

private:
    QComboBox* encoding_ = nullptr;
    QListWidget* list_ = nullptr;
};

// The file dialog of Add: its title and "All files" filter, several files at once.
QStringList ChooseAttachmentFiles(QWidget* parent);
