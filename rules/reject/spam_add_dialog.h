#pragma once
// The add dialogs of the reject and spam lists: an item, a text (typed or one of the candidates
// taken from the selected mail) and, for the spam list, whether the selected mail goes to the
// trash with the new entry.

#include "rules/reject/reject_manager.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

class SpamAddDialogBase : public QDialog {
public:
    // Controls without a numbered id carry these object names.
    static constexpr char16_t ItemName[] = u"item";
    static constexpr char16_t TextName[] = u"text";

    int DoModal();
    // Refuses no item, an empty X-Mailer or fifth-item text and a text over 200 characters (each
    // with a beep); then keeps the choice.
    void accept() override;

    int m_item = SpamItemSubject;
    QString m_text;
    // The candidate texts of the selected mail, one per item; empty when not given.
    std::array<QString, SpamItemCount> m_candidates;
    bool m_hasCandidates = false;
    int m_prevType = SpamItemSubject;  // RmAddPrevType or SpmAddPrevType

protected:
    SpamAddDialogBase(int templateId, const QString& title, const QStringList& itemNames, QWidget* parent);
    void OnInitDialog();
    virtual void KeepChoice() {}

    QComboBox* item_;
    QComboBox* text_;
};

class CRmaddDialog : public SpamAddDialogBase {
public:
    static constexpr int TemplateId = 383;
    explicit CRmaddDialog(QWidget* parent = nullptr);
    void accept() override;
};

class CSpamAddDialog : public SpamAddDialogBase {
public:
    static constexpr int TemplateId = 1607;
    static constexpr char16_t ToTrashName[] = u"toTrash";
    explicit CSpamAddDialog(QWidget* parent = nullptr);
    int DoModal();

    int m_toTrash = 0;  // the list dialog's copy of ToTrashCurrentSelected

protected:
    void KeepChoice() override;

private:
    QCheckBox* toTrash_;
};

// The item names of each list, as the item combo and the list show them.
QStringList RejectItemNames();
QStringList SpamItemNames();
