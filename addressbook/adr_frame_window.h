#pragma once
// CAdrFrame: the address-book window, a top-level window with the tree of books and groups, the
// list of entries and the entry form. It edits its own working copy of all books (editing mode), or
// lets a composition pick addresses (picking mode); nothing reaches disk before a save.

#include "addressbook/adr_window_settings.h"
#include "addressbook/adr_working_books.h"

#include <QMainWindow>
#include <QPointer>
#include <QSplitter>

#include <array>
#include <utility>
#include <vector>

class CAdrForm;
class CAdrList;
class CAdrListView;
class CAdrTree;
class QLabel;
class QMenu;

inline constexpr int kAddressBookCommand = 33094;
inline constexpr int kAdrNewAddressCommand = 35254;
inline constexpr int kAdrNewGroupCommand = 35253;
inline constexpr int kAdrNewBookCommand = 35252;
inline constexpr int kAdrSaveCommand = 35261;
inline constexpr int kAdrNicknameCommand = 33848;
inline constexpr int kAdrLdapCommand = 35265;
inline constexpr int kAdrImportCommand = 35267;
inline constexpr int kAdrExportCommand = 35268;
inline constexpr int kAdrSaveCloseCommand = 35250;
inline constexpr int kAdrCloseCommand = 35262;
inline constexpr int kAdrCloseNoSaveCommand = 35251;
inline constexpr int kAdrRenameCommand = 35255;
inline constexpr int kAdrSelectAllCommand = 35256;
inline constexpr int kAdrDeleteCommand = 33098;
inline constexpr int kAdrFindCommand = 35266;
inline constexpr int kAdrFirstGroupCommand = 33797;
inline constexpr int kAdrLastGroupCommand = 33846;
inline constexpr int kAdrPropertyCommand = 33847;
inline constexpr int kAdrOptionCommand = 35260;
inline constexpr int kAdrHelpCommand = 35263;
inline constexpr int kAdrComposeToCommand = 33209;
inline constexpr int kAdrHelpTopic = 98630;
inline constexpr int kAdrMenuResource = 394;
inline constexpr int kAdrToolBarResource = 413;
inline constexpr int kMaxPickingRows = 620;
inline constexpr int kMaxPickedPerKind = 200;
inline constexpr int kPickingKinds = 4;  // To, Cc, Bcc (Followup-To), Reply-To

// The lists a picking reads and hands back: To, Cc, Bcc, Reply-To.
using PickedAddressLists = std::array<QStringList, kPickingKinds>;

// What the window that opened a picking is told when the user confirms it.
class AdrPickingOwner {
public:
    virtual ~AdrPickingOwner() = default;
    virtual void OnAddressesPicked(class CAdrFrame& frame) = 0;
    // The window behind the owner, by which a closing page finds the picking it opened.
    virtual const QWidget* OwnerWindow() const { return nullptr; }
};

// The window's two splitters: the tree beside the rest, the list above the form.
class CAdrSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;
};

class CAdrFrame : public QMainWindow {
public:
    enum Mode { PickingMode = 0, EditingMode = 1 };
    explicit CAdrFrame(int mode, QWidget* mainWindow = nullptr);
    ~CAdrFrame() override;

    // The two entry points: each first closes the window of the other mode and gives up when it
    // stays open. An open window of the same mode comes to the front.
    static CAdrFrame* OpenForEditing(QWidget* mainWindow);
    static CAdrFrame* OpenForPicking(QWidget* mainWindow);
    static CAdrFrame* EditingWindow();
    static CAdrFrame* PickingWindow();
    // Asks both windows to close; false when one stays open.
    static bool CloseAddressBookWindows();

    void RestorePlacement(QWidget* mainWindow);
    AdrWorkingCopy& Books() { return books_; }
    bool IsEditingMode() const { return mode_ == EditingMode; }
    int CurrentBook() const;
    void MarkModified() { books_.modified = true; }
    bool IsModified() const { return books_.modified; }
    void SetBookTitle(const QString& book);
    void ShowAddressCount(int count);
    // 0 tree, 1 list, 2 form.
    void ActivatePane(int pane);
    void RunCommand(int id);
    bool IsCommandEnabled(int id) const;
    // Saves; false (modified flag kept, the book named in the status bar) when a write failed.
    bool Save();

    CAdrTree* Tree() const { return tree_; }
    CAdrList* List() const { return list_; }
    CAdrListView* ListView() const { return listView_; }
    CAdrForm* Form() const { return form_; }
    const MemoColumnNames& MemoNames() const { return memoNames_; }
    // adr.ini and adrfind.his as read at the opening, with the changes since.
    const AdrWindowSettings& WindowSettings() const { return settings_; }

    // ---- Picking
    void LoadPickingRows(bool news, int targetKind, const PickedAddressLists* record, AdrPickingOwner* owner);
    void GetPickedAddresses(PickedAddressLists& record) const;
    std::vector<std::pair<int, QString>>& PickingRows() { return pickingRows_; }
    bool IsNews() const { return news_; }
    int TargetKind() const { return targetKind_; }
    void SetTargetKind(int kind) { targetKind_ = kind; }
    // The form's OK: the owner copies the rows, then the window saves and closes.
    void ConfirmPicking();
    // The owner's window is going away: when the picking is its, the link is dropped and the
    // window closes (the rows picked since the last OK are lost).
    static void ReleasePickingOwner(const QWidget* ownerWindow);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static CAdrFrame* OpenInMode(int mode, QWidget* mainWindow);
    void BuildMenus();
    void FillGroupMenu();
    void NewBook();
    void NewGroup();
    void NewAddress();
    void RenameBook();
    void AddToGroup(int index);
    void StoreSizes();
    void EditOptions();
    void WriteWindowSettings();

    int mode_;
    AdrWorkingCopy books_;
    AdrWindowSettings settings_;
    MemoColumnNames memoNames_;  // in effect until the window closes; settings_ holds them as set
    CAdrTree* tree_ = nullptr;
    CAdrList* list_ = nullptr;
    CAdrListView* listView_ = nullptr;
    CAdrForm* form_ = nullptr;
    CAdrSplitter* outer_ = nullptr;
    CAdrSplitter* inner_ = nullptr;
    QLabel* countPane_ = nullptr;
    QMenu* groupMenu_ = nullptr;
    QStringList groupMenuNames_;
    std::vector<std::pair<int, QString>> pickingRows_;
    bool news_ = false;
    int targetKind_ = -1;
    AdrPickingOwner* owner_ = nullptr;
};
