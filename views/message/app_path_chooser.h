#pragma once
// The dialog that chooses the program an attachment is opened with: a list of up to 20 programs
// that the user adds to and removes from. The controls keep their dialog ids as object names.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class CAppPathDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1568;
    static constexpr int kProgramListId = 554;
    static constexpr int kAddButtonId = 555;
    static constexpr int kRemoveButtonId = 556;
    static constexpr int kHelpContext = 98700;
    static constexpr int kMaxPrograms = 20;

    CAppPathDialog(const QStringList& programs, const QString& chosen, QWidget* parent = nullptr);

    QStringList Programs() const { return programs_; }
    QString ChosenProgram() const { return chosen_; }

    // Appends a program unless the list is full or already holds it (then a beep); false then.
    bool AddProgram(const QString& program);
    void RemoveSelected();

protected:
    // The program file chosen in a file dialog; tests answer it.
    virtual QString ChooseProgramFile();

private:
    void OnAdd();
    void OnRun();
    void Refill(int selectRow);

    QListWidget* list_;
    QStringList programs_;
    QString chosen_;
};

// The programs offered for opening attachments, as the program data file keeps them; storing a
// changed list saves that file at once.
QStringList StoredOpenWithPrograms();
void StoreOpenWithPrograms(const QStringList& programs);
