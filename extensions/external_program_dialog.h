#pragma once
// The common form of the dialogs that name an external program for a composition (the external
// editor, the HTML editor): a use check, the program's path with a browse button, its parameters
// and an automatic-start check, each control named by its dialog's own id. An editor in use needs
// its program: OK with the check on and no path beeps and stays.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

class ExternalProgramDialog : public QDialog {
    Q_OBJECT
public:
    // A control's id and text (an empty text: the control has no label).
    struct Control {
        int id;
        QString text;
    };
    struct Form {
        int dialogId;
        QString title;
        Control use;
        Control path;
        Control browse;
        Control parameters;
        Control autoStart;
    };
    static constexpr int kMaxTextLength = 200;

    ExternalProgramDialog(const Form& form, QWidget* parent);

protected:
    // A further check below the automatic start, next in the tab order.
    void AddCheck(QCheckBox* check);
    // The program chosen in the system's file dialog; empty when cancelled. Tests answer it.
    virtual QString ChooseProgramFile();
    // OK's check: true (after a beep, with the path focused) when the editor is in use without a
    // program.
    bool RefusesMissingProgram();

    QCheckBox* m_useCheck = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QLineEdit* m_parametersEdit = nullptr;
    QCheckBox* m_autoStartCheck = nullptr;

private:
    void OnBrowse();

    QVBoxLayout* m_checks = nullptr;
    QWidget* m_lastInTabOrder = nullptr;
};
