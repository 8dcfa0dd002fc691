#pragma once
// The user-tool manager: the user's tools and the run dialog's history, the buttons of the
// editor's and the mail window's tool bars, and the user's own button bitmaps. Here: the two
// sections it keeps in the second data file, the tables of available buttons and the mapping
// from a command to its button image.

#include "foundation/second_data_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <span>
#include <vector>

constexpr int kMaxUserTools = 50;
constexpr int kMaxRunHistory = kMaxToolMenuRecords;
constexpr int kMaxToolbarButtons = 50;
constexpr int kMaxToolBitmaps = 20;

// Commands the tool-bar lists treat specially.
constexpr quint32 kHelpCommand = 57669;               // "ヘルプの表示"
constexpr quint32 kStoredHelpCommand = 57668;         // how the editor list stores the help command
constexpr quint32 kEditorSettingsCommand = 32814;     // "エディタ設定"
constexpr quint32 kOldEditorSettingsCommand = 32881;  // "エディタ設定", dropped when a list is read
constexpr quint32 kMailerSettingsCommand = 33202;     // "メーラー部特有の設定": the image of both above
constexpr quint32 kNewAccountCommand = 33110;         // "新規アカウントの作成"
constexpr quint32 kFirstUserToolCommand = 32851;      // tools 1-20
constexpr quint32 kLastButtonToolCommand = 32870;
constexpr quint32 kFirstMoreUserToolCommand = 32989;  // tools 21-50
constexpr quint32 kLastUserToolCommand = 33018;
constexpr quint32 kSeparatorButton = 0;
// "アカウント設定": the sheet on the current account, which the frame also opens for an account it
// cannot receive for.
inline constexpr int kAccountSettingsCommand = 33150;

// A tool without a title is named by this text and its number (1-50).
inline constexpr char16_t kUnnamedToolText[] = u"ユーザーツール";
// A name of a button-name file is used when it has 1 to this many characters.
constexpr int kMaxButtonNameLength = 40;
// The button-name files of the template folder, and the most characters each may hold.
inline constexpr char16_t kMailerButtonNameFile[] = u"mbtnname.txt";
inline constexpr char16_t kEditorButtonNameFile[] = u"ebtnname.txt";
constexpr int kMaxButtonNameFileChars = 20480;

bool IsUserToolCommand(quint32 command);
// The tool number (1-50) of a user-tool command; 0 for other commands.
int UserToolNumber(quint32 command);

// One entry of a table of available buttons: the command and its built-in button name.
struct AvailableButton {
    quint32 command;
    const char16_t* name;
};
constexpr int kAvailableButtonCount = 69;
// The buttons in the order of the images of the built-in button strips.
extern const std::array<AvailableButton, kAvailableButtonCount> EditorAvailableButtons;
extern const std::array<AvailableButton, kAvailableButtonCount> MailerAvailableButtons;

struct UserToolRecord {
    enum : quint32 { Command = 0, Macro = 1, Separator = 2 };
    quint32 kind = Command;
    QString title;
    QString command;
    QString parameters;
    QString folder;
    quint32 dosCommand = 0;
    quint32 redirect = 0;
    quint32 minimized = 0;
    quint32 askParameters = 0;

    bool operator==(const UserToolRecord&) const = default;
};

// One command of the run dialog's history.
struct RunCommandRecord {
    QString command;
    QString parameters;
    QString folder;
    quint32 dosCommand = 0;
    quint32 redirect = 0;
    quint32 minimized = 0;

    bool operator==(const RunCommandRecord&) const = default;
};

class CMenuToolManeger {
public:
    // No tools, no history, both tool bars with their default buttons.
    CMenuToolManeger();
    virtual ~CMenuToolManeger() = default;

    // The tools section: uint32 history count (at most 20), the history records (three strings,
    // three uint32), uint32 tool count, the tools (uint32 kind, four strings, four uint32), uint32
    // editor button count and the identifiers, help written as 57668. A section that holds more
    // tools or editor buttons than their tables (50 each) is refused, not cut: a cut list would
    // lose the user's buttons without a word at the next save.
    qsizetype WriteToolsSection(DataFileWriter& out) const;
    static qsizetype GetToolsSectionSize(QByteArrayView bytes, qsizetype length);
    // Reads a section that GetToolsSectionSize accepted; 57668 becomes the help command again and
    // every 32881 is dropped.
    qsizetype ReadSection(QByteArrayView bytes);

    // The mailer buttons section: uint32 count (at most 50), then the identifiers; 32881 is
    // dropped when read.
    qsizetype WriteMailerButtons(DataFileWriter& out) const;
    qsizetype ReadMailerButtons(QByteArrayView bytes);
    static qsizetype GetMailerButtonsSize(QByteArrayView bytes, qsizetype length);

    // A user-tool command's menu text: the title of tool n (n counting the entries that are not
    // separators); an empty title or a missing tool gives kUnnamedToolText and n. Empty for other
    // commands.
    QString GetToolMenuText(quint32 command) const;
    // The name of entry index of the editor's (the mailer's) table of available buttons, as the
    // user renamed it in editorNameText (mailerNameText) unless raw; empty outside the table.
    QString GetButtonText(int index, bool raw = false) const;
    QString GetMailerButtonText(int index, bool raw = false) const;
    // Reads the button-name files of the template folder (UTF-16 text) into mailerNameText and
    // editorNameText; a missing file leaves its text empty. When the mailer's file is there but
    // cannot be read (too long, unreadable), the editor's is not read either.
    void LoadButtonNames();
    // With UseCustomButton on: the template folder's "utbt1.bmp", "utbt2.bmp", ... (at most
    // kMaxToolBitmaps) into toolBitmaps, up to the first that is missing or not a usable bitmap.
    // With it off toolBitmaps is emptied.
    void LoadToolButtonBitmaps();

    std::array<UserToolRecord, kMaxUserTools> tools;
    int toolCount = 0;
    std::array<RunCommandRecord, kMaxRunHistory> runHistory;
    int runHistoryCount = 0;
    std::array<quint32, kMaxToolbarButtons> editorButtons{};
    int editorButtonCount = 0;
    std::array<quint32, kMaxToolbarButtons> mailerButtons{};
    int mailerButtonCount = 0;
    std::span<const AvailableButton> editorButtonIds;
    std::span<const AvailableButton> mailerButtonIds;
    // The user's button bitmaps ("utbt" + n + ".bmp"), the files' bytes, at most 20.
    std::vector<QByteArray> toolBitmaps;
    // The user's button names: lines "built-in name=new name" CR LF ("mbtnname.txt", "ebtnname.txt").
    QString mailerNameText;
    QString editorNameText;
};

// The new name a button-name text gives the built-in name: the text after "name=" (at the start of
// the text or of a line) up to the next CR LF, used when it has 1 to kMaxButtonNameLength
// characters; otherwise the built-in name stays.
QString RenamedButton(const QString& nameText, const QString& builtIn);

// The program's user-tool manager.
CMenuToolManeger& TheMenuToolManager();

// The default button lists of the two bars.
std::span<const quint32> DefaultEditorButtons();
std::span<const quint32> DefaultMailerButtons();

// Where the user's bitmaps lie in each bar's image list: the first one's index and how many were
// added (both 0 when none).
extern int MailerToolImageFirst;
extern int MailerToolImageCount;
extern int EditorToolImageFirst;
extern int EditorToolImageCount;

// A command's button image: its index in the bar's table (the table's length when absent; 32814
// and 32881 take the image of 33202). With user images asked for, UseCustomButton on and bitmaps
// loaded, tools 1-20 whose bitmap made it into the bar's list take that image instead.
int GetEditorButtonImage(quint32 command, bool withUserImages);
int GetMailerButtonImage(quint32 command, bool withUserImages);

// The command's place in the mailer's (the editor's) table of available buttons, -1 when absent.
int FindToolbarButtonIndex(quint32 command, bool mailer);

// The command's image in the built-in strips: -1 for user tools and 33110; else its index in
// the editor table (inEditorTable set) or the mailer table (cleared), or -1.
int FindToolbarCommandImage(quint32 command, bool& inEditorTable);

// A tool bar's image list as far as the user's bitmaps go into it.
class ToolbarImageList {
public:
    virtual ~ToolbarImageList() = default;
    // Adds a bitmap (a .bmp file's bytes); its index, or -1 when it cannot be added.
    virtual int AddBitmap(const QByteArray& bitmap) = 0;
};

// Adds the user's bitmaps (with UseCustomButton on) to the list until one cannot be added, and
// records where they went for the mailer's bar or the editor's.
void LoadToolbarButtonImages(ToolbarImageList& imageList, bool forMailer);

// Makes the user-tool manager the owner of the tools and mailer-button parts of the second data
// file.
void InstallMenuToolDataFileSections();
