#pragma once
// The names of the macros in the macro folder, as the dialogs that choose a macro list them. The
// macro subsystem installs its own list (it rescans the folder and honours the administrator's
// switch); without it the names are those of the macro files found in the folder. Tests install
// a fake.

#include <QStringList>

// The most macros a list holds.
inline constexpr int kMaxMacroListEntries = 400;
// The extension of a macro file, without the dot.
inline constexpr char16_t kMacroFileExtension[] = u"mac";

class MacroListSource {
public:
    virtual ~MacroListSource() = default;
    virtual QStringList MacroNames() = 0;
};
// Installs the source (null: the folder's files); returns the one installed before.
MacroListSource* SetMacroListSource(MacroListSource* source);

// Rescans and returns the macro names, at most kMaxMacroListEntries.
QStringList LoadMacroList();
