#pragma once
// CTesmoFileDialog: the program's own Open and Save As dialog, the toolkit's file dialog (never
// the desktop's native one) with the open mode, character-code and line-end choices below it.

#include "editor/document/tesmo_doc.h"

#include <QFileDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;

// Open modes of the dialog.
inline constexpr int OpenModeAutomatic = 0;
inline constexpr int OpenModeText = 1;
inline constexpr int OpenModeBinary = 2;
inline constexpr int OpenModeHtmlPlain = 3;
inline constexpr int OpenModeHtmlVisual = 4;
inline constexpr int OpenModeCabinet = 5;

// What the dialog shows of the program around it.
struct FileDialogSurroundings {
    bool htmlVisualAvailable = true;
    QString cabinetName;
    // Shows a text in the main frame's status bar; empty clears it.
    std::function<void(const QString&)> statusText;
};

class CTesmoFileDialog : public QFileDialog {
public:
    static constexpr int ModeOrLineEndComboId = 273;
    static constexpr int NoteId = 274;
    static constexpr int SpareStaticId = 275;
    static constexpr int CodeComboId = 276;

    CTesmoFileDialog(bool open, const QString& defaultExtension, const QString& fileName, const QString& filter,
                     QWidget* parent = nullptr, FileDialogSurroundings surroundings = {});
    ~CTesmoFileDialog() override;

    // The fields: what the user chose, and what the dialog shows of the document being saved.
    int openMode = OpenModeAutomatic;
    int codeChoice = 0;
    int lineEndChoice = 0;
    int currentCode = int(FileCodeShiftJis);
    int currentLineEnd = int(FileLineEndCrLf);
    bool binary = false;

    // Fills the combo boxes; exec() calls it, tests may call it to look before the dialog runs.
    void OnInitDialog();
    void accept() override;
    int exec() override;

private:
    void OnOpenModeChanged(int index);
    void ShowStatus(const QString& text) const;

    bool open_;
    bool initialised_ = false;
    FileDialogSurroundings surroundings_;
    QComboBox* modeOrLineEnd_ = nullptr;
    QComboBox* code_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* spare_ = nullptr;
};

// The document's Save As through CTesmoFileDialog, titled "名前を付けて保存": nothing when cancelled.
std::optional<SaveAsAnswer> RunSaveAsDialog(const SaveAsRequest& request, QWidget* parent,
                                            FileDialogSurroundings surroundings = {});

// The short names of a document's code and line end, as the status bar and the properties show
// them: "SJIS", "JIS", "EUC", "Unicode"; "CR", "LF", "CRLF".
QString CodeShortName(int code);
QString LineEndShortName(int lineEnd);
