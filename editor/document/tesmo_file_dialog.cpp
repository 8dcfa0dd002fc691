/*
 * Runs one Qt file dialog for both opening and saving, with two combo boxes and two labels added
 * to its grid. The constructor builds the widgets but leaves the combo boxes empty; exec() fills
 * them through OnInitDialog(), and accept() copies the chosen indexes into public fields for the
 * caller to read afterwards. When saving, the fields describing the current document must be set
 * before exec(), because they are read only during that one-time fill. Status texts go out through
 * an optional callback and are cleared when the dialog ends.
 */
#include "editor/document/tesmo_file_dialog.h"

#include "foundation/frame_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNoteWidth = 500;

// The order matters: a position in this list is what the code combo box yields as codeChoice, with
// 0 for automatic.
const QStringList& CodeNames()
{
    static const QStringList names{u"自動"_s, u"シフトJIS"_s, u"JIS"_s, u"EUC"_s, u"Unicode"_s};
    return names;
}

}  // namespace

QString CodeShortName(int code)
{
    // A value without a case of its own falls through to Unicode, so unknown codes get that name
    // too.
    switch (code) {
    case int(FileCodeShiftJis):
        return u"SJIS"_s;
    case int(FileCodeJis):
        return u"JIS"_s;
    case int(FileCodeEuc):
        return u"EUC"_s;
    default:
        return u"Unicode"_s;
    }
}

QString LineEndShortName(int lineEnd)
{
    switch (lineEnd) {
    case int(FileLineEndCr):
        return u"CR"_s;
    case int(FileLineEndLf):
        return u"LF"_s;
    default:
        return u"CRLF"_s;
    }
}

CTesmoFileDialog::CTesmoFileDialog(bool open, const QString& defaultExtension, const QString& fileName,
                                   const QString& filter, QWidget* parent, FileDialogSurroundings surroundings)
    : QFileDialog(parent), open_(open), surroundings_(std::move(surroundings))
{
    // Only Qt's own widget dialog has a layout that can take extra widgets, so this must be set
    // before layout() is used below.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setDefaultSuffix(defaultExtension);
    if (!filter.isEmpty())
        setNameFilter(filter);
    if (!fileName.isEmpty())
        selectFile(fileName);

    modeOrLineEnd_ = new QComboBox(this);
    modeOrLineEnd_->setObjectName(QString::number(ModeOrLineEndComboId));
    code_ = new QComboBox(this);
    code_->setObjectName(QString::number(CodeComboId));
    note_ = new QLabel(this);
    note_->setObjectName(QString::number(NoteId));
    spare_ = new QLabel(this);
    spare_->setObjectName(QString::number(SpareStaticId));
    // The toolkit's dialog lays itself out in a grid: the extra row goes below its own.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Read once, before anything is added, because each new row raises rowCount(). With 4
        // existing rows the choices go in row 4 and the note in row 5, across the full width.
        const int row = grid->rowCount();
        grid->addWidget(modeOrLineEnd_, row, 0);
        grid->addWidget(code_, row, 1);
        grid->addWidget(spare_, row, 2);
        grid->addWidget(note_, row + 1, 0, 1, grid->columnCount());
    }
    note_->hide();
    connect(modeOrLineEnd_, &QComboBox::currentIndexChanged, this, [this](int index) { OnOpenModeChanged(index); });
}

CTesmoFileDialog::~CTesmoFileDialog()
{
    // Covers a dialog that was filled by calling OnInitDialog() directly and never reached the
    // clearing step in exec().
    ShowStatus({});
}

void CTesmoFileDialog::OnInitDialog()
{
    // A second call would append every item again and shift the meaning of the indexes.
    if (initialised_)
        return;
    initialised_ = true;
    // Adding the first item moves the index from -1 to 0, which would otherwise trigger
    // OnOpenModeChanged() in the middle of the fill.
    const QSignalBlocker quiet(modeOrLineEnd_);
    code_->addItems(CodeNames());
    if (open_) {
        // The remembered selection is used only if it is enabled and within the list: with five
        // names, 4 is kept, while 5 or -1 falls back to 0.
        code_->setCurrentIndex(
            SaveCodeSelection != 0 && CodeSelection >= 0 && CodeSelection < CodeNames().size() ? CodeSelection : 0);
        QStringList modes{u"自動"_s, u"テキスト"_s, u"バイナリ"_s, u"HTMLプレーン"_s};
        // Leaving this entry out moves the cabinet entry up from index 5 to 4; OnOpenModeChanged()
        // and accept() both allow for that.
        if (surroundings_.htmlVisualAvailable)
            modes << u"HTMLビジュアル"_s;
        modes << u"キャビネット"_s;
        modeOrLineEnd_->addItems(modes);
        modeOrLineEnd_->setCurrentIndex(0);
        return;
    }
    modeOrLineEnd_->addItems({u"自動"_s, u"CRLF"_s, u"CR"_s, u"LF"_s});
    modeOrLineEnd_->setCurrentIndex(0);
    // Both combo boxes are hidden below, so these zero indexes are what accept() reports for a
    // save.
    code_->setCurrentIndex(0);
    // Every save writes Unicode with CR LF: the choices are shown as a note only.
    note_->setText(StringTableText(SaveAllCodesAsUnicodeNoteStringId));
    note_->setMinimumWidth(kNoteWidth);
    note_->show();
    modeOrLineEnd_->hide();
    code_->hide();
    spare_->hide();
    if (binary) {
        modeOrLineEnd_->setEnabled(false);
        code_->setEnabled(false);
    } else {
        ShowStatus(u"現在文書のコード=%1"_s.arg(CodeShortName(currentCode))
                   + u" 改行=%1"_s.arg(LineEndShortName(currentLineEnd)));
    }
}

void CTesmoFileDialog::OnOpenModeChanged(int index)
{
    if (!open_)
        return;
    // Compares list positions, not mode constants: the cabinet is at 5 with the visual HTML entry
    // and at 4 without it. Any other entry clears the status text.
    const int cabinetIndex = surroundings_.htmlVisualAvailable ? OpenModeCabinet : OpenModeCabinet - 1;
    ShowStatus(index == cabinetIndex ? u"現在のキャビネット：%1"_s.arg(surroundings_.cabinetName) : QString());
}

void CTesmoFileDialog::accept()
{
    // An unfilled combo box has index -1; raising it to 0 also keeps the unsigned conversion in
    // RunSaveAsDialog() from producing a huge number.
    const int selected = std::max(0, modeOrLineEnd_->currentIndex());
    if (open_) {
        openMode = selected;
        // Turns the shortened list's position back into a mode: index 4 is then the cabinet, so it
        // becomes 5. Lower indexes match their constants already.
        if (!surroundings_.htmlVisualAvailable && openMode == OpenModeHtmlVisual)
            openMode = OpenModeCabinet;
    } else {
        lineEndChoice = selected;
    }
    codeChoice = std::max(0, code_->currentIndex());
    // Comes last because the base call may close the dialog, and the fields must be set by then.
    // If it keeps the dialog open, the next accept simply overwrites them.
    QFileDialog::accept();
}

int CTesmoFileDialog::exec()
{
    OnInitDialog();
    const int result = QFileDialog::exec();
    ShowStatus({});
    return result;
}

void CTesmoFileDialog::ShowStatus(const QString& text) const
{
    // The callback is optional; without one, status texts are dropped.
    if (surroundings_.statusText)
        surroundings_.statusText(text);
}

std::optional<SaveAsAnswer> RunSaveAsDialog(const SaveAsRequest& request, QWidget* parent,
                                            FileDialogSurroundings surroundings)
{
    CTesmoFileDialog dialog(false, QString(), request.proposedName, QString(), parent, std::move(surroundings));
    dialog.setWindowTitle(StringTableText(SaveAsDialogTitleStringId));
    // These three must be set before exec(), whose initial fill uses them to build the status text
    // or to skip it for binary documents.
    dialog.currentCode = int(request.characterCode);
    dialog.currentLineEnd = int(request.lineEndKind);
    dialog.binary = request.binary;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveAsAnswer answer;
    answer.path = dialog.selectedFiles().constFirst();
    answer.codeChoice = std::uint32_t(dialog.codeChoice);
    answer.lineEndChoice = std::uint32_t(dialog.lineEndChoice);
    return answer;
}
