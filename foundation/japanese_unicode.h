#pragma once
// Conversions between the program's UTF-16 text and the byte forms in which Japanese text arrives
// or must leave: Shift_JIS (the system code page), ISO-2022-JP and EUC-JP in; UTF-8 and
// ISO-2022-JP out; and two small probes of the environment.

#include "foundation/file_io.h"

#include <QByteArray>
#include <QString>

// A CR before every LF that does not follow one.
QString LfToCrLf(const QString& text);
// The text in the system code page holds an NEC-selected IBM extension character (lead byte
// 0xED or 0xEE) or an IBM extension character (0xFA-0xFC).
bool HasIbmExtensionChars(const QString& text);

// Shift_JIS bytes to UTF-8 in out (room for 3n bytes). lineMode 1 makes every line end (CR LF,
// CR, LF) a CR, any other non-zero mode an LF, 0 keeps them. Returns the bytes written.
qsizetype ShiftJisToUtf8(const char* bytes, char* out, qsizetype n, int lineMode);
// The UTF-8 form of the bytes, read back through the system code page for callers that hand it
// on to an interface converting it back to bytes.
QString ShiftJisToUtf8String(const QByteArray& bytes);

// System code page bytes to UTF-16 (little-endian bytes) in out, which must hold 2 + 4n bytes
// with expandLineEnds (every line end made CR LF) and 2 + 2n without. The byte-order mark comes
// first unless noMark is set or the AddBomWord setting is off. Returns the bytes written.
qsizetype AnsiToUtf16(const char* bytes, char* out, qsizetype n, bool expandLineEnds, bool noMark);
// The three byte forms to UTF-16 little-endian bytes, as AnsiToUtf16; a null array when no
// buffer could be had.
QByteArray ShiftJisToUtf16Buffer(const char* bytes, qsizetype n, bool expandLineEnds, bool noMark);
QByteArray Iso2022JpToUtf16Buffer(const char* bytes, qsizetype n, bool expandLineEnds, bool noMark);
QByteArray EucJpToUtf16Buffer(const char* bytes, qsizetype n, bool expandLineEnds, bool noMark);
QString ShiftJisBytesToString(const char* bytes, qsizetype n);
QString Iso2022JpBytesToString(const char* bytes, qsizetype n);
QString EucJpBytesToString(const char* bytes, qsizetype n);
// A text whose characters stand for the bytes of ISO-2022-JP, decoded.
QString DecodeIso2022JpToText(const QString& text);
// The text in the system code page, encoded as ISO-2022-JP.
QByteArray EncodeIso2022JpString(const QString& text);
// The low byte of each UTF-16 unit, without any conversion.
QByteArray NarrowToBytes(const QString& text);
QByteArray MakeStringAFromWideBuffer(const char16_t* units, qsizetype n);

// A text file of any of the Japanese encodings (encoding 1 Shift_JIS, 2 ISO-2022-JP, 3 EUC-JP,
// 4 UTF-16; anything else: detected) as UTF-16 little-endian with CR LF line ends, for the editor.
// Null when the file cannot be read, is over MaxConvertedTextFileBytes, or is UTF-16 with CR LF
// already (the caller uses it unchanged). *outEncoding is the encoding used (4 until known),
// *outLineEnds the line end found: 1 CR LF, 2 CR, 3 LF. *tooLarge tells a file of another code than
// UTF-16 that is over the size: the caller must not read it as it stands.
ByteBuffer ReadTextFileAsUtf16(const QString& path, int encoding, qsizetype* length, int* outEncoding, int* outLineEnds,
                               bool* tooLarge = nullptr);
// The largest file ReadTextFileAsUtf16 converts, in bytes.
inline constexpr qint64 MaxConvertedTextFileBytes = 10 * 1024 * 1024;
// ReadTextFileAsUtf16 written to targetPath (replaced); false when nothing was converted.
bool ConvertTextFileToUtf16(const QString& sourcePath, int encoding, const QString& targetPath, int* outEncoding,
                            int* outLineEnds);

// Loads the spelling engine's library once; true while it is loaded.
bool LoadSpellEngineLibrary();
// A file can be created in the folder (it is removed again).
bool IsFolderWritable(const QString& folder);
