#pragma once
// CExtKeywordDialog (dialog 227 "拡張キーワード"): edits the five extended keyword sets, one shown
// at a time: its words one a line, whether it is coloured, its colour, case and whole words. The
// keyword page fills m_sets (CKeywordManeger::CopyKeywordSets) and the set to show, and after OK
// copies them back and keeps the set last shown.

#include "editor/keywords/keyword_sets.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QCheckBox;
class QPlainTextEdit;
class QRadioButton;
class ColorSwatchButton;

// The words of a keyword edit's text, cut at line ends: the non-empty lines in order. False (words
// untouched) when the text has more lines than a set holds or a line is longer than a word may be.
// A final line end adds no empty line.
inline constexpr int kMaxKeywordChars = 30;
bool ParseKeywordText(const QString& text, QStringList& words);

// The question before the preset characters replace the shown set's words.
inline constexpr int KeywordPresetQuestionStringId = 59638;

class CExtKeywordDialog : public QDialog {
public:
    static constexpr int TemplateId = 227;
    static constexpr int FirstSetRadioId = 490;
    static constexpr int KeywordEditId = 495;
    static constexpr int ColourDisplayId = 496;
    static constexpr int ColourButtonId = 497;
    static constexpr int CaseSensitiveId = 498;
    static constexpr int WholeWordId = 499;
    static constexpr int PresetButtonId = 743;
    static constexpr int HelpButtonId = 9;
    static constexpr int HelpContext = 99277;

    explicit CExtKeywordDialog(QWidget* parent = nullptr);

    KeywordSets m_sets;
    int m_setIndex = 0;

    // IDOK or IDCANCEL.
    int DoModal();

    // The steps of the dialog; public for tests that drive it without running it modally.
    void OnInitDialog();
    // Stores the shown set from the controls; false (beep, the edit selected) when it is refused.
    bool StoreShownSet();
    // A set's radio button was chosen.
    void OnSetChosen(int index);
    void OnColourButton();
    void OnPresetCharacters();
    void accept() override;

private:
    void ShowSet();
    void Refuse();

    std::array<QRadioButton*, kKeywordSetCount> radios_{};
    QPlainTextEdit* words_ = nullptr;
    QCheckBox* colourDisplay_ = nullptr;
    ColorSwatchButton* colour_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
};
