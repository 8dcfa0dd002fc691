#pragma once
// CSpellCheckDialog: the spell-check dialog (template 208, "英文スペルチェック"). It walks the
// words of a range of the editor, shows each word the engine flags with its suggestions, and
// applies the user's choice to the text: ignore, ignore all, change, change all, add to the user
// dictionary, undo of the last nine changes. The words of 全て無視 and 全て変更 live in a
// temporary lexicon for as long as the dialog; the user dictionary keeps what is added to it.

#include "editor/spell/spell_engine.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class CTesmoEV;
class QLineEdit;
class QListWidget;
class QPushButton;

class CSpellCheckDialog : public QDialog {
public:
    static constexpr int TemplateId = 208;
    static constexpr int WordEditId = 593;
    static constexpr int ReplacementEditId = 594;
    static constexpr int SuggestionListId = 595;
    static constexpr int IgnoreButtonId = 596;
    static constexpr int IgnoreAllButtonId = 597;
    static constexpr int ChangeButtonId = 598;
    static constexpr int ChangeAllButtonId = 599;
    static constexpr int AddButtonId = 600;
    static constexpr int OptionButtonId = 601;
    static constexpr int UndoButtonId = 602;
    static constexpr int AddSuggestionButtonId = 603;
    static constexpr int HelpId = 9;
    static constexpr int CloseId = 2;
    // The help topic of the spell-check command.
    static constexpr int HelpContext = 98737;
    static constexpr int UndoSlots = 10;
    static constexpr int MaxUndoRecords = 9;
    static constexpr int MaxSuggestions = 200;

    // session: the engine handle; the range [rangeStart, rangeEnd) of the editor's text;
    // verticalAnchor: the screen y the dialog's bottom keeps to (0: none).
    CSpellCheckDialog(std::uint16_t session, CTesmoEV& editor, std::uint32_t rangeStart, std::uint32_t rangeEnd,
                      int verticalAnchor, QWidget* parent = nullptr);
    ~CSpellCheckDialog() override;

    // Opens the lexicons and looks for the first flagged word; shows the dialog only when there
    // is one. 1 when closed after checking, 0 when the lexicons could not be opened.
    int DoModal();
    // The first search found no flagged word: nothing was shown.
    bool NothingFound() const { return m_nothingFound != 0; }
    int UndoRecordCount() const { return m_undoCount; }
    std::uint32_t RangeEnd() const { return m_rangeEnd; }

    // The buttons' handlers.
    void OnIgnore();
    void OnIgnoreAll();
    void OnChange();
    void OnChangeAll();
    void OnAddToDictionary();
    void OnUndo();
    void OnOptions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct UndoRecord {
        std::uint32_t position = 0;
        QString word;
        QString replacement;
    };

    // Opens the temporary lexicon and the user dictionary (created when its file is missing).
    bool OpenLexicons();
    void CloseLexicons();
    // From the current position to the range end: true when a flagged word is shown; false (the
    // position at the range end) when there is none, or (m_searchFailed set, with a beep) when
    // the search ended on an error.
    bool FindNextFlagged();
    void ShowFlagged(const QString& word, int result, const QString& replacement);
    // After a button: the next flagged word, or the dialog closes.
    void GoOn();
    void PushUndo(std::uint32_t position, const QString& word, const QString& replacement);
    // Replaces the current word (selected in the editor) by text.
    void ReplaceCurrentWord(const QString& text);
    void PlaceBesideMainWindow();
    QString ShownWord() const;

    std::uint16_t m_session;
    CTesmoEV& m_editor;
    std::uint32_t m_rangeStart;
    std::uint32_t m_rangeEnd;
    int m_verticalAnchor;
    int m_nothingFound = 0;
    bool m_searchFailed = false;
    std::uint32_t m_position = 0;
    std::uint32_t m_wordStart = 0;
    std::uint32_t m_wordLength = 0;
    std::array<UndoRecord, UndoSlots> m_undo;
    int m_undoCount = 0;
    std::uint16_t m_tempLexicon = SpellNoLexicon;
    std::uint16_t m_userLexicon = SpellNoLexicon;

    QLineEdit* m_wordEdit = nullptr;
    QLineEdit* m_replacementEdit = nullptr;
    QListWidget* m_suggestions = nullptr;
    QPushButton* m_undoButton = nullptr;
};
