#pragma once
// CDispAttachWarningDialog: the warning shown before a saved message file is attached, since it
// goes into the message as it stands and must already be in Internet message form.

#include <QDialog>

class QCheckBox;

class CDispAttachWarningDialog : public QDialog {
public:
    static constexpr int TemplateId = 258;
    static constexpr int ShowAgainId = 925;
    static constexpr int IconId = 926;

    // extension is the configured one (EmlExt), named in the text.
    explicit CDispAttachWarningDialog(const QString& extension, QWidget* parent = nullptr);

    // The check box "show this warning again".
    bool showAgain() const;
    void setShowAgain(bool on);

private:
    QCheckBox* showAgain_;
};

// With DispAttachWarning on and a path whose extension is EmlExt (either case), shows the warning
// modally and keeps its check box in DispAttachWarning. The file is attached either way.
void ConfirmAttachmentOpen(const QString& path);
