#pragma once
// CHtmlPathDialog: the external HTML editor of a composition (dialog 321 "HTMLエディタ"): whether
// it is used, its program and parameters, whether it starts by itself and whether not for a new
// message. The caller puts the values in, runs it and takes them back after OK.

#include "extensions/external_program_dialog.h"

class CHtmlPathDialog : public ExternalProgramDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 321;
    static constexpr int kUseEditorCheckId = 1128;
    static constexpr int kPathEditId = 1129;
    static constexpr int kBrowseButtonId = 1130;
    static constexpr int kParametersEditId = 1131;
    static constexpr int kAutoStartCheckId = 1132;
    static constexpr int kNoAutoStartForNewCheckId = 1133;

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

private:
    QCheckBox* m_noAutoNewCheck = nullptr;
};
