#pragma once
// The main frame's quick search command: the dialog of the text, options and target, then a run
// of the quick search that steps on a zero-interval timer, so the window answers between steps;
// each hit is appended to a new composer document, the progress shows in its window or the
// status bar, and Esc, the stop button or the end of the program stop it.

#include "rules/search/quick_search.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>

class CGFStateDialog;
class CTesmoApp;
class CTesmoDoc;

inline constexpr int kQuickFindCommand = 34374;

// Set while a quick find runs, from its dialog to its summary; a second command beeps.
extern int QuickFindRunningFlag;
// The result document wraps its long hit lines at this column.
inline constexpr std::uint32_t kQuickFindResultWrapColumn = 250;

class QuickSearchCommand : public QObject, public QuickSearchNeighbours {
public:
    explicit QuickSearchCommand(CTesmoApp& app);
    ~QuickSearchCommand() override;

    // Command 34374. Refused with a beep while a quick search runs, with message 59761 while a
    // send or receive runs.
    void OnQuickFind();
    bool IsRunning() const { return QuickFindRunningFlag != 0; }
    // The document the running search writes its hits into; null when none.
    const CTesmoDoc* ResultDocument() const { return result_; }

    // The run's neighbours.
    void AppendResultLine(const QString& line) override;
    void CloseResultDocument() override;
    void ShowSearchingFile(const QString& fileName) override;
    void ShowFoundCount(int hits) override;
    bool StopRequested() override;
    void SearchEnded() override;

protected:
    // Esc while the run goes on stops it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog, then the run started on the timer; false when nothing was started.
    bool QuickFind();
    bool ResultDocumentOpen() const;
    void ShowStatus();
    void StepOnce();

    CTesmoApp& app_;
    std::unique_ptr<QuickSearch> run_;
    QTimer timer_;
    CTesmoDoc* result_ = nullptr;
    QPointer<CGFStateDialog> progress_;
    QString fileName_;
    int hits_ = 0;
    bool stop_ = false;
    bool stepping_ = false;
};

// The command of the running program's main frame (made at first use, a child of the frame).
QuickSearchCommand* TheQuickSearchCommand(CTesmoApp& app);
void RunQuickFindCommand(CTesmoApp& app);
