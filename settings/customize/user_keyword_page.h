#pragma once
// CUserKeyWordDlg (dialog 106, the customize dialog's page "キーワード"): opens the extended keyword
// sets on the page's own copy with "拡張キーワード(&E)..." (742). The page's own keyword list, its
// switches and its colour belong to the workspace's display settings and are not on the page yet.

#include "editor/keywords/keyword_sets.h"
#include "foundation/customize_page_widgets.h"

class CUserKeyWordDlg : public CustomizePage {
public:
    static constexpr int TemplateId = 106;
    static constexpr int ExtKeywordButtonId = 742;

    explicit CUserKeyWordDlg(QWidget* parent = nullptr);

    // The page's copy of the extended sets, the set the dialog shows first, and whether the
    // dialog ended with OK since the page was filled.
    KeywordSets m_extSets;
    int m_extSetIndex = 0;
    int m_extConfirmed = 0;

    void OnInitDialog() override {}
    int OnValidatePage() override { return 1; }
    QList<QPushButton*> ActionButtons() const override;

    void OnExtKeywords();

private:
    QPushButton* extKeywords_ = nullptr;
};
