/*
 * Shows attached files as rows of a list view and carries out the commands on them. AttachmentPane
 * holds the shared part: FillRows turns paths into model rows, while keys, double clicks and menu
 * picks arrive at the virtual RunCommand, which works on the paths of the selection.
 * CAttachmentView adds deleting files on disk and reading attached messages back in; CTesmoAttach
 * edits the path list of a document and leaves the files alone. Requests to other windows go
 * through neighbours_, which may be null. Rows and paths_ can differ in number, so a selection is
 * translated through each row's pathIndex.
 */
#include "views/message/attachment_panes.h"

#include "foundation/account_paths.h"
#include "foundation/desktop_opening.h"
#include "foundation/disp_attach_warning_dialog.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/text_viewer.h"
#include "platform/beep.h"
#include "platform/desktop_opener.h"
#include "resources/string_ids.h"
#include "views/message/app_path_chooser.h"
#include "views/message/view_document.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The mail pane constructed last, handed out by TheAttachmentView; null when that pane is gone.
CAttachmentView* MailAttachmentPane = nullptr;
// The program last chosen for opening an attachment, until the program ends.
QString LastChosenProgram;

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// True means go on: either the setting is off or the user answered Yes. No is the default button,
// so a stray Enter declines.
bool askSecurityQuestion()
{
    return !WarningSecurity4
           || MessageBoxByStringId(OpenAttachmentQuestionStringId, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The header part of a message: up to its first empty line.
QByteArray headerPart(const QByteArray& bytes)
{
    static const QRegularExpression emptyLine(u"\r?\n\r?\n"_s);
    // Latin-1 turns each byte into exactly one character, so a match position in the text is also
    // a byte offset into bytes.
    const QString text = QString::fromLatin1(bytes);
    const auto match = emptyLine.match(text);
    // One character of the line break is kept: for "A: b\n\nbody" the match starts at 4 and the
    // first 5 bytes are returned. Without an empty line the whole input counts as header.
    return match.hasMatch() ? bytes.left(match.capturedStart() + 1) : bytes;
}

// The length test keeps the comparison inside short lines. The name is compared without regard to
// case and must be followed directly by its colon, so a line starting "From " does not count.
bool hasFromLine(const QByteArray& header)
{
    for (const QByteArray& line : header.split('\n'))
        if (line.size() >= 5 && qstrnicmp(line.constData(), "From:", 5) == 0)
            return true;
    return false;
}

// The folder of a path, without its separator.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

}  // namespace

// Opening, the editor and the open-with command all ask here, and turn to SaveAs instead of
// starting anything when the answer is true.
bool IsExecutableAttachment(const QString& path)
{
    return platform::IsProgramFile(path);
}

// Judges by the file's content, not its extension, so a page under another name is recognised as
// well.
bool HasActiveHtmlElements(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A positive MaxReceiveMailLen limits how much is read into memory; zero or less reads the
    // file's full size.
    const QByteArray bytes = file.read(MaxReceiveMailLen > 0 ? MaxReceiveMailLen : file.size());
    // Blanks after the bracket are allowed and the name must end at a word boundary: "< SCRIPT
    // src" matches, "<scripting>" does not.
    static const QRegularExpression element(u"<\\s*(object|applet|script)\\b"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return element.match(QString::fromLatin1(bytes)).hasMatch();
}

// ---- The model ----

AttachmentListModel::AttachmentListModel(QObject* parent) : QAbstractListModel(parent) {}

// The reset makes attached views drop their selection and current row, so whoever needs the
// selected paths must fetch them before refilling.
void AttachmentListModel::SetRows(QList<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void AttachmentListModel::SetColours(bool enabled, const QColor& text, const QColor& back)
{
    coloured_ = enabled;
    text_ = text;
    back_ = back;
    // With no rows there is no valid last index to report, hence the test.
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

int AttachmentListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant AttachmentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.label;
    case Qt::DecorationRole:
        return row.icon;
    // The label shows just the file name, so the tooltip gives the full path.
    case Qt::ToolTipRole:
    case PathRole:
        return row.path;
    case PathIndexRole:
        return row.pathIndex;
    case Qt::ForegroundRole:
        // An empty variant leaves the view's own palette in force.
        return coloured_ ? QVariant(text_) : QVariant();
    case Qt::BackgroundRole:
        return coloured_ ? QVariant(back_) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags AttachmentListModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList AttachmentListModel::mimeTypes() const
{
    return {u"text/uri-list"_s};
}

// Takes indexes in any order, drops repeated rows and sorts the rest, so the files are handed over
// in list order. Returns null when no file is left, which startDrag takes as nothing to drag;
// otherwise the caller receives the new object.
QMimeData* AttachmentListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < rows_.size() && !rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    for (const int row : rows)
        if (urls.size() < kMaxAttachmentPaths)
            urls << QUrl::fromLocalFile(rows_[row].path);
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// This is only what the model offers; startDrag ignores the actions the view passes in and narrows
// them to copying unless AllowsDropMove agrees.
Qt::DropActions AttachmentListModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// With sizes shown, a file "a.txt" whose size text is 3 becomes "a.txt (3 KB)" beside a small
// icon, and "a.txt", a line break and "(3 KB)" under a large one. LargeIconLabelLines finds the
// size by that break followed by a bracket, so the two must change together.
QString AttachmentLabel(const QString& path, bool smallIcons)
{
    QString label = fileNameOf(path);
    if (DispAttachSize) {
        // An empty size text is shown as 0, which keeps the brackets from standing empty.
        QString size = FormatFileSizeKb(path);
        if (size.isEmpty())
            size = u"0"_s;
        label += (smallIcons ? u" ("_s : u"\n("_s) + size + u" KB)"_s;
    }
    return label;
}

QIcon AttachmentIcon(const QString& path)
{
    const QIcon generic = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // A program shows as one whatever the icon theme: without a program icon, a warning sign.
    if (IsExecutableAttachment(path))
        return QIcon::fromTheme(u"application-x-executable"_s,
                                QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(path);
    // Falls back step by step: the icon of the exact type, then that of its general kind, then the
    // style's plain file icon.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic));
}

// Japanese characters may come from a fallback font taller than the main one, so a sample with
// both scripts is measured too: a line spacing of 15 and a sample height of 17 give 18. The grid
// cell, the size hint and the painting all use this value and must agree, or lines overlap or get
// cut.
int LabelLineSpacing(const QFont& font)
{
    const QFontMetrics metrics(font);
    return std::max(metrics.lineSpacing(), metrics.boundingRect(u"資料Ag_"_s).height() + 1);
}

// Returns the label's lines, at most kLargeIconLabelLines of them for a grid cell. The size keeps
// a line of its own: with a limit of 3, a name followed by a size may take 2 lines, and a name
// alone 3.
QStringList LargeIconLabelLines(const QString& labelText, const QFont& font, int width, Qt::TextElideMode elide)
{
    // The item views hand the label over with its line break as a line separator.
    QString label = labelText;
    label.replace(QChar::LineSeparator, u'\n');
    const qsizetype sizeStart = label.indexOf(u"\n("_s);
    const QString name = sizeStart < 0 ? label : label.left(sizeStart);
    const int nameLines = kLargeIconLabelLines - (sizeStart < 0 ? 0 : 1);
    const QFontMetrics metrics(font);
    QStringList lines;
    // Wrapping prefers blanks and the places between Japanese characters; a word longer than the
    // cell breaks anywhere.
    QTextLayout layout(name, font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, because setting it is
        // what breaks the text.
        line.setLineWidth(width);
        if (lines.size() == nameLines - 1) {
            // The last line holds what is left of the name, cut where it does not fit.
            lines << metrics.elidedText(name.mid(line.textStart()), elide, width);
            break;
        }
        lines << name.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Keeps at least one line for the name, so that a size cannot move up into its place.
    if (lines.isEmpty())
        lines << QString();
    // Skips the line break itself; the bracket after it begins the size line.
    if (sizeStart >= 0)
        lines << metrics.elidedText(label.mid(sizeStart + 1), elide, width);
    return lines;
}

// Large icons: the icon centred at the top of the grid cell, the label's lines centred under it.
// The style would lay the label out as one block that it elides to the lines the row's height
// gives, cutting a Japanese name after its first line; here the name wraps at the cell's width.
class GridCellDelegate : public QStyledItemDelegate {
public:
    // The view is also the parent, so the delegate is destroyed with it and view_ stays valid as
    // long as the delegate exists.
    explicit GridCellDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // Leaves 4 pixels of the grid cell free in both directions as spacing between neighbours.
        const QSize cell = view_->gridSize() - QSize(4, 4);
        const int lines
            = int(LargeIconLabelLines(item.text, item.font, textWidth(cell.width()), item.textElideMode).size());
        // For a 32 pixel icon, line spacing 18 and two label lines this is 2 + 32 + 2 + 36 + 2 =
        // 74. Three lines need 92, which still fits the 94 left of a cell 98 high; anything taller
        // is capped to the cell.
        const int height = kMargin + view_->iconSize().height() + kGap + lines * LabelLineSpacing(item.font) + kMargin;
        return {cell.width(), std::min(height, cell.height())};
    }

    // Draws from back to front: background, selection, icon, label, focus frame. The lines come
    // from the same function and width rule as in sizeHint, so the text fills the height that was
    // reserved for it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const bool selected = item.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                                 : QPalette::Inactive;

        const QFontMetrics metrics(item.font);
        const QStringList lines
            = LargeIconLabelLines(item.text, item.font, textWidth(item.rect.width()), item.textElideMode);
        const QSize iconSize = view_->iconSize();
        const QRect iconRect(item.rect.left() + (item.rect.width() - iconSize.width()) / 2, item.rect.top() + kMargin,
                             iconSize.width(), iconSize.height());
        // The widest line decides how wide the selection and the focus frame are, so they hug the
        // text and do not span the cell.
        int labelWidth = 0;
        for (const QString& line : lines)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(line));
        const int margin = textMargin();
        const int lineSpacing = LabelLineSpacing(item.font);
        const int labelHeight = int(lines.size()) * lineSpacing;
        // QRect's bottom is its last pixel row, so 1 is added before the gap. The intersection
        // keeps the highlight inside the item when the label is too large.
        const QRect labelRect = QRect(item.rect.left() + (item.rect.width() - labelWidth) / 2 - margin,
                                      iconRect.bottom() + 1 + kGap, labelWidth + 2 * margin, labelHeight)
                                    .intersected(item.rect);

        // The background, and the selection behind the label (or the whole cell where the style
        // selects decorations too).
        QStyleOptionViewItem background(item);
        // Without the selected state the style paints just the plain background; otherwise its own
        // highlight could cover the whole cell behind the narrower one drawn below.
        background.state &= ~QStyle::State_Selected;
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
        if (selected) {
            const bool whole = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &item, widget);
            painter->fillRect(whole ? item.rect : labelRect, item.palette.brush(group, QPalette::Highlight));
        }

        const QIcon::Mode mode = !(item.state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : selected                            ? QIcon::Selected
                                                                       : QIcon::Normal;
        item.icon.paint(painter, iconRect, Qt::AlignCenter, mode,
                        (item.state & QStyle::State_Open) ? QIcon::On : QIcon::Off);

        // The view uses one painter for many items, so font, pen and clip must be put back or they
        // would carry over to the next one.
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(item.rect);
        // The lines are centred in the whole cell and not in labelRect, but both have the same
        // middle, so the text sits on its highlight.
        QRect lineRect(item.rect.left() + margin, labelRect.top(), item.rect.width() - 2 * margin, lineSpacing);
        for (const QString& line : lines) {
            painter->drawText(lineRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
            lineRect.translate(0, lineSpacing);
        }
        painter->restore();

        if (item.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Takes over the base fields such as state and palette; the rectangle is then narrowed
            // to the label.
            focus.QStyleOption::operator=(item);
            focus.rect = labelRect;
            // Some styles draw the frame only after the keyboard has been used, so that state is
            // set explicitly.
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = item.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

private:
    static constexpr int kMargin = 2;
    static constexpr int kGap = 2;

    int textMargin() const { return view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1; }
    // Never below 1, so a very narrow cell still gives the text layout a usable width. With a text
    // margin of 3, a cell of 100 leaves 94.
    int textWidth(int cellWidth) const { return std::max(1, cellWidth - 2 * textMargin()); }

    QListView* view_;
};

// ---- What both panes share ----

AttachmentPane::AttachmentPane(AttachmentPaneNeighbours* neighbours, QWidget* parent)
    : QListView(parent),
      neighbours_(neighbours),
      model_(new AttachmentListModel(this)),
      smallIcons_(SmallAttachIcon != 0)
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    // The setting is read once, when the pane is created, so the labels, the icon size and the
    // delegate of one pane agree for its whole life.
    if (smallIcons_) {
        setViewMode(QListView::ListMode);
        setIconSize(QSize(16, 16));
    } else {
        setViewMode(QListView::IconMode);
        setIconSize(QSize(32, 32));
        setWordWrap(true);
        // Every label gets the same cell: about fourteen characters wide and three lines under
        // the icon (with the delegate's margins and the grid's spacing), so names wrap at the
        // cell and not at the icon's width.
        const QFontMetrics metrics(font());
        // An average character width of 7 and a line spacing of 18 give a cell of 7 * 16 + 8 = 120
        // by 32 + 12 + 54 = 98 pixels for three label lines.
        setGridSize(
            QSize(metrics.averageCharWidth() * 16 + 8, 32 + 12 + LabelLineSpacing(font()) * kLargeIconLabelLines));
        setItemDelegate(new GridCellDelegate(this));
    }
    if (EnableAttachmentColor) {
        const QColor text = ColorFromColorRef(quint32(AttachmentTextColor));
        const QColor back = ColorFromColorRef(quint32(AttachmentBackColor));
        model_->SetColours(true, text, back);
        // The model's colours reach only the rows; the palette colours the empty area around them
        // as well.
        QPalette colours = palette();
        colours.setColor(QPalette::Base, back);
        colours.setColor(QPalette::Text, text);
        setPalette(colours);
    }
    // With the input method off, key presses reach the pane's handlers instead of starting a text
    // composition.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void AttachmentPane::ClearItems()
{
    model_->SetRows({});
    paths_.clear();
}

// Replaces all rows; false means that none of the files exists and the pane is now empty.
// ClearItems empties paths_ before the argument is read, so a caller must pass a copy and not
// paths_ itself.
bool AttachmentPane::FillRows(const QStringList& paths)
{
    ClearItems();
    QStringList kept;
    // The limit is applied before the existence test, so missing files among the first
    // kMaxAttachmentPaths use up places too.
    for (const QString& path : paths.mid(0, kMaxAttachmentPaths))
        if (!path.isEmpty() && QFileInfo::exists(path))
            kept << path;
    if (kept.isEmpty())
        return false;
    paths_ = kept;
    QList<AttachmentListModel::Row> rows;
    for (int i = 0; i < paths_.size(); ++i) {
        const QString& path = paths_[i];
        // An overlong path stays in paths_ but gets no row. If the second of three paths is too
        // long, row 0 has pathIndex 0 and row 1 has pathIndex 2, which is why rows carry their
        // index.
        if (path.size() > kMaxAttachmentPathChars)
            continue;
        rows.append({i, path, AttachmentLabel(path, smallIcons_), AttachmentIcon(path)});
    }
    model_->SetRows(std::move(rows));
    return true;
}

// The height at which every row is visible. Row rectangles are relative to the scrolled viewport,
// so the scroll offset is added back: a lowest bottom of 39, no scrolling and a frame of 1 give 40
// + 2 = 42. The result depends on the current width, since that decides how the rows wrap.
int AttachmentPane::MeasureHeight(bool measureExtent) const
{
    const int frame = 2 * frameWidth();
    int height = 0;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QRect rect = visualRect(model_->index(row));
        height = std::max(height, rect.bottom() + 1 + verticalOffset());
    }
    height += frame;
    if (measureExtent && smallIcons_) {
        int right = 0;
        for (int row = 0; row < model_->rowCount(); ++row)
            right = std::max(right, visualRect(model_->index(row)).right() + 1 + horizontalOffset());
        // A row wider than the viewport brings up the horizontal scroll bar, which would hide part
        // of the last row unless its height is added.
        if (viewport()->width() < right)
            height += horizontalScrollBar()->sizeHint().height();
    }
    return height;
}

// An existing selection is kept. The first row becomes both current and selected, so keyboard
// commands have a target at once.
void AttachmentPane::SelectFirstIfNone()
{
    if (model_->rowCount() == 0 || selectionModel()->hasSelection())
        return;
    const QModelIndex first = model_->index(0);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

// The selection model reports rows in the order of its ranges, so they are sorted to return the
// paths in list order.
QStringList AttachmentPane::GetSelectedPaths() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QStringList paths;
    for (const int row : rows) {
        // Translates the row into its place in paths_; the two differ once an overlong path has
        // been left without a row.
        const int pathIndex = model_->Rows()[row].pathIndex;
        if (paths.size() < kMaxAttachmentPaths && pathIndex < paths_.size())
            paths << paths_[pathIndex];
    }
    return paths;
}

// Empty for no selection and also for two or more files; SaveAs and OpenWithProgram do nothing
// with an empty path.
QString AttachmentPane::GetSingleSelectedPath() const
{
    const QStringList paths = GetSelectedPaths();
    return paths.size() == 1 ? paths.front() : QString();
}

// Limits how many files one command opens; the beep tells the user that the rest was left out.
QStringList AttachmentPane::FirstFiles(const QStringList& paths) const
{
    if (paths.size() <= kMaxFilesPerCommand)
        return paths;
    platform::RefusalBeep();
    return paths.mid(0, kMaxFilesPerCommand);
}

// A program is offered for saving and not started; everything else goes through the opening that
// treats HTML first.
void AttachmentPane::OpenFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (IsExecutableAttachment(path))
            SaveAs(path);
        else
            OpenHtmlWithNeutralizing(path);
    }
}

void AttachmentPane::OpenFilesInEditor(const QStringList& paths)
{
    // Without a program for texts nothing opens: the desktop's own handler of the file's kind
    // would show an HTML page in a browser, past the disarming that opening does.
    const QString program = FindExecutableForExtension(TextFileNormalExt);
    if (program.isEmpty())
        return;
    for (const QString& path : paths) {
        if (IsExecutableAttachment(path)) {
            SaveAs(path);
            continue;
        }
        // Answering No skips just this file; the loop goes on with the next one.
        if (WarningSecurity2 && HasActiveHtmlElements(path)
            && MessageBoxByStringId(ActiveContentViewerQuestionStringId, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
                   != IDYES)
            continue;
        // The absolute path stays right whatever working folder the started program has.
        platform::OpenFileWithProgram(program, QFileInfo(path).absoluteFilePath());
    }
}

// The flag decides between a plain-file document and a message in a new composition window. Both
// are the main frame's work, so without neighbours nothing happens.
void AttachmentPane::OpenFilesInComposer(const QStringList& paths, bool asDocument)
{
    if (!neighbours_)
        return;
    for (const QString& path : FirstFiles(paths)) {
        if (asDocument)
            neighbours_->OpenComposerDocument(path);
        else
            neighbours_->OpenComposerForMailto(path);
    }
}

// The checks run in a fixed order: the general question, the choice of a program, the question
// about active content, and the test for a program file. Each can end the command before anything
// is started.
void AttachmentPane::OpenWithProgram(const QString& path)
{
    if (path.isEmpty())
        return;
    if (AsksSecurityQuestion() && !askSecurityQuestion())
        return;
    QStringList programs = neighbours_ ? neighbours_->OpenWithPrograms() : QStringList();
    const QString program = ChooseProgram(programs, LastChosenProgram);
    // Stored before the answer is looked at, so programs added or removed in the dialog are kept
    // even when it is cancelled.
    if (neighbours_)
        neighbours_->SetOpenWithPrograms(programs);
    if (program.isEmpty())
        return;
    // Shared by all panes, so the next dialog preselects this program wherever it is opened.
    LastChosenProgram = program;
    if (WarningSecurity2 && HasActiveHtmlElements(path)
        && MessageBoxByStringId(ActiveContentViewerQuestionStringId, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               != IDYES)
        return;
    // A program among the attachments is never handed to another program, which might run it.
    if (IsExecutableAttachment(path)) {
        SaveAs(path);
        return;
    }
    // Started directly with the path as its one argument: no shell ever reads the name.
    platform::OpenFileWithProgram(program, QFileInfo(path).absoluteFilePath());
}

void AttachmentPane::SaveAs(const QString& path)
{
    if (path.isEmpty())
        return;
    QString proposed = path;
    // The folder of the last save is proposed with the attachment's own name. If it is no longer a
    // folder, it is forgotten and the file's present path is proposed instead.
    if (!AttachmentSaveFPath.isEmpty()) {
        if (QFileInfo(AttachmentSaveFPath).isDir())
            proposed = QDir(AttachmentSaveFPath).filePath(fileNameOf(path));
        else
            AttachmentSaveFPath.clear();
    }
    const QString target = ChooseSaveTarget(proposed);
    if (target.isEmpty())
        return;
    // Remembered before copying, so the next dialog starts in this folder even if the copy fails.
    AttachmentSaveFPath = folderOf(target) + u'/';
    // The target comes first and the source second.
    if (!CopyFileThroughMemory(target, path))
        MessageBoxByStringId(AttachmentSaveFailedStringId, MB_OK | MB_ICONWARNING);
}

QString AttachmentPane::ChooseSaveTarget(const QString& proposed)
{
    return QFileDialog::getSaveFileName(this, QString(), proposed, u"すべてのファイル (*)"_s, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QStringList AttachmentPane::ChooseFilesToAdd()
{
    return QFileDialog::getOpenFileNames(this, u"添付ファイルの追加"_s, QString(), u"すべてのファイル (*)"_s);
}

// The list goes in and out: it returns with the user's changes whatever the answer, while the
// result is empty unless the dialog was accepted.
QString AttachmentPane::ChooseProgram(QStringList& programs, const QString& lastChosen)
{
    CAppPathDialog dialog(programs, lastChosen, this);
    const int answer = platform::RunModalDialog(u"CAppPathDialog"_s, [&dialog] { return dialog.exec(); });
    programs = dialog.Programs();
    return answer == QDialog::Accepted ? dialog.ChosenProgram() : QString();
}

QMimeData* AttachmentPane::MakeDragData() const
{
    return model_->mimeData(selectionModel()->selectedIndexes());
}

// The drag object takes over the data, so the caller must not delete it. The call returns only
// when the drag has ended, with the action the drop target took; copying is the default.
Qt::DropAction AttachmentPane::RunDrag(QMimeData* data, Qt::DropActions actions)
{
    auto* drag = new QDrag(const_cast<AttachmentPane*>(this));
    drag->setMimeData(data);
    return drag->exec(actions, Qt::CopyAction);
}

void AttachmentPane::startDrag(Qt::DropActions)
{
    if (DisableDDForAttach) {
        MessageBoxByStringId(AttachmentDragDisabledStringId, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Taken before the drag starts, because AfterDrop needs the files that were dragged and the
    // selection may have changed by then.
    const QStringList paths = GetSelectedPaths();
    QMimeData* data = MakeDragData();
    if (!data)
        return;
    const bool moveAllowed = AllowsDropMove();
    const Qt::DropAction action = RunDrag(data, moveAllowed ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction);
    if (moveAllowed)
        AfterDrop(paths, action);
}

void AttachmentPane::AfterDrop(const QStringList&, Qt::DropAction) {}

// Opening works on several files; open with, save as and the file manager need exactly one. An
// unknown id is disabled, which makes RunCommand return false for it.
bool AttachmentPane::IsCommandEnabled(int id) const
{
    const int selected = int(selectionModel()->selectedIndexes().size());
    switch (id) {
    case AttachmentOpenCommand:
    case AttachmentOpenInEditorCommand:
    case AttachmentOpenAsMessageCommand:
    case AttachmentOpenAsDocumentCommand:
        return selected > 0;
    case AttachmentOpenWithCommand:
    case AttachmentSaveAsCommand:
    case AttachmentExploreCommand:
        return selected == 1;
    case AttachmentSelectAllCommand:
    case kContextMenuCommand:
        return true;
    default:
        return false;
    }
}

// True means that the command was handled here, even when the user answered No; false means that
// it is unknown or disabled at the moment.
bool AttachmentPane::RunCommand(int id)
{
    if (!IsCommandEnabled(id))
        return false;
    switch (id) {
    case AttachmentOpenCommand: {
        // Read before the question is asked: the message box runs its own event loop, and a refill
        // meanwhile must not change which files the answer applies to.
        const QStringList paths = GetSelectedPaths();
        if (!askSecurityQuestion())
            return true;
        OpenFiles(FirstFiles(paths));
        return true;
    }
    case AttachmentOpenInEditorCommand: {
        const QStringList paths = GetSelectedPaths();
        if (!askSecurityQuestion())
            return true;
        OpenFilesInEditor(FirstFiles(paths));
        return true;
    }
    case AttachmentOpenAsMessageCommand:
        OpenFilesInComposer(GetSelectedPaths(), false);
        return true;
    case AttachmentOpenAsDocumentCommand:
        OpenFilesInComposer(GetSelectedPaths(), true);
        return true;
    case AttachmentOpenWithCommand:
        OpenWithProgram(GetSingleSelectedPath());
        return true;
    case AttachmentSaveAsCommand: {
        const QString path = GetSingleSelectedPath();
        if (AsksSecurityQuestion() && !askSecurityQuestion())
            return true;
        SaveAs(path);
        return true;
    }
    case AttachmentExploreCommand: {
        const QString path = GetSingleSelectedPath();
        if (!askSecurityQuestion())
            return true;
        OpenFolderInExplorer(path);
        return true;
    }
    case AttachmentSelectAllCommand:
        selectAll();
        return true;
    case kContextMenuCommand:
        ShowContextMenu(FocusedRowCentre());
        return true;
    default:
        return false;
    }
}

// The place for a menu opened by keyboard. If the current row is scrolled out of view, the pane's
// top left corner is used, so the menu still appears at the pane.
QPoint AttachmentPane::FocusedRowCentre() const
{
    const QPoint centre = visualRect(currentIndex()).center();
    return viewport()->rect().contains(centre) ? centre : QPoint(0, 0);
}

// An id of 0 makes a separator. Each entry is enabled by asking IsCommandEnabled while the menu is
// built, so a derived pane's rules apply to its own entries as well.
void AttachmentPane::RunMenu(const QPoint& clientPoint, const QList<QPair<int, QString>>& items, int kind, int account)
{
    QMenu menu(this);
    for (const auto& [id, text] : items) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(text);
        action->setData(id);
        action->setEnabled(IsCommandEnabled(id));
    }
    // Offered after the pane's own entries are in and before the menu is shown, so plug-ins see
    // the complete menu.
    if (neighbours_)
        neighbours_->OfferMenuToPlugins(&menu, kind, account);
    const QAction* chosen = ExecMenu(menu, viewport()->mapToGlobal(clientPoint));
    // An entry without data, such as one added by a plug-in that sets none, is not taken for a
    // pane command.
    if (chosen && chosen->data().isValid())
        RunCommand(chosen->data().toInt());
}

QAction* AttachmentPane::ExecMenu(QMenu& menu, const QPoint& screenPoint)
{
    return menu.exec(screenPoint);
}

bool AttachmentPane::event(QEvent* event)
{
    // The base class would use Tab and Shift+Tab to move the focus before keyPressEvent saw them,
    // so they are passed on here and HandleKey can choose the target.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QListView::event(event);
}

void AttachmentPane::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu) {
        RunCommand(kContextMenuCommand);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        RunCommand(AttachmentOpenCommand);
        return;
    }
    // The derived pane is asked before the list, so its focus keys win; a key it declines keeps
    // the list's usual meaning, such as moving the current row.
    if (HandleKey(event))
        return;
    QListView::keyPressEvent(event);
}

// With a mouse the menu opens at the pointer; the keyboard gives no useful position, so the
// current row is used.
void AttachmentPane::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->reason() == QContextMenuEvent::Mouse ? viewport()->mapFromGlobal(event->globalPos())
                                                                : FocusedRowCentre());
}

void AttachmentPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on the empty area opens nothing, even though files may still be selected.
    if (indexAt(event->position().toPoint()).isValid())
        RunCommand(AttachmentOpenCommand);
}

void AttachmentPane::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    if (neighbours_)
        neighbours_->PaneActivated();
}

// ---- The mail window's pane ----

CAttachmentView::CAttachmentView(AttachmentPaneNeighbours* neighbours, QWidget* parent)
    : AttachmentPane(neighbours, parent)
{
    MailAttachmentPane = this;
}

CAttachmentView::~CAttachmentView()
{
    // Clears only its own registration: if a newer pane has taken the place, destroying the older
    // one must not unregister it.
    if (MailAttachmentPane == this)
        MailAttachmentPane = nullptr;
}

CAttachmentView* CAttachmentView::TheAttachmentView()
{
    return MailAttachmentPane;
}

// Fills the pane and asks the frame for a fitting height, unless keepSize is set or none of the
// files exists.
void CAttachmentView::FillFromPaths(const QStringList& paths, bool keepSize)
{
    if (!FillRows(paths))
        return;
    if (keepSize || !neighbours_)
        return;
    // Room for a horizontal scroll bar is measured in every case but one: RiverTypeLayout on with
    // EnNewRiver off.
    neighbours_->SetAttachmentPaneHeight(MeasureHeight(!(RiverTypeLayout && !EnNewRiver)));
}

bool CAttachmentView::FindAttachmentPath(const QString& path) const
{
    if (path.isEmpty())
        return false;
    return paths_.contains(path, Qt::CaseInsensitive);
}

bool CAttachmentView::IsCommandEnabled(int id) const
{
    const bool imap = neighbours_ && neighbours_->IsImapAccount();
    const bool selected = selectionModel()->hasSelection();
    switch (id) {
    case AttachmentDeleteCommand:
        return !imap && selected;
    case AttachmentUnlinkCommand:
        // Also enabled without a selected file when one message is selected, because
        // UnlinkSelected then takes all of that message's attachments.
        return !imap && (selected || (neighbours_ && neighbours_->IsOneMessageSelected()));
    case AttachmentRereadCommand:
        return selected;
    default:
        return AttachmentPane::IsCommandEnabled(id);
    }
}

bool CAttachmentView::RunCommand(int id)
{
    switch (id) {
    // Deleting and unlinking skip the enabled test: their methods check for themselves, so that an
    // IMAP account answers with a beep and not with silence.
    case AttachmentDeleteCommand:
        DeleteSelected();
        return true;
    case AttachmentUnlinkCommand:
        UnlinkSelected();
        return true;
    case AttachmentRereadCommand:
        if (IsCommandEnabled(id))
            RereadSelected();
        return true;
    case AttachmentOpenCommand: {
        if (!IsCommandEnabled(id))
            return false;
        const QStringList paths = GetSelectedPaths();
        if (!askSecurityQuestion())
            return true;
        QStringList rest;
        for (const QString& path : FirstFiles(paths)) {
            bool stop = false;
            // The configured extension may be written with or without its dot: "eml" and ".eml"
            // both match "Note.EML".
            const bool eml = RereadEmlOnOpen && !EmlExt.isEmpty()
                             && (u'.' + QFileInfo(path).suffix())
                                        .compare(EmlExt.startsWith(u'.') ? EmlExt : u'.' + EmlExt, Qt::CaseInsensitive)
                                    == 0;
            // A file that was stored as a received message is done; one that could not be stored
            // is opened like the others. The stop flag is not looked at here, so one refused file
            // does not end the loop.
            if (!(eml && RereadFile(path, &stop)))
                rest << path;
        }
        OpenFiles(rest);
        return true;
    }
    default:
        return AttachmentPane::RunCommand(id);
    }
}

// Asks once for the whole selection, naming the file when there is just one. References in the
// message are removed only if EnUnlinkAttachOnDeleting is set, after the files. When the pane ends
// up empty, the focus goes to the message list.
void CAttachmentView::DeleteSelected()
{
    if (neighbours_ && neighbours_->IsImapAccount()) {
        platform::RefusalBeep();
        return;
    }
    const QStringList selected = GetSelectedPaths();
    if (selected.isEmpty())
        return;
    const unsigned box = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    const int answer = selected.size() == 1
                           ? MessageBoxByStringId(DeleteAttachmentQuestionStringId, box, fileNameOf(selected.front()))
                           : MessageBoxByStringId(DeleteAttachmentsQuestionStringId, box);
    if (answer != IDYES)
        return;
    DeleteFilesAndRefill(selected);
    if (EnUnlinkAttachOnDeleting && neighbours_)
        neighbours_->RemoveAttachmentRefs(selected);
    if (neighbours_) {
        neighbours_->SendPluginEvent(AttachmentsDeletedPluginEvent, neighbours_->CurrentAccount());
        if (!HasItems())
            neighbours_->MoveFocus(AttachmentPaneNeighbours::FocusTarget::MessageList);
    }
}

// Deletes one file without asking; a finished drag that moved the file ends here.
void CAttachmentView::DeleteAttachment(const QString& path)
{
    if (path.isEmpty() || (neighbours_ && neighbours_->IsImapAccount()))
        return;
    DeleteFilesAndRefill({path});
}

// Afterwards the former list is filled in again, and the existence test in FillRows drops the
// deleted files while refused or failed ones stay visible. If nothing is left, the folder of the
// first file really deleted is tried for removal.
void CAttachmentView::DeleteFilesAndRefill(const QStringList& files)
{
    QString firstDeleted;
    for (const QString& path : files) {
        // Only files inside the attachment folder are ever deleted: the paths come from messages.
        if (!IsAllowedAttachmentPath(path)) {
            platform::RefusalBeep();
            continue;
        }
        if (DeleteFileQuietly(path) && firstDeleted.isEmpty())
            firstDeleted = path;
        DeleteSignatureOriginal(path);
    }
    // A copy, because FillRows clears paths_ before it reads its argument; passing paths_ directly
    // would always empty the pane.
    const QStringList former = paths_;
    FillRows(former);
    if (!HasItems() && !firstDeleted.isEmpty()) {
        // rmdir removes only an empty folder; the attachment folder itself is never removed.
        const QString folder = folderOf(firstDeleted);
        if (IsAllowedAttachmentPath(folder))
            QDir().rmdir(folder);
    }
}

bool CAttachmentView::AllowsDropMove() const
{
    return EnableDropMoveAttachment != 0;
}

// The files are deleted only when the drop target reports a move; after a copy or a cancelled drag
// they stay.
void CAttachmentView::AfterDrop(const QStringList& paths, Qt::DropAction action)
{
    if (action != Qt::MoveAction)
        return;
    for (const QString& path : paths)
        DeleteAttachment(path);
}

// Removes references and leaves the files on disk. With nothing selected in the pane, the selected
// message's attachments are taken.
void CAttachmentView::UnlinkSelected()
{
    if (neighbours_ && neighbours_->IsImapAccount()) {
        platform::RefusalBeep();
        return;
    }
    QStringList paths = GetSelectedPaths();
    if (paths.isEmpty() && neighbours_)
        paths = neighbours_->SelectedMessageAttachmentPaths();
    if (paths.isEmpty())
        return;
    const unsigned box = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    const int answer = paths.size() == 1
                           ? MessageBoxByStringId(UnlinkAttachmentQuestionStringId, box, fileNameOf(paths.front()))
                           : MessageBoxByStringId(UnlinkAttachmentsQuestionStringId, box);
    if (answer != IDYES || !neighbours_)
        return;
    neighbours_->RemoveAttachmentRefs(paths);
    // This method changes no rows itself; HasItems reports whatever the call before it has left in
    // the pane.
    if (!HasItems())
        neighbours_->MoveFocus(AttachmentPaneNeighbours::FocusTarget::MessageList);
}

// True only when the message was stored. An unreadable or too large file sets *stop, while one
// without a From line just beeps. The flag is not reset here, so callers must start it as false.
bool CAttachmentView::RereadFile(const QString& path, bool* stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || (MaxReceiveMailLen > 0 && file.size() > MaxReceiveMailLen)) {
        *stop = true;
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QByteArray header = headerPart(bytes);
    if (header.trimmed().isEmpty() || !hasFromLine(header)) {
        platform::RefusalBeep();
        return false;
    }
    return neighbours_ && neighbours_->StoreReceivedMessage(bytes);
}

void CAttachmentView::RereadSelected()
{
    for (const QString& path : GetSelectedPaths()) {
        bool stop = false;
        RereadFile(path, &stop);
        // An unreadable or too large file ends the run; a file that is no message is passed over
        // and the next one is tried.
        if (stop)
            return;
    }
}

bool CAttachmentView::HandleKey(QKeyEvent* event)
{
    using Target = AttachmentPaneNeighbours::FocusTarget;
    // Keys on the numeric keypad carry a modifier of their own; without removing it, Delete there
    // would not count as unmodified.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    auto move = [this](Target target) {
        if (neighbours_)
            neighbours_->MoveFocus(target);
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Delete:
        if (modifiers == Qt::ShiftModifier)
            RunCommand(AttachmentUnlinkCommand);
        else if (modifiers == Qt::NoModifier)
            RunCommand(AttachmentDeleteCommand);
        // Consumed with other modifiers too, so that the list never sees the key.
        return true;
    case Qt::Key_Tab:
        return move(Target::FolderTree);
    case Qt::Key_Backtab:
        return move(Target::ReadingView);
    case Qt::Key_Escape:
        return move(Target::ReadingView);
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        if (!MoveByRShift || !(modifiers & Qt::ControlModifier))
            return false;
        const bool backwards = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
        // A nonzero RShiftRoundOrder reverses the direction: Ctrl+Left leads to the folder tree
        // while it is 0 and to the reading view otherwise.
        return move(backwards != (RShiftRoundOrder != 0) ? Target::FolderTree : Target::ReadingView);
    }
    default:
        return false;
    }
}

// Unlinking has no entry here; in this pane Shift+Delete runs it. Without neighbours the account
// is given as -1.
void CAttachmentView::ShowContextMenu(const QPoint& clientPoint)
{
    RunMenu(clientPoint,
            {{AttachmentOpenCommand, u"開く(&O)"_s},
             {AttachmentOpenInEditorCommand, u"エディタで開く(&E)"_s},
             {AttachmentOpenAsMessageCommand, u"Korviで開く(&K)"_s},
             {AttachmentOpenAsDocumentCommand, u"Korviビューで開く(&V)"_s},
             {AttachmentOpenWithCommand, u"アプリケーションで開く(&A)..."_s},
             {AttachmentRereadCommand, u"再読込み(&R)"_s},
             {0, {}},
             {AttachmentSaveAsCommand, u"名前を付けて保存(&S)..."_s},
             {AttachmentDeleteCommand, u"削除(&D)"_s},
             {0, {}},
             {AttachmentExploreCommand, u"エクスプローラー(&X)"_s}},
            MailAttachmentMenuKind, neighbours_ ? neighbours_->CurrentAccount() : -1);
}

// ---- The composition pane ----

CTesmoAttach::CTesmoAttach(ViewDocument* document, AttachmentPaneNeighbours* neighbours, QWidget* parent)
    : AttachmentPane(neighbours, parent), document_(document)
{}

// Shows or hides the pane according to the list and then tells the plug-ins in both cases. If
// paths are given but none of the files exists, the pane is shown with its height unchanged.
void CTesmoAttach::FillFromPaths(const QStringList& paths)
{
    const int account = document_ ? document_->AccountIndex() : -1;
    ClearItems();
    if (paths.isEmpty()) {
        if (neighbours_) {
            neighbours_->ShowAttachmentPane(false);
            neighbours_->SendPluginEvent(AttachmentsFilledPluginEvent, account);
        }
        return;
    }
    // Shown before measuring, because the row positions that MeasureHeight reads depend on the
    // pane's width.
    if (neighbours_)
        neighbours_->ShowAttachmentPane(true);
    if (FillRows(paths) && neighbours_)
        neighbours_->SetAttachmentPaneHeight(MeasureHeight(true));
    if (neighbours_)
        neighbours_->SendPluginEvent(AttachmentsFilledPluginEvent, account);
}

void CTesmoAttach::OnUpdate(int hint)
{
    constexpr int AttachmentListChangedHint = 34;
    // Only this hint reloads the paths from the document; any other one just repaints.
    if (hint == AttachmentListChangedHint && document_)
        FillFromPaths(document_->AttachmentPaths());
    viewport()->update();
}

// The one way by which this pane changes its document's attachments. The document is updated
// first, so it already holds the new list when FillFromPaths sends its plug-in event. Callers pass
// a changed copy, since filling clears paths_.
void CTesmoAttach::SetPathsAndRefill(const QStringList& paths)
{
    if (document_)
        document_->SetAttachmentPaths(paths);
    FillFromPaths(paths);
    if (neighbours_)
        neighbours_->UpdateButtonLabels();
    if (document_)
        document_->SetModifiedFlag(true);
}

void CTesmoAttach::AddFiles(const QStringList& chosen)
{
    QStringList paths = paths_;
    bool someLeftOut = false;
    for (QString path : chosen) {
        // Brings doubled separators to one spelling, so that "/a//b.txt" is recognised as the
        // "/a/b.txt" already listed.
        path.replace(u"//"_s, u"/"_s);
        // Compared with the growing list, so a file chosen twice in one go is also added only
        // once.
        if (path.isEmpty() || paths.contains(path, Qt::CaseInsensitive))
            continue;
        if (paths.size() >= kMaxAttachmentPaths) {
            // Only noted here, so that one beep at the end covers all files left out.
            someLeftOut = true;
            continue;
        }
        ConfirmAttachmentOpen(path);
        paths << path;
    }
    if (someLeftOut)
        platform::RefusalBeep();
    SetPathsAndRefill(paths);
}

// Takes the file off the list and leaves it on disk. When the last one goes, the focus moves to
// the document, as the pane has nothing left to act on.
void CTesmoAttach::RemovePath(const QString& path)
{
    if (path.isEmpty() || !paths_.contains(path, Qt::CaseInsensitive))
        return;
    QStringList rest = paths_;
    rest.removeIf([&path](const QString& p) { return p.compare(path, Qt::CaseInsensitive) == 0; });
    SetPathsAndRefill(rest);
    if (!HasItems() && neighbours_)
        neighbours_->MoveFocus(AttachmentPaneNeighbours::FocusTarget::DocumentView);
}

void CTesmoAttach::RemoveSelected()
{
    const QStringList selected = GetSelectedPaths();
    if (selected.isEmpty())
        return;
    QStringList rest = paths_;
    // Paths are matched without regard to case, as when they were added.
    rest.removeIf([&selected](const QString& p) { return selected.contains(p, Qt::CaseInsensitive); });
    SetPathsAndRefill(rest);
    if (!HasItems() && neighbours_)
        neighbours_->MoveFocus(AttachmentPaneNeighbours::FocusTarget::DocumentView);
}

bool CTesmoAttach::IsCommandEnabled(int id) const
{
    switch (id) {
    case AttachmentAddCommand:
        return paths_.size() < kMaxAttachmentPaths;
    case AttachmentRemoveCommand:
        return selectionModel()->hasSelection();
    case AttachmentPreviewTextCommand:
        return neighbours_ && neighbours_->CanPreviewText();
    // These act on stored messages and their files, so they are refused here; the menu for a
    // plain-file document still lists deleting and re-reading, which therefore appear greyed.
    case AttachmentDeleteCommand:
    case AttachmentRereadCommand:
    case AttachmentUnlinkCommand:
        return false;
    default:
        return AttachmentPane::IsCommandEnabled(id);
    }
}

bool CTesmoAttach::RunCommand(int id)
{
    switch (id) {
    case AttachmentAddCommand:
        // Tested before the file dialog opens, so that the user does not choose files that could
        // not be added.
        if (paths_.size() >= kMaxAttachmentPaths) {
            platform::RefusalBeep();
            return true;
        }
        AddFiles(ChooseFilesToAdd());
        return true;
    case AttachmentRemoveCommand:
        RemoveSelected();
        return true;
    case AttachmentPreviewTextCommand:
        // The enabled test also proves that neighbours_ is set, so the call needs no test of its
        // own.
        if (IsCommandEnabled(id))
            neighbours_->PreviewText();
        return true;
    default:
        return AttachmentPane::RunCommand(id);
    }
}

// Delete and Insert are consumed whatever the modifiers, but act only without them. Arrow keys are
// declined and keep moving through the list.
bool CTesmoAttach::HandleKey(QKeyEvent* event)
{
    using Target = AttachmentPaneNeighbours::FocusTarget;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    auto move = [this](Target target) {
        if (neighbours_)
            neighbours_->MoveFocus(target);
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Delete:
        if (modifiers == Qt::NoModifier)
            RunCommand(AttachmentRemoveCommand);
        return true;
    case Qt::Key_Insert:
        if (modifiers == Qt::NoModifier)
            RunCommand(AttachmentAddCommand);
        return true;
    case Qt::Key_Tab:
        return move(Target::FixedTextTree);
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return move(Target::DocumentView);
    default:
        return false;
    }
}

void CTesmoAttach::ShowContextMenu(const QPoint& clientPoint)
{
    const int account = document_ ? document_->AccountIndex() : -1;
    // A plain-file document gets the mail pane's entries and menu kind, so plug-ins are offered
    // the same menu as there.
    if (document_ && document_->IsPlainFileDocument()) {
        RunMenu(clientPoint,
                {{AttachmentOpenCommand, u"開く(&O)"_s},
                 {AttachmentOpenInEditorCommand, u"エディタで開く(&E)"_s},
                 {AttachmentOpenAsMessageCommand, u"Korviで開く(&K)"_s},
                 {AttachmentOpenAsDocumentCommand, u"Korviビューで開く(&V)"_s},
                 {AttachmentOpenWithCommand, u"アプリケーションで開く(&A)..."_s},
                 {AttachmentRereadCommand, u"再読込み(&R)"_s},
                 {0, {}},
                 {AttachmentSaveAsCommand, u"名前を付けて保存(&S)..."_s},
                 {AttachmentDeleteCommand, u"削除(&D)"_s},
                 {0, {}},
                 {AttachmentExploreCommand, u"エクスプローラー(&X)"_s}},
                MailAttachmentMenuKind, account);
        return;
    }
    RunMenu(clientPoint,
            {{AttachmentOpenCommand, u"開く(&O)"_s},
             {AttachmentOpenInEditorCommand, u"エディタで開く(&E)"_s},
             {AttachmentOpenAsMessageCommand, u"Korviで開く(&K)"_s},
             {AttachmentOpenAsDocumentCommand, u"Korviビューで開く(&V)"_s},
             {0, {}},
             {AttachmentAddCommand, u"追加(&A)..."_s},
             {AttachmentRemoveCommand, u"添付指定の解除(&R)"_s},
             {0, {}},
             {AttachmentExploreCommand, u"エクスプローラー(&X)"_s}},
            TesmoAttachmentMenuKind, account);
}
