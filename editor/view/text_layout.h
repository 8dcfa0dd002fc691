#pragma once
// EditorTextLayout: how the text of one document breaks into display rows, how the rows follow
// every edit, and the conversions between text offsets and (column, row) cells. It is the
// non-window half of the editing window, which derives from it; it draws nothing and keeps no
// caret. The row tables themselves belong to the document, so every window of the document
// shows the same rows.
//
// Offsets and counts are UTF-16 code units. A CR LF pair and a surrogate pair are each one
// character: no walk stops between their halves and no row breaks between them.

#include "editor/document/tesmo_doc.h"

#include <array>
#include <bitset>
#include <cstdint>

// The units the layout, the colouring, the painting and the editing treat on their own.
inline constexpr char16_t UnitTab = 9;
inline constexpr char16_t UnitLf = 10;
inline constexpr char16_t UnitCr = 13;
inline constexpr char16_t UnitBlank = 32;
inline constexpr char16_t UnitFullWidthBlank = 0x3000;

// Line marks and the tag-jump line are kept as the offset of the CR that ends the line before
// theirs; the first line has none and is kept as kFirstLineMark. kNoTagJump: no tag-jump line.
inline constexpr std::int64_t kFirstLineMark = -2;
inline constexpr std::int32_t kNoTagJump = -1;

// The places of the editor options in the document's option block.
inline constexpr int OptionWordWrap = 0;
inline constexpr int OptionLineBreakRules = 1;
inline constexpr int OptionParagraphLineNumbers = 3;  // line numbers count paragraphs, not rows
inline constexpr int OptionQuoteColouring = 2;        // quoted lines are coloured only while it is 0
inline constexpr int OptionShowLineEndMarks = 4;
inline constexpr int OptionShowTabMarks = 5;
inline constexpr int OptionFreeCursor = 6;
inline constexpr int OptionAutoIndent = 7;
inline constexpr int OptionSoftTabs = 8;

// A (column, display row) cell. The column counts display columns from the row's start.
struct TextCell {
    int column = 0;
    int row = 0;
};

// A run of replacements laid out once when it ends (replace-all): the rows from firstRow were
// laid out for the text before the run; behind unchangedFrom the text is the old text moved by d.
struct EditRun {
    bool any = false;
    std::uint32_t firstRow = 0;
    std::uint32_t firstRowStart = 0;
    std::uint32_t unchangedFrom = 0;
    std::int64_t d = 0;
};

// What laying out an edit gives the window for its repaint: the first row laid out again and the
// offset up to which rows changed (the text length when the rows behind the edit moved).
struct LaidOutEdit {
    bool applied = false;
    std::uint32_t firstRow = 0;
    std::uint32_t changedUpTo = 0;
};

class EditorTextLayout {
public:
    explicit EditorTextLayout(CTesmoDoc& doc);
    virtual ~EditorTextLayout();
    EditorTextLayout(const EditorTextLayout&) = delete;
    EditorTextLayout& operator=(const EditorTextLayout&) = delete;

    CTesmoDoc& Document() const { return m_doc; }

    // Copies the wrap column, the tab width and the editor options from the document, and the
    // program-wide hanging and no-row-end characters.
    void TakeLayoutSettings();
    std::uint32_t WrapColumn() const { return m_wrapColumn; }
    // A print job lays the rows out at its own column count for as long as it walks them.
    void SetWrapColumn(std::uint32_t column) { m_wrapColumn = column; }
    std::uint32_t TabWidth() const { return m_tabWidth; }
    bool WordWrap() const { return m_options[OptionWordWrap] != 0; }
    bool LineBreakRules() const { return m_options[OptionLineBreakRules] != 0; }
    bool FreeCursor() const { return m_options[OptionFreeCursor] != 0; }
    std::uint32_t Option(int index) const { return m_options[std::size_t(index)]; }
    // The widest column a row may reach: the wrap column, two more when a character may hang.
    int MaxColumn() const;
    // The width of the character at offset where it may not end a row (NoLineEndStr, with the
    // line-break rules on): 2 for a full-width character or a CR, else 1; 0 when it may.
    int GetHangingCharWidth(std::uint32_t offset) const;

    // ---- Rows
    // Where the row after the one starting at rowStart starts; -1 when that row runs to the end.
    std::int32_t NextRowStart(std::uint32_t rowStart) const;
    // Where the line that starts at start must break in text[0..n), by the same rules as the
    // rows: the first unit of the next line, or -1 when the rest fits. With kinsoku,
    // ColumnOutString characters may hang past the width (ColumnOutCount of them in a row) and a
    // NoLineEndStr character never ends a line; word wrap moves a half-width word that would be
    // split to the next line. A CR ends a line (the next starts behind its LF).
    std::int32_t FindLineBreak(const char16_t* text, std::uint32_t n, std::uint32_t start, int width, bool kinsoku,
                               bool wordWrap, int tabWidth) const;
    // The start of row; for the row count or beyond: the text length when the text ends with a
    // line break (the empty row behind it), else the last row's start.
    std::uint32_t RowStartOffset(std::uint32_t row) const;
    // The row holding offset; the text length behind a final line break gives the row count.
    std::uint32_t RowOfOffset(std::uint32_t offset) const;
    std::uint32_t RowStartOf(std::uint32_t offset) const;
    // The last character of the row (the CR of a closing CR LF); the text length for the empty
    // row behind a final line break.
    std::uint32_t RowLastCharOf(std::uint32_t offset) const;
    std::uint32_t RowLastCharOfRow(std::uint32_t row) const;

    // ---- Cells
    // The offset at a cell: the first character whose column is at least column (a cell on the
    // right half of a double-width character or inside a tab lands behind it). When the cell
    // lies behind the row's last character, *beyond is the gap to it with the free cursor, else
    // that character's width (0 for a CR): the caller then steps one character forward.
    std::uint32_t OffsetFromColumnRow(int column, int row, int* beyond, bool freeCursor) const;
    // The cell of offset, extraColumns added to the column (limited to 0..MaxColumn()); returns
    // the next row's start or -1.
    std::int32_t ColumnRowOfOffset(std::uint32_t offset, TextCell& cell, int extraColumns = 0) const;
    // One character forward or back; a CR LF and a surrogate pair are one character.
    void StepForward(std::uint32_t& offset) const;
    void StepBack(std::uint32_t& offset) const;
    // The columns of the character at offset: a TAB reaches the next tab stop; 0 at the text end.
    int CharWidthAt(std::uint32_t offset) const;

    // ---- Laying out after an edit
    // Lays the rows out again after d units were inserted (d > 0) or deleted (d < 0) at
    // editOffset, from startOffset, which begins row startRow. Returns the offset up to which rows
    // changed, or the text length when every later row moved.
    std::uint32_t Relayout(std::uint32_t editOffset, std::int64_t d, std::uint32_t startOffset, std::uint32_t startRow);
    // The same, where the text from unchangedFrom on is the old text moved by d.
    std::uint32_t RelayoutChanged(std::uint32_t unchangedFrom, std::int64_t d, std::uint32_t startOffset,
                                  std::uint32_t startRow);
    // The whole text from row 0.
    std::uint32_t RelayoutAll();
    // Where a word that an edit at offset may pull onto an earlier row begins (see the .cpp).
    std::uint32_t FindWordAnchor(std::uint32_t offset) const;
    // The row a re-layout after inserting at offset, or deleting count units there, starts at.
    // Asked before the text changes, on the rows of the unchanged text.
    std::uint32_t RelayoutStartRow(std::uint32_t offset, std::uint32_t count, bool deletion) const;

    // ---- Marks that follow the text (line marks, the tag-jump line and marked strings)
    // After units[0..n) were inserted at offset.
    void MoveMarksAfterInsert(std::uint32_t offset, const char16_t* units, std::uint32_t n);
    // Before count units at offset are deleted.
    void DropMarksBeforeDelete(std::uint32_t offset, std::uint32_t count);
    // After count units at offset were deleted.
    void MoveMarksAfterDelete(std::uint32_t offset, std::uint32_t count);

    // ---- The edit with its rows and marks, without caret or repaint (the window's insertion and
    // deletion add those). Not applied when the text cannot grow (the message was shown).
    LaidOutEdit InsertLaidOut(std::uint32_t offset, const char16_t* units, std::uint32_t n);
    LaidOutEdit DeleteLaidOut(std::uint32_t offset, std::uint32_t count);

    // ---- A run of replacements, each at or behind the end of the one before: the text and the
    // marks change at once, the rows when the run is laid out, in one pass over what it changed
    // (laying out after each replacement would walk the rows behind it every time). Between the
    // two nothing may read the rows.
    // Replaces count units at offset by units[0..n); false, with the text unchanged, when it
    // cannot grow (the message was shown).
    bool ReplaceInRun(EditRun& run, std::uint32_t offset, std::uint32_t count, const char16_t* units, std::uint32_t n);
    // Lays out the rows the run changed and starts it afresh; as Relayout, what changed.
    LaidOutEdit LayOutRun(EditRun& run);
    // A run of one replacement: the text behind it moves once and the rows are laid out once.
    // Not applied, with the text unchanged, when the text cannot grow (the message was shown).
    LaidOutEdit ReplaceLaidOut(std::uint32_t offset, std::uint32_t count, const char16_t* units, std::uint32_t n);

protected:
    // The document's text changed (first step of every re-layout but the one that a settings
    // reload spares). The window refreshes its character count and tells the frame's plug-ins.
    virtual void OnTextChanged() {}
    // The number of rows changed: the window updates its vertical scroll bar.
    virtual void OnRowCountChanged() {}

private:
    // The one walk behind NextRowStart and FindLineBreak; extraHanging: how many more hanging
    // characters may stay behind one that already passed the width.
    std::int32_t BreakLine(const char16_t* text, std::uint32_t len, std::uint32_t rowStart, std::int64_t wrap,
                           bool lineRules, bool wordWrap, std::int64_t tab, int extraHanging) const;
    char16_t UnitAt(std::uint32_t offset) const;
    // Units of the character at offset: 2 for a CR (with its LF) and a surrogate pair, else 1;
    // never past the text end.
    std::uint32_t CharUnits(std::uint32_t offset) const;
    // Columns from rowStart to offset, tabs expanded.
    int ColumnInRow(std::uint32_t rowStart, std::uint32_t offset) const;

    CTesmoDoc& m_doc;
    std::uint32_t m_wrapColumn = 80;
    std::uint32_t m_tabWidth = 4;
    std::array<std::uint32_t, EditorOptionCount> m_options{};
    std::bitset<65536> m_hanging;
    std::bitset<65536> m_noRowEnd;
};
