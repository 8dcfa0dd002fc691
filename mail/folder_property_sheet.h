#pragma once
// The folder property sheet and its message page: the page edits a folder's defaults for new
// messages, replies and forwards (one kind at a time, all three kept in its record), the folder's
// font and icon and its account's icon. The opener loads the record before the sheet runs and
// saves it after OK; the folder display page of the views joins the sheet beside this page.
//
// The address dialog, the template lists and their editors, the address-book window and the
// folder tree's standard folders are reached through FolderPropertyPageServices, which the
// program installs at start-up.

#include "mail/folder_properties.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// The program's template lists the page offers, in the order of its combos.
enum FolderTemplateList : int {
    kSignatureTemplates = 0,
    kFixedSubjectTemplates = 1,
    kFixedBodyTemplates = 2,
    kReplyHeaderTemplates = 3,
    kForwardHeaderTemplates = 4,
};
constexpr int kFolderTemplateListCount = 5;

// To, Cc, Bcc and Reply-To as the address dialog takes and gives them.
using FolderAddressLists = std::array<QStringList, 4>;

class FolderPropertyPageServices {
public:
    virtual ~FolderPropertyPageServices() = default;

    // The titles of one of the program's template lists.
    virtual QStringList TemplateTitles(int list)
    {
        (void)list;
        return {};
    }
    // The list's editor on a copy of its titles with selected chosen; true on OK, with the edited
    // titles in titles.
    virtual bool EditTemplates(int list, QStringList& titles, const QString& selected, QWidget* parent)
    {
        (void)list, (void)titles, (void)selected, (void)parent;
        return false;
    }
    // The edited titles replace the program's list and its index file is saved.
    virtual void ReplaceTemplateTitles(int list, const QStringList& titles) { (void)list, (void)titles; }

    // The address dialog on the four lists (start: the list shown first, 0 To to 3 Reply-To);
    // true on OK with the lists changed in place.
    virtual bool RunAddressDialog(FolderAddressLists& lists, int start, bool directInput, QWidget* parent)
    {
        (void)lists, (void)start, (void)directInput, (void)parent;
        return false;
    }
    // The addresses picked in the address-book window for the page: To, Cc and Bcc.
    virtual std::array<QStringList, 3> PickedAddresses() { return {}; }
    // The address-book window drops its link to the page, and closes, when it still points at it.
    virtual void ReleaseAddressBookWindow(const QWidget* page) { (void)page; }

    // The folder tree's image of its first standard folder, and the status paths of the active
    // account's inbox, sent box, waiting box, drafts box, trash and reserved-sending box.
    virtual int FirstStandardFolderImage() { return 0; }
    virtual QStringList ActiveAccountStandardFolders() { return {}; }

    // Qt's font dialog on the font, offering fixed-pitch fonts only when asked; true on OK.
    virtual bool ChooseFont(QFont& font, bool fixedPitchOnly, QWidget* parent);
};

// Null restores the defaults. Returns the previous object.
FolderPropertyPageServices* SetFolderPropertyPageServices(FolderPropertyPageServices* services);
FolderPropertyPageServices& TheFolderPropertyPageServices();

// The kind the page edits (0 new, 1 reply, 2 forward); kept from one opening to the next.
extern int FolderPropertyEditKind;

// A preview of one image of the folder tree's list: white, the 16x16 image centred.
class FolderImagePreview : public QPushButton {
    Q_OBJECT
public:
    explicit FolderImagePreview(QWidget* parent) : QPushButton(parent) {}
    void SetImage(const QPixmap& image);
    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kSide = 22;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
};

class CFolderPropertyDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 215;
    // Control ids, kept as the controls' object names.
    static constexpr int kNewRadioId = 799, kReplyRadioId = 800, kForwardRadioId = 801, kGroupId = 802;
    static constexpr int kToButtonId = 635, kToEditId = 636, kCcButtonId = 637, kBccButtonId = 638,
                         kReplyToButtonId = 639;
    static constexpr int kSignatureButtonId = 640, kSignatureComboId = 641, kSubjectButtonId = 642,
                         kSubjectComboId = 643, kBodyButtonId = 644, kBodyComboId = 645, kReplyHeaderButtonId = 646,
                         kReplyHeaderComboId = 647, kForwardHeaderButtonId = 648, kForwardHeaderComboId = 649;
    static constexpr int kFromEditId = 803, kQuoteEditId = 804, kApplyToSubfoldersId = 808;
    static constexpr int kCustomFontCheckId = 704, kFontButtonId = 739, kFontSampleId = 741,
                         kFontForEditingCheckId = 705;
    static constexpr int kCustomIconCheckId = 692, kFolderIconComboId = 693, kFirstFolderPreviewId = 694,
                         kAccountIconComboId = 702, kAccountPreviewId = 703;
    static constexpr int kFolderPreviewCount = 8;
    static constexpr int kIconChoices = 11;
    // The window message of the address-book window: addresses were picked for this page.
    static constexpr unsigned kAddressesPickedMessage = 0x0400 + 100;
    // The folder tree's images: custom folder icons start here, eight states each; the fixed
    // images of an ordinary folder's states; account icons and the standard account image.
    static constexpr int kFirstCustomFolderImage = 67;
    static constexpr std::array<int, 8> kOrdinaryFolderImages = {0, 3, 5, 6, 1, 4, 7, 8};
    static constexpr int kAccountImageOffset = 8;
    static constexpr int kStandardAccountImage = 2;
    // A font whose device height would pass this is made smaller.
    static constexpr int kMaxFontDeviceHeight = 100;

    explicit CFolderPropertyDialog(QWidget* parent = nullptr);
    ~CFolderPropertyDialog() override;

    // Filled by the opener before the sheet runs, read back after OK.
    int customIconFlag = 0;      // check 692, the setting UseCustomIcon
    int applyFontToEditing = 0;  // check 705, the setting EnableCustomFontForEditting
    FolderPropertyRecord record;
    const QList<QPixmap>* imageList = nullptr;  // the folder tree's images, not owned
    int accountIconKind = 0;                    // 0 to 10
    QString folderPath;

    // Moves the members into the controls and shows the kind last edited.
    void OnInitDialog();
    // Collects the shown kind and the page's other fields into the members.
    bool OnOK();

    // A change of kind from the radio buttons.
    void SelectKind(int kind);
    void OnAddressButton(int list);
    void OnTemplateButton(int list);
    void OnFontButton();
    void OnToEditChanged();
    void OnAddressesPicked();

    // The image of the folder tree that the folder preview of a state, or the account preview,
    // shows for the chosen icons.
    int FolderPreviewImage(int state) const;
    int AccountPreviewImage() const;

    // The caption of the sheet: "フォルダプロパティ : " and the folder's display path.
    static QString SheetCaption(const QString& displayPath);

protected:
    bool event(QEvent* event) override;

private:
    void CollectKind(int kind);
    void ShowKind(int kind);
    FolderPropertyRecord::AddressLists& KindLists(int kind);
    QString& KindSignature(int kind);
    QString& KindFrom(int kind);
    QString& KindQuote(int kind);
    bool IsNewsFolder() const;
    void FillTemplateCombo(int list, const QString& selected);
    QString ComboTitle(int list) const;
    void ShowFontSample();
    void UpdatePreviews();
    QPixmap Image(int index) const;

    int shownKind_ = -1;
    QRadioButton* kindRadios_[3] = {};
    QButtonGroup* kindGroup_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLineEdit* toEdit_ = nullptr;
    QPushButton* addressButtons_[4] = {};
    QPushButton* templateButtons_[kFolderTemplateListCount] = {};
    QComboBox* templateCombos_[kFolderTemplateListCount] = {};
    QLineEdit* fromEdit_ = nullptr;
    QLineEdit* quoteEdit_ = nullptr;
    QCheckBox* applyToSubfolders_ = nullptr;
    QCheckBox* customFont_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    QLabel* fontSample_ = nullptr;
    QCheckBox* fontForEditing_ = nullptr;
    QCheckBox* customIcon_ = nullptr;
    QComboBox* folderIcons_ = nullptr;
    FolderImagePreview* folderPreviews_[kFolderPreviewCount] = {};
    QComboBox* accountIcons_ = nullptr;
    FolderImagePreview* accountPreview_ = nullptr;
};

// The sheet: its pages in tabs, OK and Cancel (no Apply). The page active when it closed opens
// first next time (the opener passes LastActivePage as the start page).
class CFolderPropertyPS : public QDialog {
    Q_OBJECT
public:
    static int LastActivePage;

    CFolderPropertyPS(const QString& caption, QWidget* parent, int startPage);

    // onOk runs when the user presses OK; false keeps the sheet open.
    void AddPage(QWidget* page, const QString& title, std::function<bool()> onOk = {});
    // Runs the sheet modally through the modal hand-over; IDOK or IDCANCEL.
    int DoModal();
    QTabWidget* Tabs() const { return tabs_; }

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* tabs_ = nullptr;
    std::vector<std::function<bool()>> okHandlers_;
    int startPage_ = 0;
};
