#pragma once
// The registration of fixed subjects (CSubjectDialog, dialog 1565 "定型件名の登録") and fixed bodies
// (CBodyDialog, dialog 193 "定型本文の登録"). Both show the first title in list order when their
// caller names none. A subject is one line, in its own single-line edit.

#include "editor/template/template_dialog.h"

class CSubjectDialog : public CTemplateDialog {
public:
    static constexpr int TemplateId = 1565;
    static constexpr int ContentEditId = 532;
    static constexpr int ReplaceButtonId = 533;
    static constexpr int HelpContext = 98661;

    explicit CSubjectDialog(QWidget* parent = nullptr);
};

class CBodyDialog : public CTemplateDialog {
public:
    static constexpr int TemplateId = 193;
    static constexpr int ReplaceButtonId = 532;
    static constexpr int HelpContext = 98660;

    explicit CBodyDialog(QWidget* parent = nullptr);
};
