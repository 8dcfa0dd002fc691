#pragma once
// CPopupSizeDialog (dialog 347 "ポップアップ画面サイズ"): the new-mail pop-up's width, its height
// without the message list and the message list's greatest height. Apply makes the values live at
// once and opens a preview pop-up; OK hands them back to the receive settings page.

#include <QDialog>

class QLineEdit;

class CPopupSizeDialog : public QDialog {
public:
    static constexpr int kTemplateId = 347;
    static constexpr int kWidthEditId = 1235;
    static constexpr int kWidthSpinId = 1236;
    static constexpr int kHeightEditId = 1237;
    static constexpr int kHeightSpinId = 1238;
    static constexpr int kMaxHeightEditId = 1239;
    static constexpr int kMaxHeightSpinId = 1240;
    static constexpr int kDefaultsButtonId = 1242;
    static constexpr int kApplyButtonId = 1243;

    explicit CPopupSizeDialog(QWidget* parent = nullptr);

    // In before the dialog runs, out after OK.
    int width = 230;
    int height = 160;
    int maxHeight = 200;

    int DoModal();
    void OnDefaults();
    void OnApply();
    void accept() override;

private:
    // The three fields within their ranges; false (beep, field focused and selected) otherwise.
    bool TakeFields(int* newWidth, int* newHeight, int* newMaxHeight);

    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QLineEdit* maxHeightEdit_ = nullptr;
};
