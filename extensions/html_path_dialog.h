#pragma once
// CHtmlPathDialog: the external HTML editor of a composition (dialog 321 "HTMLエディタ"): whether
// it is used, its program and parameters, whether it starts by itself and whether not for a new
// message. The caller puts the values in, runs it and takes them back after OK.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

class CHtmlPathDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 321;
    static constexpr int kUseEditorCheckId = 1128;
    static constexpr int kPathEditId = 1129;
    static constexpr int kBrowseButtonId = 1130;
    static constexpr int kParametersEditId = 1131;
    static constexpr int kAutoStartCheckId = 1132;
    static constexpr int kNoAutoStartForNewCheckId = 1133;
    static constexpr int kMaxTextLength = 200;

    explicit CHtmlPathDialog(QWidget* parent = nullptr);

    // The dialog's values: put in before it runs, read after OK.
    bool autoStart = true;
    QString parameters;
    QString path;
    bool useEditor = true;
    bool noAutoStartForNew = false;

    // The Mailer keys into the values, and back.
    void LoadFromSettings();
    void StoreToSettings() const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    // The program chosen in the system's file dialog; empty when cancelled. Tests answer it.
    virtual QString ChooseProgramFile();

private:
    void OnBrowse();

    QCheckBox* m_useCheck = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QLineEdit* m_parametersEdit = nullptr;
    QCheckBox* m_autoStartCheck = nullptr;
    QCheckBox* m_noAutoNewCheck = nullptr;
};
