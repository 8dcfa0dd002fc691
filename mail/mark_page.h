#pragma once
// The settings page of the marks (dialog 211 "マーク"): a colour, a name, an enabled and a
// background switch per mark, and the two marks that the mark tool buttons x and y stand for.
// It edits a copy of the table that the settings dialog copies in and out with CopyMarks.

#include "mail/mark_manager.h"

#include <QPushButton>
#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QScrollBar;

// A colour button of the page: it draws the colour of its row in the page's copy.
class CMarkColorButton : public QPushButton {
    Q_OBJECT
public:
    CMarkColorButton(const MarkTable& marks, int row, QWidget* parent = nullptr);
    // A swatch needs no room for text.
    QSize sizeHint() const override { return {36, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MarkTable& marks_;
    int row_;
};

class CMarkPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 211;
    static constexpr int kFirstColorButtonId = 604;
    static constexpr int kFirstNameEditId = 612;
    static constexpr int kFirstEnabledCheckId = 620;
    static constexpr int kFirstBackgroundCheckId = 628;
    static constexpr int kMarkXEditId = 761;
    static constexpr int kMarkXSpinId = 762;
    static constexpr int kMarkYEditId = 763;
    static constexpr int kMarkYSpinId = 764;
    static constexpr int kMinToolMark = 1;
    static constexpr int kMaxToolMark = 8;

    explicit CMarkPage(QWidget* parent = nullptr);

    // Fills the controls from the members.
    void OnInitDialog();
    // Takes the controls into the members; false (after a beep, with the failing field's text
    // selected and focused) keeps the page open.
    bool OnOK();
    // Opens the colour chooser on the row's colour.
    void OnColorButton(int row);

    MarkTable marks;
    int markX = 1;
    int markY = 2;

private:
    QLineEdit* MakeToolMarkField(int editId, int spinId, QScrollBar*& spin);
    bool TakeToolMark(QLineEdit* edit, int& value);

    std::array<CMarkColorButton*, kMarkCount> colorButtons_{};
    std::array<QLineEdit*, kMarkCount> nameEdits_{};
    std::array<QCheckBox*, kMarkCount> enabledChecks_{};
    std::array<QCheckBox*, kMarkCount> backgroundChecks_{};
    QLineEdit* markXEdit_ = nullptr;
    QLineEdit* markYEdit_ = nullptr;
    QScrollBar* markXSpin_ = nullptr;
    QScrollBar* markYSpin_ = nullptr;
};
