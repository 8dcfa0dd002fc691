#pragma once
// The move menu: up to 20 groups of up to 20 destination folders that the user arranges. Choosing
// an entry moves (or copies) the selected messages there; the move itself is the message list's.
// The groups are a section of the program data file; the menu is built anew each time it shows.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

class DataFileWriter;
class QWidget;

constexpr int kMoveMenuGroupCount = 20;
constexpr int kMoveMenuEntryCount = 20;
// The longest group title and entry name the dialog accepts.
constexpr qsizetype kMaxMoveMenuTextLength = 40;
// Entry i of group g is command kFirstMoveMenuCommand + 20 * g + i.
constexpr int kFirstMoveMenuCommand = 33851;
constexpr int kLastMoveMenuCommand = 34250;
// The single item of a move menu without entries.
constexpr int kEmptyMoveMenuCommand = 34252;

struct MoveMenuGroup {
    QString title;
    qint32 count = 0;
    // An empty name marks a separator, whose folder is empty too. Folders are status-file paths
    // relative to the data folder.
    std::array<QString, kMoveMenuEntryCount> names;
    std::array<QString, kMoveMenuEntryCount> folders;

    bool operator==(const MoveMenuGroup&) const = default;
};

using MoveMenuGroups = std::array<MoveMenuGroup, kMoveMenuGroupCount>;

// One item of a built menu: a command, a separator, or (in the pop-up) a group's submenu.
struct MoveMenuItem {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    int command = 0;
    QString text;
    int group = -1;  // the submenu's group

    bool operator==(const MoveMenuItem&) const = default;
};

class CMoveManeger {
public:
    CMoveManeger() = default;
    virtual ~CMoveManeger() = default;

    // Builds the submenus and the pop-up anew: a group with one entry shows it directly, a group
    // with more entries shows its submenu under its title, an empty group nothing; with no
    // entries at all the pop-up holds the single item "未登録".
    void BuildMenu();
    // Rebuilds the menu and shows it at the screen point; the chosen command, or 0.
    int ShowMenu(int x, int y, QWidget* owner);
    const std::vector<MoveMenuItem>& PopupItems() const { return popup_; }
    const std::vector<MoveMenuItem>& SubmenuItems(int group) const { return submenus_[group]; }
    bool HasSubmenus() const { return submenusBuilt_; }
    bool HasPopup() const { return popupBuilt_; }

    // The full path of an entry's folder; empty for a separator, an empty path or an index out of
    // range, and (after message 59652 with the folder's display path) when the folder's status
    // file does not exist.
    QString GetTargetFolder(int group, int index) const;

    // Group editing on a working copy: swap with the neighbour (nothing at the ends), remove.
    void MoveEntryUp(int group, int index);
    void MoveEntryDown(int group, int index);
    void DeleteEntry(int group, int index);
    void CopyGroups(const MoveMenuGroups& source);

    // The section of the program data file: uint32 group count (20 when written), then per group
    // the title, uint32 entry count and that many (name, folder) pairs. GetSectionSize gives the
    // section's length at the start of bytes, or 0 when it is invalid (group count outside 1-20,
    // entry count outside 0-20, a pair that does not lie whole within length).
    static qsizetype GetSectionSize(QByteArrayView bytes, qsizetype length);
    qsizetype WriteSection(DataFileWriter& out) const;
    qsizetype ReadSection(QByteArrayView bytes);

    MoveMenuGroups groups;

private:
    static bool IsEntry(const MoveMenuGroup& group, int index) { return index >= 0 && index < group.count; }
    static MoveMenuItem EntryItem(const MoveMenuGroup& group, int g, int index);
    MoveMenuGroup* Group(int group);

    std::array<std::vector<MoveMenuItem>, kMoveMenuGroupCount> submenus_;
    std::vector<MoveMenuItem> popup_;
    bool submenusBuilt_ = false;
    bool popupBuilt_ = false;
};

// The program's move menu.
CMoveManeger& TheMoveManager();

// Makes the move menu the owner of its section of the program data file.
void InstallMoveMenuDataFileSection();
