#pragma once
// Stand-in pages for the account settings sheet's tests: each shows one labelled text field,
// fills it from a live setting through read, writes it back through write on apply, and refuses
// to be left (beep, faulty field focused and selected) while the field holds "bad". Every call
// is written to a shared log ("fill 192", "init 192", "leave 192", "apply 192"). For window tests
// only.

#include "platform/beep.h"
#include "settings/account/account_sheet_page.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <functional>
#include <utility>

class FakeAccountPage : public AccountSheetPage {
public:
    // The field's control id.
    static constexpr int kFieldId = 1000;

    FakeAccountPage(int templateId, const QString& tab, int helpId, QStringList* log, QString label = {},
                    std::function<QString()> read = {}, std::function<void(const QString&)> write = {})
        : AccountSheetPage(templateId, tab, helpId),
          log_(log),
          label_(std::move(label)),
          read_(std::move(read)),
          write_(std::move(write))
    {}

    void Fill() override
    {
        value = read_ ? read_() : QString();
        Note(QStringLiteral("fill"));
    }
    void OnInitDialog() override
    {
        field = new QLineEdit(value, this);
        field->setObjectName(QString::number(kFieldId));
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(value) + 24);
        auto* label = new QLabel(label_.isEmpty() ? tabTitle + QStringLiteral("(&V):") : label_, this);
        label->setBuddy(field);
        auto* form = new QFormLayout(this);
        form->addRow(label, field);
        Note(QStringLiteral("init"));
    }
    bool OnKillActive() override
    {
        Note(QStringLiteral("leave"));
        if (field->text() == QStringLiteral("bad")) {
            platform::RefusalBeep();
            field->setFocus();
            field->selectAll();
            return false;
        }
        value = field->text();
        return true;
    }
    void Apply() override
    {
        if (write_)
            write_(value);
        Note(QStringLiteral("apply"));
    }

    QString value;
    QLineEdit* field = nullptr;

private:
    void Note(const QString& what)
    {
        if (log_)
            *log_ << what + u' ' + QString::number(templateId);
    }

    QStringList* log_;
    QString label_;
    std::function<QString()> read_;
    std::function<void(const QString&)> write_;
};
