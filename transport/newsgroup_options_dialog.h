#pragma once
// CNewsgOptDialog: the news options of the newsgroup window: the mark whose articles have their
// bodies fetched, the folder order, cross-posts, and where a group never received starts. The
// opener presets the members; after OK they hold the user's choice.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

class CNewsgOptDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1602;
    static constexpr int kMarkId = 1210;
    static constexpr int kFolderOrderId = 1211;
    static constexpr int kCrossPostsId = 1212;
    static constexpr int kZeroCountId = 1294;
    static constexpr int kZeroCountSpinId = 1295;
    static constexpr int kFromFirstId = 1292;
    static constexpr int kLatestId = 1293;
    static constexpr int kMinZeroCount = 10;
    static constexpr int kMaxZeroCount = 30000;

    explicit CNewsgOptDialog(QWidget* parent = nullptr);

    // 0: every mark, k: mark k - 1; -1 none chosen.
    int markIndex = -1;
    int foldersInSubscriptionOrder = 0;
    int crossPostsRead = 0;
    int zeroStartCount = 100;
    int zeroStartType = 0;  // 0 from the first article, 1 the latest ones

    void OnInitDialog();
    int DoModal();
    void accept() override;

private:
    QComboBox* mark_ = nullptr;
    QCheckBox* folderOrder_ = nullptr;
    QCheckBox* crossPosts_ = nullptr;
    QRadioButton* fromFirst_ = nullptr;
    QRadioButton* latest_ = nullptr;
    QLineEdit* zeroCount_ = nullptr;
    QScrollBar* zeroCountSpin_ = nullptr;
};
