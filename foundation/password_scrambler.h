#pragma once
// Stored-password scrambler.
//
// THIS IS A SCRAMBLER, NOT ENCRYPTION. It keeps passwords in the program's files unreadable at a
// glance and nothing more: there is no user key, every constant is built into the program, and
// anyone holding this source (or the program) can turn a stored form back into the password.
// Protect the data folder with the file system's permissions; never present this as a secret store.
//
// Three stored forms exist; the reader tells them apart by their first characters:
//  - character form: every character becomes one scrambled byte, widened to 16 bits with the
//    byte's top bit copied into the upper byte, so its first unit lies in 0x0001-0x007F or
//    0xFF80-0xFFFF;
//  - block form (the [Settings] switch NewTypePass): two marker units 0xFFFF, a 256-unit block
//    that hides the first eight characters among MD5 filler, then the character form of the
//    rest;
//  - wide form: kWideFormMarker (outside both ranges above), two units per UTF-16 unit, then two
//    units of check value. The two older forms keep only the low byte of each character, and a
//    character whose scrambled byte is zero cannot be stored at all; whenever the older form
//    would not give the password back exactly, the wide form is written instead, so every UTF-16
//    password survives.
// A stored form that is damaged (a block whose check byte or filler does not match, a wide form
// whose check value does not match, a character form holding a unit that the character layer
// never writes) reads back as the empty string rather than as a wrong password.
//
// The constants in password_scrambler.cpp are part of the file format: stored passwords depend on
// them. They were chosen once and must never change.

#include <QChar>
#include <QString>
#include <array>

// The [Settings] switch NewTypePass that adds the block layer; the shell sets it when it reads
// [Settings]. Off until then.
void SetNewTypePass(bool on);
bool IsNewTypePassOn();

// Turns a password into its stored form in place, just before it is written. Empty stays empty.
void ScrambleStoredPassword(QString& password);
// Turns a stored form back into the password in place, just after it is read. Empty stays empty;
// a damaged form gives the empty string.
void UnscrambleStoredPassword(QString& stored);

// The per-character layer alone:
// each character at position i becomes (its code + i) reduced to 8 bits, rotated within the
// byte, widened with the top bit copied into the upper byte. Only the low byte of a character
// survives the round trip.
void ApplyCharacterLayer(QString& text);
void RemoveCharacterLayer(QString& text);

// The character layer, or the wide form when the character layer would not give the text back
// exactly; the reverse tells the two apart by the wide form's marker (the plain scrambling of the
// second data file's short texts).
void ScrambleCharacterForm(QString& text);
void UnscrambleCharacterForm(QString& stored);

// The block layer over a text already in character form.
QString ScrambleSecondLayer(const QString& text);
// The text with the block layer removed; unchanged when it is not in block form; empty when the
// block is damaged.
QString UnscrambleSecondLayer(const QString& stored);

// The 256-unit block of a text (empty for an empty text), and the text read back from a block:
// empty when the block is not 256 units, its length is not 1 to 8 or its check byte is wrong.
QString ScrambleBlock(const QString& text);
QString UnscrambleBlock(const QString& block);

// The 256 hexadecimal filler characters of a text: Md5Hex of the text followed by each salt.
QString MakeScrambleFiller(const QString& text);

// Bit access by table position (ten times the bit number; bit p is bit 7 - p % 8 of the low byte
// of unit p / 8). Positions outside the block are ignored (Get gives false).
void SetBlockBit(QString& block, int tablePosition, bool value);
bool GetBlockBit(const QString& block, int tablePosition);

using BlockPositions = std::array<int, 8>;
void WriteBlockLength(QString& block, int length);
int ReadBlockLength(const QString& block);
void WriteBlockByte(QString& block, unsigned char value, const BlockPositions& positions);
unsigned char ReadBlockByte(const QString& block, const BlockPositions& positions);
void WriteBlockCheck(QString& block, int length);
// The byte found at the check positions of the length; compare it with kBlockCheckByte.
unsigned char ReadBlockCheck(const QString& block, int length);

constexpr int kScrambleBlockLength = 256;
constexpr char16_t kBlockMarker = 0xFFFF;
constexpr char16_t kWideFormMarker = 0x2116;
constexpr unsigned char kBlockCheckByte = 0xD4;
