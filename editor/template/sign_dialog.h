#pragma once
// CSignDialog: the registration of signatures (dialog 1566 "署名").

#include "editor/template/template_dialog.h"

class CSignDialog : public CTemplateDialog {
public:
    static constexpr int TemplateId = 1566;
    static constexpr int ReplaceButtonId = 532;
    static constexpr int HelpContext = 98726;

    explicit CSignDialog(QWidget* parent = nullptr);
};
