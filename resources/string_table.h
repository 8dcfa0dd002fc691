#pragma once
// The program's string table: message and label texts by their numeric ids.

#include <QString>

// The text of id; a null QString when the table has no such id.
QString StringTableText(int id);
bool StringTableHas(int id);
