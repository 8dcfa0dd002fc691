#pragma once
// A page of the account settings sheet. The sheet fills every page from the live settings before it
// opens (Fill), builds a page's controls from its fields the first time the page is shown
// (OnInitDialog), asks the shown page whether it may be left on a tab change or OK (OnKillActive:
// the controls into the fields, or a refusal), and after OK applies every page in its order (Apply:
// the fields back into the live settings). A page never shown keeps the values of its fill, and its
// apply writes them back unchanged.

#include <QString>
#include <QWidget>

class AccountSheetPage : public QWidget {
public:
    AccountSheetPage(int templateId, const QString& tabTitle, int helpId, QWidget* parent = nullptr)
        : QWidget(parent), templateId(templateId), tabTitle(tabTitle), helpId(helpId)
    {
        setObjectName(QString::number(templateId));
    }

    // Copy-in: the live settings of the current account into the page's fields.
    virtual void Fill() = 0;
    // The controls from the fields; once, when the page is first shown.
    virtual void OnInitDialog() = 0;
    // The controls into the fields. False (after the beep or message, with the faulty control
    // focused and its text selected) keeps the sheet on this page.
    virtual bool OnKillActive() = 0;
    // Copy-out: the fields into the live settings, with the effects the page's changes call for.
    virtual void Apply() = 0;

    const int templateId;
    const QString tabTitle;
    const int helpId;
    bool initialised = false;  // OnInitDialog ran
};
