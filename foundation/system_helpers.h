#pragma once
// Small system helpers many windows share: the interface language, the menu-text mnemonic, the
// version answers of the system libraries, text blocks for the clipboard, the out-of-memory box
// in both languages, caret positions in address fields, and what the foundation asks of the main
// window.

#include <QString>
#include <QStringView>
#include <memory>

// Nonzero when the user interface is in English; the shell sets it at start-up.
extern int EnglishInterface;

// The menu text without its mnemonic mark, and the mnemonic (low 8 bits of its character, 0 when
// none). English: every '&' goes and the character after one is the mnemonic. Japanese: the text
// ends before the first '(' followed by '&' (or 0x1E), whose character after that is the mnemonic.
QString StripMenuMnemonic(QStringView text, char& mnemonic);

// Linux has no shell or common-controls library whose version could be asked: both answer a
// fixed modern version, 6.0, so every feature gated on them is on.
constexpr int kShellVersionMajor = 6;
constexpr int kShellVersionMinor = 0;
bool GetShellVersion(int* major, int* minor);

// A zero-filled block of n + 1 UTF-16 units holding the first n characters of the text and a
// terminating NUL; null, after the out-of-memory box, when it cannot be allocated.
std::unique_ptr<char16_t[]> GlobalAllocText(QStringView text, qsizetype n);

// Whether bytes (0: one megabyte) could be allocated now; the out-of-memory box when not.
bool CanAllocateGlobal(qsizetype bytes);

// MessageBoxById, except the out-of-memory box, which is shown in the interface language.
int MessageBoxByIdBilingual(int id, unsigned type);
// The texts of the English out-of-memory box.
extern const char16_t OutOfMemoryBoxTextEnglish[];

// How many interface languages the language lists offer in the current language.
int GetLanguageItemCount();
constexpr int kLanguageItemCountEnglish = 27;
constexpr int kLanguageItemCountJapanese = 32;

// The caret position n of an address field, limited to the text unless AsisCompleteType is 2.
int LimitPositionToText(QStringView text, int n);
int GetTextLengthForControl(QStringView text);

// What the foundation needs of the main window. The shell installs its own; without one nothing
// is shown and the answers are neutral.
class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;
    // True when the attachment pane exists and lists at least one file.
    virtual bool AttachPaneHasItems() = 0;
    // The message beep of the given BeepSoundType.
    virtual void Beep() = 0;
};
MainWindowServices* SetMainWindowServices(MainWindowServices* services);
MainWindowServices* InstalledMainWindowServices();

bool MainAttachPaneHasItems();
// The beep of a refused input, when a main window is installed.
void MessageBeep();
