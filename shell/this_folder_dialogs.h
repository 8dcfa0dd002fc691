#pragma once
// The parameter dialogs of two commands that exist to be recorded into macros: CThisFolder names
// the folder that "このフォルダを開く" opens, CThisLayoutDialog shows the mail window's present
// pane layout so that "この画面レイアウトで表示" records it.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <array>

class QLineEdit;

class CThisFolder : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1594;
    static constexpr int kFolderEditId = 905;
    static constexpr int kMaxFolderLength = 256;

    explicit CThisFolder(QWidget* parent = nullptr);

    // Shows the folder (its display path) modally; IDOK or IDCANCEL.
    int DoModal();

    // The folder's ".ctx" path, its account's name and its display path.
    QString folderPath;
    QString accountName;
    QString displayPath;

    // The folder path as UTF-16LE with its terminating zero, and back.
    QByteArray WriteMacroParameter() const;
    bool ReadMacroParameter(const QByteArray& data);

private:
    QLineEdit* folder_ = nullptr;
};

class CThisLayoutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 277;
    using Layout = std::array<int, 5>;

    explicit CThisLayoutDialog(QWidget* parent = nullptr);

    // Shows the note modally; IDOK or IDCANCEL.
    int DoModal();

    Layout layout{};

    // Six little-endian 32-bit words: the five layout values and a trailing 0; and back.
    QByteArray WriteMacroParameter() const;
    bool ReadMacroParameter(const QByteArray& data);
};
