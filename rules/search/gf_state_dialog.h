#pragma once
// CGFStateDialog: the quick search's progress, shown beside the running search. Its stop button
// and Esc ask the search to end and close the window.

#include <QDialog>

class QLabel;

class CGFStateDialog : public QDialog {
public:
    static constexpr int TemplateId = 108;
    static constexpr int SearchingTextId = 129;
    static constexpr int FoundCountId = 130;
    static constexpr int StopId = 2;

    explicit CGFStateDialog(QWidget* parent = nullptr);

    void SetSearchingText(const QString& fileName);
    void SetFoundCount(int n);
    bool StopRequested() const { return m_stop != 0; }
    // The stop button and Esc: the stop flag is set and the window goes.
    void reject() override;

    int m_stop = 0;

private:
    QLabel* searching_;
    QLabel* found_;
};
