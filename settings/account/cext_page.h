#pragma once
// The account sheet's page その他: the names of the current account's standard folders, its
// custom fonts (view and editor, message list, address and subject, and one font for each of four
// header character sets) and its IMAP4 options.

#include "foundation/account_records.h"
#include "foundation/program_data_file.h"
#include "settings/account/account_sheet_page.h"

#include <QString>
#include <QtGlobal>

#include <array>

class QCheckBox;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;

// What the page's apply and its font buttons need of the windows above the settings. The
// application installs them; tests install fakes. Every call has a harmless default.
class CextPageServices {
public:
    virtual ~CextPageServices() = default;
    // The standard folder names changed: the folder tree relabels the account's folders, the tab
    // bar is refreshed and the mail window's title set again.
    virtual void StandardFolderNamesChanged() {}
    // The view-and-editor font or the use-custom-fonts switch changed: the shown message again.
    virtual void ViewFontChanged() {}
    // The message-list font or the use-custom-fonts switch changed: the list's font, the editors.
    virtual void ListFontChanged() {}
    // A character-set font, its use flag or the switch changed: the shown message again.
    virtual void CharsetFontsChanged() {}
    // True when the current folder belongs to an IMAP4 account.
    virtual bool CurrentFolderIsImap4() { return false; }
    // The IMAP4 options of the current account changed: its server folders are read again.
    virtual void RereadServerFolders() {}
    // The font dialog from font: screen fonts, fixed-pitch only when asked. True after OK with
    // the chosen font in font (its point size set).
    virtual bool ChooseFont(QFont& font, bool fixedPitchOnly, QWidget* parent);
};
// Installs the services (null: the defaults); returns the previous ones.
CextPageServices* SetCextPageServices(CextPageServices* services);

// The standard folders of the page, in the order of their fields.
enum StandardFolderName { kInboxName, kSentName, kWaitingName, kDraftsName, kTrashName, kImportName, kRemoteName };
inline constexpr int kStandardFolderNameCount = 7;
inline constexpr int kMaxFolderNameChars = 100;
inline constexpr int kMaxImapDirectoryChars = 100;
inline constexpr int kMaxImapTrashChars = 100;
inline constexpr int kMaxImapFolderChars = 200;
// The header character sets with a font of their own.
inline constexpr int kCharsetFontCount = 4;
// The mark list: "使用しない", then the eight marks.
inline constexpr int kFlagMarkChoices = 9;

class CCextPage : public AccountSheetPage {
public:
    static constexpr int kTemplateId = 1591;
    static constexpr int kHelpId = 34288;

    struct Fields {
        std::array<QString, kStandardFolderNameCount> folderNames;
        int useCustomFont = 0;
        LogFontRecord viewFont;
        LogFontRecord listFont;
        LogFontRecord fieldFont;
        int switchFontByCharset = 0;
        std::array<LogFontRecord, kCharsetFontCount> charsetFonts;
        std::array<int, kCharsetFontCount> charsetFontUsed{};
        QString imapMailDirectory;
        QString imapTrash;
        quint32 imapOptions = 0;  // kImap*Option bits
        QString imapDrafts;
        QString imapWaiting;
        QString imapSent;
        int imapFlagMark = 0;
        quint32 flags = 0;  // fetch bodies at once, no receive when the inbox is chosen
        bool operator==(const Fields&) const = default;
    };

    // The character set whose font the page shows: one choice for the whole run.
    static int ChosenCharsetFont;

    explicit CCextPage(QWidget* parent = nullptr);

    void Fill() override;
    void OnInitDialog() override;
    bool OnKillActive() override;
    void Apply() override;

    Fields fields;

private:
    enum class FontKind { View, List, Field, Charset };
    void OnCharsetFontChosen(int index);
    void OnFontButton(FontKind kind);
    void ApplyAdminLocks();

    std::array<QLabel*, kStandardFolderNameCount> nameLabels_{};
    std::array<QLineEdit*, kStandardFolderNameCount> names_{};
    QLabel* nextTimeNote_ = nullptr;
    QCheckBox* useCustomFont_ = nullptr;
    QPushButton* viewFontButton_ = nullptr;
    QPushButton* listFontButton_ = nullptr;
    QPushButton* fieldFontButton_ = nullptr;
    QCheckBox* switchByCharset_ = nullptr;
    QLabel* charsetLabel_ = nullptr;
    QComboBox* charsetFonts_ = nullptr;
    QPushButton* charsetFontButton_ = nullptr;
    QCheckBox* charsetFontUsed_ = nullptr;
    QWidget* imapGroup_ = nullptr;
    QLineEdit* imapDirectory_ = nullptr;
    QLineEdit* imapTrash_ = nullptr;
    std::array<QCheckBox*, 3> imapKeep_{};
    std::array<QLineEdit*, 3> imapFolders_{};
    QComboBox* flagMark_ = nullptr;
    QCheckBox* fetchBodies_ = nullptr;
    QCheckBox* noAutoReceive_ = nullptr;
    int shownCharset_ = 0;
};
