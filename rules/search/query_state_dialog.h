#pragma once
// CQueryStateDialog: the query's progress while the folders are searched: the account, the folder
// and its place among them, and the hits found. "中断" and Esc set the stop flag and close it.

#include <QDialog>

class QLabel;

class CQueryStateDialog : public QDialog {
public:
    static constexpr int TemplateId = 1595;
    static constexpr int FolderTitleId = 936;
    static constexpr int FolderProgressId = 937;
    static constexpr int AccountId = 938;
    static constexpr int FoundCountId = 939;
    static constexpr int StopId = 2;

    explicit CQueryStateDialog(QWidget* parent = nullptr);

    void SetAccountText(const QString& name);
    // The folder's title and its place, counted from 1; an empty title clears both.
    void SetFolderProgress(const QString& title, int index, int count);
    void AddFoundCount(int n);
    int FoundCount() const { return m_found; }
    bool StopRequested() const { return m_stop != 0; }
    void reject() override;

    int m_stop = 0;
    int m_found = 0;

private:
    QLabel* account_;
    QLabel* folder_;
    QLabel* progress_;
    QLabel* found_;
};
