#pragma once
// The Japanese codecs applied to whole strings where mail text needs them: half-width katakana
// widened before anything is encoded as ISO-2022-JP (which has none), ISO-2022-JP and EUC-JP
// turned into Shift_JIS before display or matching, and Shift_JIS encoded as ISO-2022-JP for the
// editor's conversion commands and for plug-ins. "A string of byte values" is a text whose every
// character holds one byte.

#include <QByteArray>
#include <QString>

// Every run of U+FF61-U+FF9F replaced by its full-width form, a run at a time so that a sound
// mark joins the letter before it.
QString HalfWidthKanaToFullWidth(const QString& text);
// A string of Shift_JIS byte values encoded as ISO-2022-JP, line ends kept.
QString ConvertSjisToJis(const QString& text);
// Shift_JIS bytes encoded as ISO-2022-JP, with the vendor extension rows.
QByteArray EncodeIso2022JpStringA(const QByteArray& bytes);
// When the first 4,096 characters hold an ISO-2022-JP escape, decoded to Shift_JIS in place.
void ConvertJisToSjisInPlace(QString& text);
void ConvertJisToSjisExtInPlace(QByteArray& bytes);
QByteArray DecodeJisBytesExt(const char* bytes, qsizetype n);
// For two bytes or more, EUC-JP to Shift_JIS with the extension rows; shorter input is copied.
QByteArray DecodeEucBytesExt(const char* bytes, qsizetype n);
// When b (three characters or more) looks like EUC-JP, b and, when it looks so too, a are
// converted to Shift_JIS; true then. Otherwise nothing changes.
bool ConvertEucPair(QString& a, QString& b);
// ConvertEucPair while the EUC view switch is on; false otherwise.
bool ConvertEucPairIfEnabled(QString& a, QString& b);
