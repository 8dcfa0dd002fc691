#pragma once
// Lines and line ends of mail text. Stored and sent text ends its lines with CR LF, but text
// arrives with CR alone, LF alone, NUL bytes and broken line ends; these routines count and cut
// lines, bring line ends into CR LF form, clean NUL and lone CR characters, join a header block
// and a body, and find line ranges in large files without reading them whole.
//
// A line ends with CR; unless said otherwise a routine expects CR LF and steps two characters
// over a line end. UTF-16 buffers are QStringViews, byte buffers QByteArrayViews; routines that
// write into a caller's buffer never write past the span they are given.

#include "foundation/file_io.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <span>
#include <vector>

// Counting and finding.

// 0 for an empty buffer, 1 for a single character; otherwise the number of CRs, plus 1 unless
// the text ends with CR LF.
qsizetype CountTextLines(QStringView text);
qsizetype CountByteLines(QByteArrayView bytes);

// mode 1: the first line end (CR LF, or a lone CR or LF that comes earlier), length 1 or 2.
// Any other mode: the first blank line (CR LF CR LF, or an earlier LF LF or CR CR), length 4
// or 2. Returns a pointer into bytes, or null; *length tells how many bytes the separator has.
const char* FindBlankLineStyle(QByteArrayView bytes, int mode, qsizetype* length);

// The first CR LF or the first double quote, whichever comes first; null when neither occurs.
// The byte form steps over Shift_JIS characters, but a lead byte before CR counts alone.
const char16_t* FindFirstLineEndOrQuote(QStringView text);
const char* FindFirstLineEndOrQuoteA(QByteArrayView bytes);

// The index after the first CR LF at or after pos; the length when there is none or when that
// index would reach the end.
qsizetype SkipPastLineEnd(QByteArrayView bytes, qsizetype pos);

// Overwrites the first CR at or after pos with NUL, so that the line becomes a NUL-terminated
// string in place, and returns the index after it (after the LF too when one follows); the
// buffer's length when pos is past the end or no CR follows.
qsizetype NextLineStart(qsizetype pos, std::span<char16_t> buffer);

// Cutting lines out.

// Line k, counted from 0: for k > 0 it starts two characters after the k-th CR (no k-th CR:
// empty) and runs to the next CR or the end.
QString GetTextLine(QStringView text, qsizetype k);
// Empties every entry of lines, then stores lines k, k+1, ... into them (as many as fit);
// returns the number stored, 0 for an empty buffer or when line k does not exist.
qsizetype GetTextLines(QStringView text, std::span<QString> lines, qsizetype k);
qsizetype GetTextLinesA(QByteArrayView bytes, std::span<QByteArray> lines, qsizetype k);
// Where lines 0, step, 2 step, ... start, counted as GetTextLine counts, found in one pass; only
// starts inside the text (those GetTextLines finds a line at). A run reading many fixed-size
// records of one text looks them up here instead of counting from the top for each.
std::vector<qsizetype> TextLineStarts(QStringView text, qsizetype step);
// The bytes up to the first CR (or all of them) in the system code page; *consumed = the CR's
// index + 2.
QString GetFirstByteLine(QByteArrayView bytes, qsizetype* consumed);
// One folded line unfolded: the text before the first CR joined with the text after the
// following two characters, that one trimmed of leading white space.
QString JoinFirstLineBreak(const QString& text);
// Drops a leading run of CR, LF, TAB and blanks that holds a CR, when it is not the whole text
// and its last CR is followed by LF.
QString DropLeadingBlankLines(const QString& text);
// The text cut to at most n characters, backed off to the last line end inside the cut.
QString TruncateAtLineEnd(const QString& text, qsizetype n);

// Line-end conversion. The buffer forms return the output length; out needs room for twice the
// input.

// CR LF stays; a lone CR and a lone LF each become CR LF.
qsizetype ExpandLineEndsToCrLf(QByteArrayView in, std::span<char> out);
qsizetype NormalizeLineEndsA(QByteArrayView in, std::span<char> out);
qsizetype NormalizeLineEnds(QStringView in, std::span<char16_t> out);
QString NormalizeLineEndsString(const QString& text);

// Inserts CR before every LF that does not follow a CR. Returns the buffer itself when nothing
// changes or no new buffer can be had; otherwise a new buffer (the input is freed).
ByteBuffer ConvertLfToCrLfBuffer(ByteBuffer buffer);
WideBuffer ConvertLfToCrLfWideBuffer(WideBuffer buffer);

// An empty text becomes CR LF, a lone CR gets LF, any other text not ending with CR LF gets CR LF.
QString EnsureEndsWithCrLf(const QString& text);

// NUL becomes a blank, CR LF is kept, a CR without LF is dropped. out needs room for the input.
qsizetype CleanLoneCrAndNul(std::span<char16_t> out, QStringView in);
qsizetype CleanLoneCrAndNulA(std::span<char> out, QByteArrayView in);
// The same into a new text; an empty input or result gives the input (the buffer form: empty).
QString CleanLoneCrString(const QString& text);
QString CleanLoneCrBuffer(QStringView text);

// The header block and the body with exactly one empty line between them.
QString JoinWithBlankLine(const QString& header, const QString& body);

// Line ranges of files.

// The byte range of count lines (CR LF ended) starting after line end number first; returns its
// length and its start in *offset. 0 when the file cannot be read, the start does not exist or
// count < 1. Reads the file in chunks of 1 MiB.
qint64 FindLineRangeInFile(const QString& path, qint64 first, qint64 count, qint64* offset);
// That range read into a new buffer (100 spare bytes), each NUL byte turned into a blank; null
// when the range is empty or the read comes back short.
ByteBuffer ReadLinesFromFile(const QString& path, qint64 first, qint64 count);
