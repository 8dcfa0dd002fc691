#pragma once
// Division of long outgoing mail into message/partial parts (RFC 2046, 5.2.2): the pieces, the
// part bodies and Content-Type lines, and the test that refuses division of uuencoded or BinHex
// messages. The part headers and the queueing of the parts are CSmtpManeger members
// (smtp_manager.h); the cutting into pieces is CMailManeger::SplitTextForDivision.
//
// The pieces of a message, concatenated in order, are exactly its text without dot-stuffing and
// without the end-of-data line; the body of every part, as a receiver reads it, is its piece
// (a piece that does not end with a line end gets the CR LF that SMTP needs).

#include <QString>
#include <QtGlobal>

// The sending account's division of long mail: the switch and the size in KiB.
struct DivisionSettings {
    bool divide = false;
    int sizeKb = 0;
};

// The most pieces a message may be divided into.
inline constexpr int kMaxDivisionPieces = 200;

// The division size in characters: KiB x 1024, divided by 10 when ShorterDividing is on.
qsizetype DivisionLimitChars(int sizeKb);

// "Content-Type: message/partial;" CR LF, TAB "total=" n ";" CR LF, TAB "id=" quoted ";" CR LF,
// TAB "number=" i CR LF.
QString MakePartialContentType(int total, int number, const QString& id);
// The piece dot-stuffed, then the end-of-data line; the line end before "." is added only when
// the piece does not already end with one.
QString MakePartialBody(const QString& piece);
// The partial id of a message from its sender: a unique name, "_" and the address from its "@" on.
QString MakePartialId(const QString& sender);
// True for a multipart/mixed message that holds a uuencoded (or, with MakeOldTypeHeader, an
// application/x-uuencode) or a BinHex part: such parts cannot be divided.
bool IsUuencodeOrBinHexMessage(const QString& text);
