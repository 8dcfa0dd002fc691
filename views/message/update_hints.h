#pragma once
// The update hints a document sends its views, each with its argument. Every sender uses these
// numbers; the views carry them out on the editing window, the header bar and the panes.

inline constexpr int UpdateHintBind = 16;      // tables taken, whole text laid out again
inline constexpr int UpdateHintRebind = 17;    // the text block or the tables moved
inline constexpr int UpdateHintSettings = 32;  // arg: int*, non-zero when the font changed
inline constexpr int UpdateHintRepaint = 33;
inline constexpr int UpdateHintRelayout = 34;            // header bar refreshed, editing window repainted
inline constexpr int UpdateHintReset = 35;               // layout and caret start again from the top
inline constexpr int UpdateHintAppendText = 48;          // arg: NUL-terminated text, caret behind it
inline constexpr int UpdateHintAppendPending = 49;       // arg: text of the pending insert count
inline constexpr int UpdateHintFillPending = 50;         // the same without moving the caret
inline constexpr int UpdateHintDeletePending = 65;       // arg: position; pending delete count
inline constexpr int UpdateHintDeletePendingQuiet = 66;  // the same without caret handling
inline constexpr int UpdateHintRepaintFirst = 128;       // 128-143 repaint
inline constexpr int UpdateHintRepaintLast = 143;
// 144-152: composition documents only.
inline constexpr int UpdateHintAppendTo = 144;       // arg: QString*
inline constexpr int UpdateHintAppendSubject = 145;  // arg: QString*
inline constexpr int UpdateHintInsertAtEnd = 146;    // arg: NUL-terminated text, recorded
inline constexpr int UpdateHintInsertBeforeSignature = 147;
inline constexpr int UpdateHintInsertAtCaret = 148;
inline constexpr int UpdateHintAppendCc = 149;   // arg: QString*
inline constexpr int UpdateHintAppendBcc = 150;  // arg: QString*
inline constexpr int UpdateHintClearSubject = 151;
inline constexpr int UpdateHintCopySubject = 152;
inline constexpr int UpdateHintCompositionFirst = 144;
inline constexpr int UpdateHintCompositionLast = 152;
