#pragma once
// The display page of the folder-properties sheet: how the folder's list shows and replies to a
// subject's leading tag, the reply mark, the folder's order and thread state, the colours of the
// account's and the folder's names in the tree, and the display order of the folder's siblings.
// The opener fills the fields, runs the sheet and reads them back after OK.

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;

// An owner-drawn colour button: a swatch of its colour, with a focus frame while focused.
class ColorSwatchButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorSwatchButton(QWidget* parent) : QPushButton(parent) {}
    quint32 color = 0;  // 0x00BBGGRR
    QSize sizeHint() const override { return {60, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CPryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1589;
    static constexpr int kReplyTagId = 841, kDisplayTagId = 842, kShowRecipientId = 843, kReplyMarkId = 844,
                         kRemoveReId = 845, kSaveSortTypeId = 846, kBaseOrderId = 847, kDecodeWordsId = 848,
                         kNoOutsideJumpId = 849, kFolderOrderId = 850, kThreadStateId = 1207;
    static constexpr int kFirstColorButtonId = 1513, kFirstApplyId = 1517, kOrderButtonId = 1521;
    // The four colours, in the order of their buttons.
    enum ColorSlot : int { kAccountText = 0, kAccountBackground = 1, kFolderText = 2, kFolderBackground = 3 };

    explicit CPryPage(QWidget* parent = nullptr);

    // Combos: -1 is no selection.
    int replyTagMode = -1;
    int displayTagMode = -1;
    int showRecipient = 0;
    int replyMark = -1;
    int removeReAfterTag = 0;
    int saveListSortType = 0;
    int baseOrder = -1;
    int decodeWords = 0;
    int noOutsideJump = 0;
    int threadState = 0;  // 0 as last shown, 1 all open, 2 all closed
    std::array<quint32, 4> colors = {0, 0xFFFFFFu, 0, 0xFFFFFFu};
    std::array<int, 4> apply = {0, 0, 0, 0};
    int enFolderOrder = 0;
    QString folderPath;
    QStringList names;  // the sibling order

    // Moves the fields into the controls and sets what is enabled.
    void OnInitDialog();
    // Collects the controls into the fields.
    bool OnOK();

    void OnColorButton(int slot);
    void OnOrderButton();
    ColorSwatchButton* ColorButton(int slot) const { return colorButtons_[size_t(slot)]; }

private:
    void UpdateEnabling();
    QComboBox* replyTag_ = nullptr;
    QComboBox* displayTag_ = nullptr;
    QCheckBox* showRecipient_ = nullptr;
    QComboBox* replyMark_ = nullptr;
    QCheckBox* removeRe_ = nullptr;
    QCheckBox* saveSortType_ = nullptr;
    QComboBox* baseOrder_ = nullptr;
    QCheckBox* decodeWords_ = nullptr;
    QCheckBox* noOutsideJump_ = nullptr;
    QComboBox* threadState_ = nullptr;
    std::array<ColorSwatchButton*, 4> colorButtons_ = {};
    std::array<QCheckBox*, 4> applyBoxes_ = {};
    QCheckBox* folderOrder_ = nullptr;
};
