// The status bar's panes.

#include "shell/tesmo_status_bar.h"

#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/dialup.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {

// The room a pane's frame and margins take beside its text.
constexpr int kPaneMargin = 8;
// The progress bar ends here, and pane 0's text starts here while the bar is shown.
constexpr int kProgressRight = 100;

QLabel* NewPane(QWidget* parent, int id)
{
    auto* pane = new QLabel(parent);
    pane->setObjectName(QString::number(id));
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The counters are centred in the bar's own font, left-aligned in the user's font.
    pane->setAlignment(id == 0 || EnStatusBarLF ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    pane->setTextFormat(Qt::PlainText);
    // Opaque on the button face: a pane painted at once repaints only itself, not the bar under it.
    pane->setBackgroundRole(QPalette::Button);
    pane->setAutoFillBackground(true);
    return pane;
}

}  // namespace

QString StatusPaneTip(int paneId, bool compositionFrame, bool editFrames)
{
    switch (paneId) {
    case LinePaneId:
        return u"行番号"_s;
    case ColumnPaneId:
    case ThirdPositionPaneId:
        return u"桁番号"_s;
    case CaretCodePaneId:
        return u"カーソル位置の文字コード"_s;
    case FileCodePaneId:
        return u"文書の文字コード種別"_s;
    case LineEndPaneId:
        return u"文書の改行形式"_s;
    case OverwritePaneId:
        if (compositionFrame)
            return u"上書"_s;
        return editFrames ? u"カラーマークメッセージ数"_s : u"カラーマークメッセージ数, または「上書」"_s;
    case ReadOnlyPaneId:
        if (compositionFrame)
            return u"書禁"_s;
        return editFrames ? u"未読メッセージ数"_s : u"未読メッセージ数, または「書禁」"_s;
    case MacroPaneId:
        if (compositionFrame)
            return u"入力文字数"_s;
        return editFrames ? u"(現在位置/)総メッセージ数"_s : u"(現在位置/)総メッセージ数, または入力文字数"_s;
    case CountdownPaneId:
        return compositionFrame ? QString() : u"定期受信開始までの残り時間(時:分)"_s;
    default:
        return {};
    }
}

CTesmoStatusBar::CTesmoStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

bool CTesmoStatusBar::SetIndicators(std::span<const int> ids)
{
    for (int id : ids) {
        if (id != 0 && !StringTableHas(id))
            return false;
    }
    std::vector<QLabel*> panes;
    for (int id : ids) {
        const int old = CommandToIndex(id);
        QLabel* pane = old >= 0 ? panes_[size_t(old)] : NewPane(this, id);
        if (old >= 0)
            panes_[size_t(old)] = nullptr;
        panes.push_back(pane);
    }
    for (QLabel* dropped : panes_)
        delete dropped;
    // Removing and adding again puts the kept panes in the new order.
    for (QLabel* pane : panes)
        removeWidget(pane);
    for (size_t i = 0; i < panes.size(); ++i) {
        if (ids[i] == 0)
            addWidget(panes[i], 1);
        else
            addPermanentWidget(panes[i]);
        panes[i]->show();
    }
    ids_.assign(ids.begin(), ids.end());
    painted_.fill(QString());
    panes_ = std::move(panes);
    FitPaneWidths();
    return true;
}

int CTesmoStatusBar::CommandToIndex(int id) const
{
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == id)
            return int(i);
    }
    return -1;
}

int CTesmoStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < PaneCount() ? ids_[size_t(index)] : -1;
}

QString CTesmoStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < PaneCount() ? panes_[size_t(index)]->text() : QString();
}

void CTesmoStatusBar::SetPaneText(int index, const QString& text)
{
    if (index < 0 || index >= PaneCount())
        return;
    panes_[size_t(index)]->setText(text);
    // What the pane shows now is not what was last painted through SetPaneTextAndUpdate.
    if (index >= 1 && index <= int(painted_.size()))
        painted_[size_t(index - 1)] = text;
}

void CTesmoStatusBar::SetPaneTextAndUpdate(int index, const QString& text, bool transient)
{
    if (index < 0 || index >= PaneCount())
        return;
    if (index >= 1 && index <= int(painted_.size())) {
        QString& painted = painted_[size_t(index - 1)];
        if (painted == text)
            return;
        painted = text;
    }
    QLabel* pane = panes_[size_t(index)];
    // A transient text in the frame's status font, unless the bar has the user's own.
    const bool ownFont = transient && !EnStatusBarLF && transientFont_;
    if (ownFont)
        pane->setFont(*transientFont_);
    pane->setText(text);
    pane->repaint();
    if (ownFont)
        pane->setFont(QFont());
    if (transient) {
        // Stored empty: the next repaint of the pane clears what was painted now.
        pane->setText(QString());
        if (index >= 1 && index <= int(painted_.size()))
            painted_[size_t(index - 1)].clear();
    }
}

void CTesmoStatusBar::SetPaneTextGuarded(int index, const QString& text, bool transient)
{
    if (index == 0 && StatusTextHoldFlag.load() != 0)
        return;
    SetPaneTextAndUpdate(index, text, transient);
}

void CTesmoStatusBar::CreateTips(bool compositionFrame)
{
    setAttribute(Qt::WA_AlwaysShowToolTips);
    const bool ownFrame = compositionFrame && EnEditFrame;
    for (int i = 1; i < PaneCount(); ++i) {
        const QString tip = StatusPaneTip(ids_[size_t(i)], ownFrame, EnEditFrame != 0);
        panes_[size_t(i)]->setToolTip(tip);
        panes_[size_t(i)]->setAttribute(Qt::WA_AlwaysShowToolTips);
    }
}

int CTesmoStatusBar::PaneWidth(int index) const
{
    const int id = GetItemID(index);
    if (id <= 0)
        return 0;
    // A blank holds the room of one half-width sign: the countdown's six blanks must take "00:13"
    // also in a face whose blank is narrower than its digits.
    const QString widthText = StringTableText(id).replace(u' ', u'0');
    return QFontMetrics(font()).horizontalAdvance(widthText) + kPaneMargin;
}

void CTesmoStatusBar::changeEvent(QEvent* event)
{
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitPaneWidths();
}

void CTesmoStatusBar::FitPaneWidths()
{
    for (int i = 0; i < PaneCount(); ++i) {
        if (ids_[size_t(i)] != 0)
            panes_[size_t(i)]->setFixedWidth(PaneWidth(i));
    }
}

void CTesmoStatusBar::CreateProgress()
{
    const int pane = CommandToIndex(0);
    if (progress_ != nullptr || pane < 0)
        return;
    QLabel* label = panes_[size_t(pane)];
    // A pane not on the screen has not been laid out: its rectangle means nothing yet.
    const QRect rect = label->geometry();
    if (!label->isVisible() || rect.isEmpty())
        return;
    const int left = rect.left() + 2;
    if (left + 2 >= kProgressRight || rect.top() + 2 >= rect.bottom())
        return;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(kStatusProgressId));
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setGeometry(left, rect.top(), kProgressRight - left, rect.height());
    label->setIndent(kProgressRight - rect.left());
    progress_->show();
    progress_->repaint();
}

void CTesmoStatusBar::SetProgressRange(int low, int high)
{
    if (progress_ != nullptr)
        progress_->setRange(low, high);
}

void CTesmoStatusBar::SetProgressPos(int position)
{
    if (progress_ == nullptr)
        return;
    progress_->setValue(position);
    // Long work keeps the event loop busy: the bar is painted at once, as the pane's text is.
    progress_->repaint();
}

void CTesmoStatusBar::DestroyProgress()
{
    if (progress_ == nullptr)
        return;
    delete progress_;
    progress_ = nullptr;
    if (const int pane = CommandToIndex(0); pane >= 0)
        panes_[size_t(pane)]->setIndent(-1);
}
