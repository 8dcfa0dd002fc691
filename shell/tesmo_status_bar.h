#pragma once
// The main frame's status bar: a row of panes, each named by a string id whose text gives the
// pane its width in the bar's font. Pane 0 (id 0) holds the messages and takes the room left.
// Each pane is a label whose object name is its id.

#include <QStatusBar>
#include <QString>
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
    // Sets the text and repaints the pane at once.
    void SetPaneTextAndUpdate(int index, const QString& text);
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

    std::vector<int> ids_;
    std::vector<QLabel*> panes_;
    QProgressBar* progress_ = nullptr;
};

inline constexpr int kStatusProgressId = 522;
