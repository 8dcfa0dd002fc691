#pragma once
// Charset numbers and code pages: the code page a send charset uses, the charset an account's
// receive setting names, the own tables of the ISO-8859 variants that the system has no code page
// for, the Shift_JIS test of outgoing text, and the system's code-page conversion itself.
//
// Code pages keep their Windows numbers (932 Shift_JIS, 50220 ISO-2022-JP, 51932 EUC-JP, 65000
// UTF-7, 65001 UTF-8, ...); 0 is the system code page (932).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

constexpr int kNoCodePage = -1;
constexpr int kSystemCodePage = 0;

// The code page of a send-charset index of the outgoing assembly; kNoCodePage for an unknown one.
int SendCharsetToCodePage(int index);
// The charset number of an account's receive-charset setting (3, Shift_JIS, for unknown values).
int AccountCharsetToNumber(int setting);

// Charset numbers 30-36 (ISO-8859-10, -11, -14 for -12, -13, -14, -15, -16): a byte below 160 is
// its own code point, the others come from the charset's table. Other numbers: bytes as characters.
QString DecodeSingleByteCharset(int charsetNumber, const char* bytes, qsizetype length);

// True when Shift_JIS can carry the text: no character needs the default character, and, with
// UseUtfForExtendedKanji on, none is an IBM extension character. An empty text can.
bool CanEncodeInShiftJis(const QString& text);

// The system's code-page conversion in its default mode: undecodable bytes become a replacement
// character, unmappable characters the default character ('?', usedDefault set). nullopt when the
// code page cannot be converted at all.
std::optional<QString> CodePageBytesToText(int codePage, QByteArrayView bytes);
std::optional<QByteArray> TextToCodePageBytes(int codePage, QStringView text, bool* usedDefault = nullptr);
