#pragma once
// The main frame's status bar: a row of panes, each named by a string id whose text gives the
// pane its width in the bar's font. Pane 0 (id 0) holds the messages and takes the room left.
// Each pane is a label whose object name is its id.

#include <QFont>
#include <QStatusBar>
#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

class QLabel;
class QProgressBar;

class CTesmoStatusBar : public QStatusBar {
public:
    explicit CTesmoStatusBar(QWidget* parent);

    // Makes the panes anew in the order of ids, keeping the texts of panes that stay; false when
    // an id other than 0 has no string.
    bool SetIndicators(std::span<const int> ids);
    int PaneCount() const { return int(panes_.size()); }
    // The pane's index, or -1 when the bar has no such pane.
    int CommandToIndex(int id) const;
    int GetItemID(int index) const;
    QString GetPaneText(int index) const;
    void SetPaneText(int index, const QString& text);
    // Sets the text and paints the pane at once (long work keeps the event loop busy). A transient
    // text is gone at the pane's next repaint. Panes 1 to 4 skip a text they already show: each
    // bar keeps its own, so a composition frame's bar never skips what the main frame's showed.
    void SetPaneTextAndUpdate(int index, const QString& text, bool transient = false);
    // The font transient texts are painted in while the bar has no font of the user's (the main
    // frame's status font).
    void SetTransientFont(const QFont& font) { transientFont_ = font; }
    // The same, except that pane 0 is left alone while a transfer holds it (StatusTextHoldFlag).
    void SetPaneTextGuarded(int index, const QString& text, bool transient = false);
    // The panes' tips for the frame's kind (a composition's own frame, or the main frame), shown
    // also while the window is inactive.
    void CreateTips(bool compositionFrame);
    // The pane's width as its id's text sets it (pane 0: 0, it stretches).
    int PaneWidth(int index) const;

    // A progress bar (control kStatusProgressId) at the left of pane 0, up to x = 100, the pane's
    // text moved right of it while it is there. Not made when pane 0 is not laid out yet or starts
    // too far right to leave it room; the other calls then do nothing.
    void CreateProgress();
    void SetProgressRange(int low, int high);
    void SetProgressPos(int position);
    void DestroyProgress();
    QProgressBar* Progress() const { return progress_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void FitPaneWidths();

    // The texts last painted into panes 1 to 4.
    std::array<QString, 4> painted_;
    std::vector<int> ids_;
    std::vector<QLabel*> panes_;
    QProgressBar* progress_ = nullptr;
    std::optional<QFont> transientFont_;
};

inline constexpr int kStatusProgressId = 522;

// The tip of a pane: in a composition's own frame (compositionFrame), or in the main frame whose
// texts name both uses of a pane unless compositions have frames of their own (editFrames); empty
// for a pane without one.
QString StatusPaneTip(int paneId, bool compositionFrame, bool editFrames);
