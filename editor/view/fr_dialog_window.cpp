/*
 * Builds the find or the replace dialog from one constructor and turns its buttons into Notice
 * signals. The controls start from the search engine object and the global settings; from then on
 * the dialog holds the state, and StoreOptions writes most of it back when called. Controls that
 * belong to one kind stay null in the other, so the methods shared by both kinds test those
 * pointers before use. The first show places the window, and closing it stores the position before
 * the ending notice goes out.
 */
#include "editor/view/fr_dialog_window.h"

#include "editor/view/editor_find.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/help.h"
#include "rules/search/find_replace_maneger_a.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The control id becomes the object name, as decimal text, so that a control can be looked up by
// its id.
QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    box->setChecked(checked);
    return box;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Push buttons in a QDialog are auto-default unless told otherwise, and the one with the focus
    // would then take the Enter key. Turned off here, Enter stays with the button that the
    // constructor makes the default.
    button->setAutoDefault(false);
    return button;
}

QComboBox* MakeCombo(QWidget* parent, int id, const QStringList& history)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->setEditable(true);
    // Enter in the edit must not add the typed text to the list; the entries come from the
    // engine's history alone.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(24);
    box->addItems(history);
    // Preselects the first history entry; -1 leaves the edit empty when there is no history.
    box->setCurrentIndex(history.isEmpty() ? -1 : 0);
    return box;
}

// The common dialog's hidden edit controls, kept for the ids only.
void AddHiddenEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->hide();
}

}  // namespace

CFRDialog::CFRDialog(bool replaceKind, bool inMailWindow, QWidget* parent)
    : QDialog(parent), m_replaceKind(replaceKind), m_inMailWindow(inMailWindow)
{
    setObjectName(QString::number(replaceKind ? ReplaceTemplateId : FindTemplateId));
    setWindowTitle(replaceKind ? u"文字列の置換"_s : u"文字列の検索"_s);
    setModal(false);
    const CFindReplaceManegerA& engine = TheFindReplaceManegerA();

    auto* grid = new QGridLayout;
    m_find = MakeCombo(this, FindComboId, engine.searchHistory);
    auto* findLabel = new QLabel(replaceKind ? u"置換前の文字列(&N):"_s : u"検索する文字列(&N):"_s, this);
    findLabel->setBuddy(m_find);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    if (replaceKind) {
        // Created for the replace kind only. In a find dialog m_replace stays null, which
        // ReplaceText and RefillHistories allow for.
        m_replace = MakeCombo(this, ReplaceComboId, engine.replaceHistory);
        auto* replaceLabel = new QLabel(u"置換後の文字列(&P):"_s, this);
        replaceLabel->setBuddy(m_replace);
        grid->addWidget(replaceLabel, 1, 0);
        grid->addWidget(m_replace, 1, 1);
    }

    m_matchCase = MakeCheck(this, MatchCaseId, u"大文字と小文字を区別(&C)"_s, engine.matchCase != 0);
    m_wholeWord = MakeCheck(this, WholeWordId, u"単語単位で検索(&W)"_s, WholeWord != 0);
    m_escape = MakeCheck(this, EscapeSequenceId, u"エスケープシーケンスを使用(&E)"_s, EnableEscapeSequence != 0);
    m_regex = MakeCheck(this, RegularExpressionId, replaceKind ? u"正規表現を使用(&G)"_s : u"正規表現を使用(&R)"_s,
                        engine.regularExpression != 0);
    m_widths = MakeCheck(this, WidthsDistinctId, u"半角と全角を区別(&D)"_s, engine.widthsDistinct != 0);
    m_keywords = MakeCheck(this, KeywordExpressionId, u"and or 条件を使用(&M)"_s, MultiText != 0);
    m_wrap = MakeCheck(this, WrapAroundId, u"ラウンドして検索(&O)"_s, FindRound != 0);
    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : {m_matchCase, m_wholeWord, m_escape})
        checks->addWidget(box);
    // These two boxes exist in the find kind only. In a replace dialog their pointers stay null,
    // and StoreOptions then leaves the two settings as they are.
    if (!replaceKind) {
        m_inFolder = MakeCheck(this, FindInFolderId, u"現在のフォルダから検索(&L)"_s, FindInFolder != 0);
        // The leading :: is needed: inside the class the plain name means the member function
        // CloseAfterFind.
        m_closeAfter = MakeCheck(this, CloseAfterFindId, u"検索後、閉じる(&S)"_s, ::CloseAfterFind != 0);
        checks->addWidget(m_inFolder);
        checks->addWidget(m_closeAfter);
    }
    for (QCheckBox* box : {m_regex, m_widths, m_keywords, m_wrap})
        checks->addWidget(box);

    auto* body = new QVBoxLayout;
    body->addLayout(grid);
    auto* lower = new QHBoxLayout;
    lower->addLayout(checks);
    if (!replaceKind) {
        auto* group = new QGroupBox(u"検索する方向"_s, this);
        group->setObjectName(QString::number(DirectionGroupId));
        // Both radio buttons have the group box as parent, which makes them exclude each other. A
        // direction other than kForward starts as up.
        m_up = new QRadioButton(u"上へ向って(&U)"_s, group);
        m_up->setObjectName(QString::number(UpId));
        m_down = new QRadioButton(u"下へ向って(&D)"_s, group);
        m_down->setObjectName(QString::number(DownId));
        (engine.direction == CFindReplaceManegerA::kForward ? m_down : m_up)->setChecked(true);
        auto* directions = new QVBoxLayout(group);
        directions->addWidget(m_up);
        directions->addWidget(m_down);
        lower->addWidget(group, 0, Qt::AlignTop);
    }
    body->addLayout(lower);

    auto* buttons = new QVBoxLayout;
    auto* findNext = MakeButton(this, FindNextId, replaceKind ? u"次を検索(&F)"_s : u"次を検索"_s);
    // Enter lands here and searches in the direction that is checked at that moment, while the
    // previous and next buttons set the direction first through Press.
    findNext->setDefault(true);
    buttons->addWidget(findNext);
    connect(findNext, &QPushButton::clicked, this, [this] { emit Notice(NoticeFindNext); });
    if (replaceKind) {
        auto* replace = MakeButton(this, ReplaceId, u"置換して次に(&R)"_s);
        auto* replaceAll = MakeButton(this, ReplaceAllId, u"すべてを置換(&A)"_s);
        buttons->addWidget(replace);
        buttons->addWidget(replaceAll);
        connect(replace, &QPushButton::clicked, this, [this] { emit Notice(NoticeReplaceOne); });
        connect(replaceAll, &QPushButton::clicked, this, [this] { emit Notice(NoticeReplaceAll); });
    } else {
        auto* previous = MakeButton(this, FindPreviousButtonId, u"前を検索(&P)"_s);
        auto* next = MakeButton(this, FindNextButtonId, u"次を検索(&F)"_s);
        buttons->addWidget(previous);
        buttons->addWidget(next);
        connect(previous, &QPushButton::clicked, this, [this] { Press(false); });
        connect(next, &QPushButton::clicked, this, [this] { Press(true); });
    }
    auto* cancel = MakeButton(this, CancelId, u"キャンセル"_s);
    auto* help = MakeButton(this, HelpId, u"ヘルプ(&H)"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    // Goes through close() so that closeEvent runs, which stores the position and sends the ending
    // notice.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowApplicationHelp(m_replaceKind ? ReplaceHelpTopic : FindHelpTopic); });
    AddHiddenEdit(this, 1152);
    if (replaceKind)
        AddHiddenEdit(this, 1153);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // These two boxes decide whether the keyword box can be used, so a change of either one
    // recomputes it.
    for (QCheckBox* box : {m_regex, m_widths})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // The boxes got their first state before the signals were connected, so the enabling has to be
    // worked out once by hand.
    UpdateEnabling();
    // The preselected history entry is marked whole, so typing replaces it at once.
    m_find->setFocus();
    if (m_find->lineEdit())
        m_find->lineEdit()->selectAll();
}

CFRDialog::~CFRDialog() = default;

void CFRDialog::UpdateEnabling()
{
    // The keyword search can be chosen with regular expressions off and widths told apart; any
    // other combination greys the box. Greying keeps its check mark, and StoreOptions still writes
    // that mark.
    m_keywords->setEnabled(!m_regex->isChecked() && m_widths->isChecked());
    // Only the mail window's message view goes on into the folder's next message.
    if (m_inFolder)
        m_inFolder->setEnabled(m_inMailWindow);
}

// For the find kind only, since it uses both radio buttons without a null test. The direction is
// set before the notice goes out, because a directly connected receiver runs inside the emit and
// may ask Down() there.
void CFRDialog::Press(bool down)
{
    m_down->setChecked(down);
    m_up->setChecked(!down);
    emit Notice(NoticeFindNext);
}

QString CFRDialog::FindText() const
{
    return m_find->currentText();
}

QString CFRDialog::ReplaceText() const
{
    // A find dialog has no replace box and answers with an empty string.
    return m_replace ? m_replace->currentText() : QString();
}

bool CFRDialog::MatchCase() const
{
    return m_matchCase->isChecked();
}

bool CFRDialog::Down() const
{
    // A replace dialog has no direction buttons and always answers forward.
    return m_down ? m_down->isChecked() : true;
}

bool CFRDialog::CloseAfterFind() const
{
    return m_closeAfter && m_closeAfter->isChecked();
}

// Writes each box as 1 or 0. Match case and direction are not written here; a caller gets them
// from MatchCase() and Down().
void CFRDialog::StoreOptions() const
{
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    engine.widthsDistinct = m_widths->isChecked() ? 1 : 0;
    engine.regularExpression = m_regex->isChecked() ? 1 : 0;
    EnableEscapeSequence = m_escape->isChecked() ? 1 : 0;
    WholeWord = m_wholeWord->isChecked() ? 1 : 0;
    FindRound = m_wrap->isChecked() ? 1 : 0;
    MultiText = m_keywords->isChecked() ? 1 : 0;
    if (m_inFolder)
        FindInFolder = m_inFolder->isChecked() ? 1 : 0;
    if (m_closeAfter)
        ::CloseAfterFind = m_closeAfter->isChecked() ? 1 : 0;
}

void CFRDialog::RefillHistories()
{
    const CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    const auto refill = [](QComboBox* box, const QStringList& history) {
        // The replace box is null in a find dialog.
        if (!box)
            return;
        // The text has to be saved first, because clear() also empties the edit of an editable
        // combo box. Setting it again works even if the text is not among the new entries.
        const QString text = box->currentText();
        box->clear();
        box->addItems(history);
        box->setCurrentText(text);
    };
    refill(m_find, engine.searchHistory);
    refill(m_replace, engine.replaceHistory);
}

// Works on plain rectangles without touching a window. With a main window 1000 wide at x = 0,
// right() is 999, and a dialog 300 wide opens at 999 - 2 - 300 + 1 = 698; it covers 698 to 997 and
// leaves two pixels free.
QPoint CFRDialog::PlacedPosition(QPoint stored, const QRect& mainWindow, QSize dialog, const QList<QRect>& screens)
{
    QPoint place = stored;
    // Both coordinates zero means that no position is stored.
    if (stored.x() == 0 && stored.y() == 0)
        place = QPoint(mainWindow.right() - CornerGap - dialog.width() + 1, mainWindow.top() + CornerGap);
    // A position stored on a display that is gone would open the dialog where no one sees it.
    const QRect wanted(place, dialog);
    // A place is good when the point 8 pixels right of and below the dialog's corner lies on one
    // of the screens; the rest of the dialog may reach past the edge.
    for (const QRect& screen : screens) {
        if (screen.intersects(wanted) && screen.contains(wanted.topLeft() + QPoint(8, 8)))
            return place;
    }
    // With no screen to measure against, the place is returned unchecked.
    if (screens.isEmpty())
        return place;
    // Otherwise the dialog is moved into the first screen. For x from 0 to 1919 and a width of 300
    // the largest x is 1620. The inner std::max covers a dialog larger than the screen: std::clamp
    // needs its upper bound not below the lower one, and the top left corner then wins.
    const QRect& first = screens.first();
    return QPoint(std::clamp(place.x(), first.left(), std::max(first.left(), first.right() - dialog.width() + 1)),
                  std::clamp(place.y(), first.top(), std::max(first.top(), first.bottom() - dialog.height() + 1)));
}

void CFRDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed on the first show only, so a dialog that is hidden and shown again stays where the
    // user moved it.
    if (m_placed)
        return;
    m_placed = true;
    const QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    // Without a parent, a rectangle of the dialog's own size at the origin stands in for the main
    // window.
    const QRect mainWindow = top ? top->frameGeometry() : QRect(QPoint(0, 0), size());
    // The settings are limited to 0 to 5000 before use, so -1 counts as 0.
    const QPoint stored(std::clamp(FindDialogLeftPos, 0, StoredPositionMaximum),
                        std::clamp(FindDialogTopPos, 0, StoredPositionMaximum));
    move(PlacedPosition(stored, mainWindow, frameGeometry().size(), screens));
}

void CFRDialog::closeEvent(QCloseEvent* event)
{
    // pos() includes the window frame, as move() expects when the place is used again. Negative
    // coordinates are stored as 0, and 0 for both is what PlacedPosition takes as nothing stored.
    FindDialogLeftPos = std::clamp(pos().x(), 0, StoredPositionMaximum);
    FindDialogTopPos = std::clamp(pos().y(), 0, StoredPositionMaximum);
    QDialog::closeEvent(event);
    // The ending notice goes out once in the life of the dialog object, even if it is closed
    // again; the position is stored at each close.
    if (!m_ended) {
        m_ended = true;
        emit Notice(NoticeEnding);
    }
}
