#pragma once
// CEditorDialog: the external editor's settings (dialog 376 "外部エディタ"): whether it is used,
// its program and parameters, and whether it starts by itself. The editor settings page runs it
// with its copies of UseExternalEditor, ExternalEditorPath, ExternalEditorParam and
// AutoExternalEditor and keeps them after OK.

#include "extensions/external_program_dialog.h"

class CEditorDialog : public ExternalProgramDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 376;
    static constexpr int kUseCheckId = 187;
    static constexpr int kAutoStartCheckId = 188;
    static constexpr int kPathEditId = 968;
    static constexpr int kBrowseButtonId = 969;
    static constexpr int kParametersEditId = 970;

    explicit CEditorDialog(QWidget* parent = nullptr);

    // The dialog's values: put in before it runs, read after OK.
    int m_use = 0;
    QString m_parameters;
    QString m_path;
    int m_autoStart = 1;

    // The values go into the controls (the dialog does it when shown).
    void TakeValues();

    // The Mailer keys into the values, and back.
    void LoadFromSettings();
    void StoreToSettings() const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
};
