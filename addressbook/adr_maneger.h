#pragma once
// The address-book manager: operations on books and their groups, the nickname table and the
// address index. One global instance lives for the whole run (TheAdrManeger()).
//
// Books are read and written on the user-interface thread. The index is rebuilt on the
// user-interface thread and read from any thread: a reader holds the snapshot it took, so it sees
// the old index or the new one, never one being built.

#include "addressbook/address_book.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class AddressIndex;

// Groups.
inline constexpr int kMaxMemberGroups = 30;      // groups one entry may belong to
inline constexpr int kMaxGroupAncestors = 5;     // a parent has fewer, so trees have 6 levels
inline constexpr int kMaxGroupWalkSteps = 7;     // walks up a (hand-edited, maybe cyclic) tree stop here
inline constexpr int kMaxGroupNameLength = 60;   // in the dialogs
inline constexpr int kMaxGroupAddresses = 200;   // addresses one group expands to
inline constexpr int kMaxListedGroupNames = 30;  // parent lists
inline constexpr char16_t kRootGroupItem[] = u"ルート ";
// No blank, comma or at sign; not empty.
bool IsValidGroupName(const QString& name);

// Nicknames.
inline constexpr int kMaxNicknames = 100;
inline constexpr int kMaxNicknameLength = 30;
inline constexpr int kMaxNicknameAddressLength = 200;
inline constexpr char16_t kNicknameFileName[] = u"NickName.nic";
// The nickname file holds at most this many characters: what 100 pairs of the longest nickname and
// the longest address text take with their line ends, so every table the dialog can make is written
// whole and read back.
inline constexpr qsizetype kMaxNicknameFileCharacters
    = qsizetype(kMaxNicknames) * (kMaxNicknameLength + 2 + kMaxNicknameAddressLength + 2);
struct NicknamePair {
    QString nickname;
    QString address;  // put into the recipient list unchanged
};
using NicknameTable = std::array<NicknamePair, kMaxNicknames>;
// 1 to 30 characters, no blank, comma or at sign.
bool IsValidNickname(const QString& nickname);

// Index row flags, from the words "*disp*" and "*reply*" in the memo line.
inline constexpr quint8 kIndexFlagDisplay = 1;
inline constexpr quint8 kIndexFlagReply = 2;

class CAdrManeger {
public:
    CAdrManeger();
    ~CAdrManeger();
    CAdrManeger(const CAdrManeger&) = delete;
    CAdrManeger& operator=(const CAdrManeger&) = delete;

    // ---- Books
    // Writes the whole book in one piece, replacing its file by one rename; false (the old file
    // kept) when it cannot be written or the text would be too long to read back.
    static bool WriteAddressBookFile(const AddressBookRecord& book);
    // Every book of the address folder, at most kMaxAddressBooks, in name order; a book that fails
    // to read is skipped and the next takes its place.
    static std::vector<AddressBookRecord> LoadAddressBooks();
    // The same into the caller's records (at most records.size()); the number read.
    static int LoadAddressBooks(std::span<AddressBookRecord> records);
    static bool ReadDefaultBook(AddressBookRecord& record, int maxEntries);
    static bool ReadBookByName(const QString& name, AddressBookRecord& record, int maxEntries);
    // The names of all books in load order; 0 after a beep when there is none.
    static int ListAddressBookNames(QStringList& names);
    // Writes each book under the wait cursor; true only when every write succeeded.
    static bool SaveAddressBooks(std::span<const AddressBookRecord> books);
    // Deletes quietly the file of each listed name that no book of the array carries.
    static void DeleteRemovedBookFiles(std::span<const AddressBookRecord> books, const QStringList& names);
    static int CountGroupEntries(const AddressBookRecord& book);
    static void RemoveEmptyEntries(AddressBookRecord& book);
    // Moves the books after index one place down; the caller lowers its count.
    static void RemoveBookAt(std::span<AddressBookRecord> books, int index);
    static void CopyAddressBook(const AddressBookRecord& source, AddressBookRecord& target);
    // Clears the five memos, fills them from the line without its mark prefix, returns the mark.
    static int ParseMemoLine(const QString& line, std::array<QString, kMemoFieldCount>& memos);

    // ---- Groups (one book). flags: one int per entry, nonzero for the selected ones.
    static int GetMemberGroups(const QString& displayLine, QStringList& names);
    static bool IsGroupMember(const QString& displayLine, const QString& group, int* count = nullptr);
    static int MarkGroupMembers(const AddressBookRecord& book, const QString& group, std::span<int> flags);
    static bool GroupHasMembers(const AddressBookRecord& book, const QString& group);
    // Members of the group, or every address entry when the group is empty: their entry indexes.
    static int GetGroupMembers(const AddressBookRecord& book, const QString& group, std::vector<int>& indexes);
    // Group entries whose parent is the name; the top-level groups when it is empty.
    static int GetChildGroups(const AddressBookRecord& book, const QString& parent, std::vector<int>& indexes);
    // For a pane that shows the book as a tree: the address entries placed in the group by their
    // display lines (for an empty group, the entries of no group), and the groups inside the group
    // (the top-level groups for an empty one), at most limit of them.
    static int FindEntriesByAddressLine(const AddressBookRecord& book, const QString& group, std::vector<int>& indexes);
    static int FindEntriesByNameAndAddress(const AddressBookRecord& book, const QString& group,
                                           std::vector<int>& indexes, int limit);
    static bool GroupExists(const QString& name, const AddressBookRecord& book);
    static int FindGroupIndex(const QString& name, const AddressBookRecord& book);
    static bool GetParentGroup(const AddressBookRecord& book, int index, QString* parentName, int* parentIndex);
    // Outermost first; either output may be null.
    static int GetGroupAncestors(const AddressBookRecord& book, int index, QStringList* names,
                                 std::vector<int>* indexes);
    static bool IsGroupWithin(const QString& name, const QString& ancestor, const AddressBookRecord& book);
    static int ListGroupNames(const AddressBookRecord& book, QStringList& names, bool limitDepth);
    static void AddEntriesToGroup(AddressBookRecord& book, std::span<const int> flags, const QString& group);
    static QString RemoveGroupFromLine(const QString& displayLine, const QString& group, bool* wasMember = nullptr);
    static void RemoveEntriesFromGroup(AddressBookRecord& book, std::span<const int> flags, const QString& group);
    static bool RenameGroup(AddressBookRecord& book, const QString& oldName, const QString& newName);
    static void RenameParentOfChildGroups(AddressBookRecord& book, const QString& oldName, const QString& newName);
    static void MoveChildGroups(AddressBookRecord& book, const QString& oldParent, const QString& newParent);
    static void SetGroupParent(AddressBookRecord& book, int index, const QString& parent);
    // The members' addresses from the first book (in array order) where the group has members.
    static int ListGroupMemberAddresses(std::span<const AddressBookRecord> books, const QString& group,
                                        QStringList& addresses, bool bare);
    // The same over all books of the address folder.
    static int ExpandGroupName(const QString& group, QStringList& addresses, bool bare);
    // Group names in a recipient list (capacity list.size()) replaced by their members: the new
    // count, count unchanged when nothing needs expanding, -1 (list unchanged) when it would
    // overflow the capacity.
    static int ExpandGroupsInRecipientList(std::span<QString> list, int count, bool bare);

    // ---- Nicknames (user-interface thread)
    bool ReadNicknameFile();
    bool WriteNicknameFile();
    int GetNicknames(NicknameTable& pairs) const;
    bool SetNicknames(const NicknameTable& pairs, int count);
    // Items that equal a nickname exactly become its address text; true when one did.
    bool ExpandNicknamesInList(std::span<QString> list, int count) const;

    // ---- Address index
    // Rebuilds the index from all books of the folder, or from the books given (none given: the
    // old index stays). Does nothing unless one of the settings that use the index is on.
    void BuildAddressIndex();
    void BuildAddressIndex(std::span<const AddressBookRecord> books);
    void AddBookEntriesToIndex(const AddressBookRecord& book, int first, int end);
    // Look-ups: safe from any thread.
    QString LookupDisplayNameForAddress(const QString& address, int flagMask) const;
    QString FindNameForAddress(const QString& address, int flagMask) const;
    QString MakeNameAndAddress(const QString& text) const;
    void ReplaceNameFromBook(std::span<QString> list, int count) const;
    QString MatchAddressForRule(const QString& text) const;
    bool IsAddressInBooks(const QString& address, bool exact) const;
    QString CompleteAddressText(const QString& typed, bool* exact) const;
    // The snapshot a reader holds for several look-ups; null when there is no index.
    std::shared_ptr<const AddressIndex> CurrentIndex() const;

private:
    void ReplaceIndex(std::shared_ptr<const AddressIndex> index);

    int nicknameCount_ = 0;
    NicknameTable nicknames_;
    // The pointer is copied and replaced under the lock; the index it points to never changes, so
    // a reader uses its copy without the lock. (GCC 12's std::atomic<std::shared_ptr> releases its
    // internal lock too weakly after a load, which ThreadSanitizer rightly reports as a race.)
    mutable std::mutex indexLock_;
    std::shared_ptr<const AddressIndex> index_;
};

CAdrManeger& TheAdrManeger();
