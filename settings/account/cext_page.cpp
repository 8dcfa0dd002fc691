/*
 * Edits the current account's folder names, fonts and IMAP4 options on a working copy. Fill loads
 * fields, OnInitDialog shows them, OnKillActive checks the controls and reads them back, and Apply
 * stores fields. The chosen fonts have no control that holds them, so the font buttons write
 * straight into fields. One check box serves several character sets in turn, and its state is
 * saved whenever the shown set changes. Apply compares old and new values before it overwrites
 * them, and tells the services object what changed only once the new values are in place.
 */
#include "settings/account/cext_page.h"

#include "foundation/admin_profile.h"
#include "foundation/device_units.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "mail/mark_manager.h"
#include "platform/beep.h"
#include "settings/account/account_page_widgets.h"
#include "resources/string_ids.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "platform/seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Shared by all pages of this class and kept after one closes, so that the next page opens on the
// character set last chosen.
int CCextPage::ChosenCharsetFont = 0;

namespace {

// Used while nothing is installed. Its font dialog is the real one, since ChooseFont has a working
// default below.
CextPageServices defaultCextServices;
platform::Seam<CextPageServices> cextPageServicesSeam{"CextPageServices"};

CextPageServices& CextServices()
{
    // Asked for at each use rather than kept by the page, so a later installation takes effect
    // without rebuilding the page.
    CextPageServices* services = cextPageServicesSeam.Installed();
    return services ? *services : defaultCextServices;
}

// The seven name fields take consecutive ids: the field at index i gets 702 + i, so the last one,
// index 6, gets 708.
constexpr int kFirstNameId = 702;  // 702 .. 708
constexpr int kNextTimeNoteId = 1564;
constexpr int kUseCustomFontId = 874, kViewFontId = 875, kListFontId = 876, kFieldFontId = 877;
constexpr int kSwitchByCharsetId = 878, kCharsetFontListId = 879, kCharsetFontId = 880, kCharsetFontUsedId = 1148;
constexpr int kImapDirectoryId = 1374, kImapTrashId = 1375;
// The two id arrays, the texts and the bits further down share one order: drafts, waiting, sent.
// One index must mean the same folder in each of them.
constexpr int kImapKeepIds[3] = {1466, 1467, 1468};
constexpr int kImapFolderIds[3] = {1377, 1378, 1379};
constexpr int kFlagMarkId = 1469, kFetchBodiesId = 1373, kNoAutoReceiveId = 1376;

// In the order of the stored folder names, since one index picks the label, the edit field, the
// built-in name and the stored name.
const char16_t* const kNameLabels[kStandardFolderNameCount]
    = {u"受信(&R):", u"送信(&E):", u"待ち(&W):", u"草稿(&F):", u"ごみ箱(&C):", u"インポート(&I):", u"リモート(&Y):"};
// The constructor reads a built-in name for each label; a differing count would make that read run
// past the end or leave a name out.
static_assert(kBuiltInFolderNames.size() == kStandardFolderNameCount);
// The position is the index into the stored character-set fonts.
const char16_t* const kCharsetFontNames[kCharsetFontCount]
    = {u"iso-2022-jp", u"us-ascii", u"Latin1(iso-8859-1)", u"Latin2(iso-8859-2)"};
const char16_t* const kImapKeepTexts[3] = {u"\"草稿\"を設置(&P)", u"\"待ち\"を設置(&K)", u"\"送信\"を設置(&J)"};
// Parallel to kImapKeepTexts, so bit 0 of this array belongs to the drafts check box.
constexpr quint32 kImapKeepBits[3] = {kImapDraftsOption, kImapWaitingOption, kImapSentOption};
// Has to cover each bit of kImapKeepBits. Apply compares the masked old word with the new bits, so
// a bit missing here would look changed whenever it is set.
constexpr quint32 kImapOptionMask = kImapDraftsOption | kImapWaitingOption | kImapSentOption;
// The two account flags that this page owns; other bits of the flag word belong elsewhere.
constexpr quint32 kOtherPageFlags = kFlagImapFetchBodies | kFlagImapNoAutoReceive;

// Stored heights above this are pixel heights times 100.
constexpr int kMaxPointsHeight = 100;
// For example, a stored height of 1200 means 12 pixels, while 12 means 12 points.
constexpr int kPixelHeightFactor = 100;

bool HasOuterBlank(const QString& text)
{
    // The empty test must come first, as front() and back() need at least one character. isSpace
    // also catches the full-width blank that Japanese input produces.
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

// An import or remote folder name: empty, or a file name that is none of the folders every
// account keeps.
bool IsAcceptedExtraFolderName(const QString& name)
{
    // These two names are optional, so an empty field is accepted before the file name test can
    // refuse it.
    if (name.isEmpty())
        return true;
    // Compared with three fixed names, exactly as written; names the user gave to the standard
    // folders are not looked at.
    return IsValidFileName(name) && name != u"受信"_s && name != u"送信"_s && name != u"ごみ箱"_s;
}

// A name of a folder on the IMAP4 server: required, a file name, no blank at either end.
bool IsAcceptedServerFolderName(const QString& name)
{
    // Unlike the import and remote names, an empty name is refused here.
    return !name.isEmpty() && IsValidFileName(name) && !HasOuterBlank(name);
}

// True when the server's trash would take the name of the local trash's file, whatever the case:
// the server's folders are kept beside the local ones. The name the tree shows for the local trash
// is a label only and may be anything.
bool IsLocalTrashName(const QString& name)
{
    // Uses the file in use when there is one, otherwise the built-in name. completeBaseName drops
    // the folder and the last suffix only, so "old.trash.dat" compares as "old.trash".
    const QString file = CurrentFolderSet.trash.isEmpty() ? kBuiltInFolderNames[kTrashName].toString()
                                                          : QFileInfo(CurrentFolderSet.trash).completeBaseName();
    return name.compare(file, Qt::CaseInsensitive) == 0;
}

// The mark list's items: each mark's name on its own colours, framed in black.
class MarkItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Row 0 is the "not used" entry and has no mark, so the marks start at row 1: row 3 draws mark
    // 2.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QColor text = Qt::black, back = Qt::white;
        const int mark = index.row() - 1;
        quint32 colour = 0;
        qint32 background = 0;
        // A mark has one colour, and its second value tells whether that colour fills the box or
        // draws the text. The other side keeps its default, and so do both for row 0 or a failed
        // lookup: black text on white.
        if (mark >= 0 && TheMarkManager().GetMarkColors(mark, colour, background)) {
            (background ? back : text) = ColorFromColorRef(colour);
        }
        // Leaves a ring of one pixel on each side. In an item of 100 by 20 the box is 97 by 17
        // from (1, 1), and drawRect with a one-pixel pen ends at column 98 and row 18.
        const QRect box = option.rect.adjusted(1, 1, -2, -2);
        painter->save();
        // Painted first and mostly covered by the box, so the selection shows as the ring around
        // it and the mark keeps its own colours.
        painter->fillRect(option.rect,
                          option.state & QStyle::State_Selected ? option.palette.highlight() : option.palette.base());
        painter->fillRect(box, back);
        painter->setPen(Qt::black);
        painter->drawRect(box);
        painter->setPen(text);
        painter->drawText(box.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        // Undoes the pen changes, since the view goes on to paint other items with the same
        // painter.
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Room for the frame around the text.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // With a font height of 16 the row is at least 22 high; a taller default size is kept.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 6));
        return size;
    }
};

// The dialog's starting size of a stored font: with pixelHeights a height above 100 is a pixel
// height times 100; otherwise, and for smaller values, it is points.
int StartPixels(const LogFontRecord& font, bool pixelHeights, int resolution)
{
    // The sign of the stored height does not matter here; only its size chooses between pixels and
    // points.
    const int magnitude = std::abs(font.height);
    if (pixelHeights && magnitude > kMaxPointsHeight)
        return magnitude / kPixelHeightFactor;
    // The clamp turns a height of 0 into one point, so that the dialog does not start with an
    // empty size. Without pixelHeights, 1200 becomes 100 points instead of 12 pixels.
    return ScalePointsToDevice(resolution, std::clamp(magnitude, 1, kMaxPointsHeight));
}

}  // namespace

// The default behind the font buttons. OnFontButton takes false as "leave the font alone".
bool CextPageServices::ChooseFont(QFont& font, bool fixedPitchOnly, QWidget* parent)
{
    return ChooseScreenFont(font, fixedPitchOnly, parent);
}

CextPageServices* SetCextPageServices(CextPageServices* services)
{
    return cextPageServicesSeam.Set(services);
}

// Builds three groups (folder names, fonts, IMAP4) and connects them. Settings, marks and locks
// are not read here but in OnInitDialog.
CCextPage::CCextPage(QWidget* parent) : AccountSheetPage(kTemplateId, u"その他"_s, kHelpId, parent)
{
    auto named = [](auto* control, int id) {
        control->setObjectName(QString::number(id));
        return control;
    };

    auto* folders = new QGroupBox(u"フォルダ名"_s, this);
    auto* folderGrid = new QGridLayout(folders);
    for (int i = 0; i < kStandardFolderNameCount; ++i) {
        nameLabels_[size_t(i)] = new QLabel(QString::fromUtf16(kNameLabels[i]), folders);
        names_[size_t(i)] = named(new QLineEdit(folders), kFirstNameId + i);
        // Shows the built-in name as a grey hint while the field is empty. The field's text stays
        // empty, and that empty text is what gets stored.
        names_[size_t(i)]->setPlaceholderText(kBuiltInFolderNames[size_t(i)].toString());
        nameLabels_[size_t(i)]->setBuddy(names_[size_t(i)]);
        // Two columns: the five standard folders, then import and remote.
        const int row = i < kImportName ? i : i - kImportName;
        // Each of the two halves takes a label column and a field column: 0 and 1 on the left, 2
        // and 3 on the right. The import name thus starts again at row 0, beside the first folder.
        const int column = i < kImportName ? 0 : 2;
        folderGrid->addWidget(nameLabels_[size_t(i)], row, column);
        folderGrid->addWidget(names_[size_t(i)], row, column + 1);
    }
    nextTimeNote_ = named(new QLabel(u"次回処理時から有効"_s, folders), kNextTimeNoteId);
    // Row 2 of the right half is free, since import and remote take rows 0 and 1; the note spans
    // their label and field columns.
    folderGrid->addWidget(nextTimeNote_, 2, 2, 1, 2);
    folderGrid->setColumnStretch(1, 1);
    folderGrid->setColumnStretch(3, 1);

    auto* fonts = new QGroupBox(u"フォント"_s, this);
    auto* fontGrid = new QGridLayout(fonts);
    useCustomFont_ = named(new QCheckBox(u"カスタムフォントを使用(&U)"_s, fonts), kUseCustomFontId);
    viewFontButton_ = named(new QPushButton(u"ビュー/エディタ(&O)"_s, fonts), kViewFontId);
    listFontButton_ = named(new QPushButton(u"メールリスト(&L)"_s, fonts), kListFontId);
    fieldFontButton_ = named(new QPushButton(u"宛先件名(&S)"_s, fonts), kFieldFontId);
    switchByCharset_
        = named(new QCheckBox(u"ヘッダの文字コードセットに応じてフォント切替え(&X)"_s, fonts), kSwitchByCharsetId);
    charsetLabel_ = new QLabel(u"文字コードセット(&T):"_s, fonts);
    charsetFonts_ = named(new QComboBox(fonts), kCharsetFontListId);
    for (const char16_t* name : kCharsetFontNames)
        charsetFonts_->addItem(QString::fromUtf16(name));
    charsetLabel_->setBuddy(charsetFonts_);
    charsetFontButton_ = named(new QPushButton(u"フォント(&N)"_s, fonts), kCharsetFontId);
    charsetFontUsed_ = named(new QCheckBox(u"適用(&V)"_s, fonts), kCharsetFontUsedId);
    auto* fontButtons = new QHBoxLayout;
    fontButtons->addWidget(viewFontButton_);
    fontButtons->addWidget(listFontButton_);
    fontButtons->addWidget(fieldFontButton_);
    fontButtons->addStretch();
    auto* charsetRow = new QHBoxLayout;
    charsetRow->addWidget(charsetLabel_);
    charsetRow->addWidget(charsetFonts_);
    charsetRow->addWidget(charsetFontButton_);
    charsetRow->addWidget(charsetFontUsed_);
    charsetRow->addStretch();
    fontGrid->addWidget(useCustomFont_, 0, 0);
    fontGrid->addLayout(fontButtons, 0, 1);
    fontGrid->addWidget(switchByCharset_, 1, 0, 1, 2);
    fontGrid->addLayout(charsetRow, 2, 0, 1, 2);
    fontGrid->setColumnStretch(1, 1);

    auto* imap = new QGroupBox(u"IMAP4"_s, this);
    // The group is kept as a member so that one call in ApplyAdminLocks can disable all the
    // controls inside it.
    imapGroup_ = imap;
    auto* imapGrid = new QGridLayout(imap);
    auto* directoryLabel = new QLabel(u"メールディレクトリ(&D):"_s, imap);
    imapDirectory_ = named(new QLineEdit(imap), kImapDirectoryId);
    directoryLabel->setBuddy(imapDirectory_);
    auto* trashLabel = new QLabel(u"\"ごみ箱\"の名前(&G):"_s, imap);
    imapTrash_ = named(new QLineEdit(imap), kImapTrashId);
    trashLabel->setBuddy(imapTrash_);
    imapGrid->addWidget(directoryLabel, 0, 0);
    imapGrid->addWidget(imapDirectory_, 0, 1);
    imapGrid->addWidget(trashLabel, 0, 2);
    imapGrid->addWidget(imapTrash_, 0, 3);
    for (int i = 0; i < 3; ++i) {
        // Row 0 holds the directory and the trash, so the three folders go to rows 1 to 3, each
        // with its check box in front.
        imapKeep_[size_t(i)] = named(new QCheckBox(QString::fromUtf16(kImapKeepTexts[i]), imap), kImapKeepIds[i]);
        imapFolders_[size_t(i)] = named(new QLineEdit(imap), kImapFolderIds[i]);
        imapGrid->addWidget(imapKeep_[size_t(i)], 1 + i, 0);
        imapGrid->addWidget(imapFolders_[size_t(i)], 1 + i, 1);
    }
    auto* markLabel = new QLabel(u"フラグ用マーク(&M):"_s, imap);
    flagMark_ = named(new QComboBox(imap), kFlagMarkId);
    // The delegate draws the opened list; the closed box shows the chosen name in the ordinary
    // style.
    flagMark_->setItemDelegate(new MarkItemDelegate(flagMark_));
    markLabel->setBuddy(flagMark_);
    fetchBodies_ = named(new QCheckBox(u"最初から本文も受信する(&B)"_s, imap), kFetchBodiesId);
    noAutoReceive_ = named(new QCheckBox(u"受信フォルダ選択時の自動受信禁止(&Z)"_s, imap), kNoAutoReceiveId);
    imapGrid->addWidget(markLabel, 1, 2);
    imapGrid->addWidget(flagMark_, 1, 3);
    imapGrid->addWidget(fetchBodies_, 2, 2, 1, 2);
    imapGrid->addWidget(noAutoReceive_, 3, 2, 1, 2);
    imapGrid->setColumnStretch(1, 1);
    imapGrid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folders);
    layout->addWidget(fonts);
    layout->addWidget(imap);
    layout->addStretch();

    // Tab order follows the page's table: the folders, the fonts, then the IMAP4 group.
    QList<QWidget*> order;
    // The name fields come in index order, so Tab goes down the left column and then on to import
    // and remote.
    for (QLineEdit* name : names_)
        order << name;
    order << useCustomFont_ << viewFontButton_ << listFontButton_ << fieldFontButton_ << switchByCharset_
          << charsetFonts_ << charsetFontButton_ << charsetFontUsed_ << imapDirectory_ << imapTrash_;
    for (int i = 0; i < 3; ++i)
        order << imapKeep_[size_t(i)] << imapFolders_[size_t(i)];
    order << flagMark_ << fetchBodies_ << noAutoReceive_;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Connected after the items were added. The first item moves the index from -1 to 0, and the
    // handler would then use the "apply" check box, which is created later than the items.
    connect(charsetFonts_, &QComboBox::currentIndexChanged, this, [this](int index) { OnCharsetFontChosen(index); });
    connect(viewFontButton_, &QPushButton::clicked, this, [this] { OnFontButton(FontKind::View); });
    connect(listFontButton_, &QPushButton::clicked, this, [this] { OnFontButton(FontKind::List); });
    connect(fieldFontButton_, &QPushButton::clicked, this, [this] { OnFontButton(FontKind::Field); });
    connect(charsetFontButton_, &QPushButton::clicked, this, [this] { OnFontButton(FontKind::Charset); });
}

// Takes the working copy. It touches no control and must run before OnInitDialog.
void CCextPage::Fill()
{
    const AccountOptions& o = DefaultAccountOptions;
    const CAccountManeger& accounts = TheAccountManager();
    const int index = CurrentAccountIndex;
    fields.folderNames = o.folderNames;
    fields.useCustomFont = o.useCustomFont;
    fields.viewFont = o.customFont;
    fields.listFont = o.listFont;
    fields.fieldFont = o.fieldFont;
    fields.switchFontByCharset = o.switchFontByCharset;
    for (int i = 0; i < kCharsetFontCount; ++i) {
        // The account keeps font and switch together for each character set; the page holds them
        // in two arrays with the same index.
        fields.charsetFonts[size_t(i)] = o.charsetFonts[size_t(i)].font;
        fields.charsetFontUsed[size_t(i)] = o.charsetFonts[size_t(i)].enabled;
    }
    fields.imapMailDirectory = o.imapMailDirectory;
    fields.imapTrash = o.imapTrashFolder;
    const AccountNewsRecord* record = accounts.NewsRecord(index);
    // An account without a record shows the three folder options as off. The mask drops option
    // bits that this page does not edit.
    fields.imapOptions = record ? record->optionWord & kImapOptionMask : 0;
    fields.imapDrafts = o.imapDraftsFolder;
    fields.imapWaiting = o.imapWaitingFolder;
    fields.imapSent = o.imapSentFolder;
    fields.imapFlagMark = o.imapFlagMark;
    fields.flags = accounts.AccountFlags(index) & kOtherPageFlags;
}

void CCextPage::OnInitDialog()
{
    for (int i = 0; i < kStandardFolderNameCount; ++i)
        names_[size_t(i)]->setText(fields.folderNames[size_t(i)]);
    useCustomFont_->setChecked(fields.useCustomFont != 0);
    switchByCharset_->setChecked(fields.switchFontByCharset != 0);
    // The shared choice becomes an array index just below, so it is brought into range first.
    ChosenCharsetFont = std::clamp(ChosenCharsetFont, 0, kCharsetFontCount - 1);
    shownCharset_ = ChosenCharsetFont;
    {
        // Without the blocker a changed index would run OnCharsetFontChosen, which would save the
        // still unfilled check box over the loaded switch of this character set.
        const QSignalBlocker quiet(charsetFonts_);
        charsetFonts_->setCurrentIndex(shownCharset_);
    }
    charsetFontUsed_->setChecked(fields.charsetFontUsed[size_t(shownCharset_)] != 0);
    imapDirectory_->setText(fields.imapMailDirectory);
    imapTrash_->setText(fields.imapTrash);
    // In the order of kImapKeepBits, so that each check box stands beside its own folder name.
    const QString* folders[3] = {&fields.imapDrafts, &fields.imapWaiting, &fields.imapSent};
    for (int i = 0; i < 3; ++i) {
        imapKeep_[size_t(i)]->setChecked((fields.imapOptions & kImapKeepBits[i]) != 0);
        imapFolders_[size_t(i)]->setText(*folders[i]);
    }
    // Emptied first, so that a second call does not add the marks again.
    flagMark_->clear();
    flagMark_->addItem(u"使用しない"_s);
    // One entry fewer than the choices, because "not used" already takes row 0. The stored number
    // is the row: 0 means no mark, 3 means mark 2.
    for (int mark = 0; mark < kFlagMarkChoices - 1; ++mark) {
        QString name;
        TheMarkManager().GetMarkName(mark, name);
        flagMark_->addItem(name);
    }
    // A stored number outside the list shows an empty choice, which OnKillActive turns into 0.
    flagMark_->setCurrentIndex(fields.imapFlagMark >= 0 && fields.imapFlagMark < kFlagMarkChoices ? fields.imapFlagMark
                                                                                                  : -1);
    fetchBodies_->setChecked((fields.flags & kFlagImapFetchBodies) != 0);
    noAutoReceive_->setChecked((fields.flags & kFlagImapNoAutoReceive) != 0);
    // OnKillActive ignores the page until this is set, as the controls held no settings before.
    initialised = true;
    ApplyAdminLocks();
}

void CCextPage::ApplyAdminLocks()
{
    const bool namesLocked = LockedForCurrentAccount(AdminLocks.defaultFolderName);
    for (int i = 0; i < kStandardFolderNameCount; ++i) {
        nameLabels_[size_t(i)]->setEnabled(!namesLocked);
        names_[size_t(i)]->setEnabled(!namesLocked);
    }
    // The note about when new names take effect has no use while they cannot be changed, so it
    // disappears instead of turning grey.
    nextTimeNote_->setVisible(!namesLocked);
    const bool fontsLocked = LockedForCurrentAccount(AdminLocks.accountCustomFont);
    for (QWidget* control : {static_cast<QWidget*>(useCustomFont_), static_cast<QWidget*>(viewFontButton_),
                             static_cast<QWidget*>(listFontButton_), static_cast<QWidget*>(fieldFontButton_)})
        control->setEnabled(!fontsLocked);
    imapGroup_->setEnabled(!LockedForCurrentAccount(AdminLocks.imap4));
}

void CCextPage::OnCharsetFontChosen(int index)
{
    // Also reached with -1 when the list loses its choice. The list returns to the character set
    // still shown, with its signal blocked so that this handler is not entered again.
    if (index < 0 || index >= kCharsetFontCount) {
        platform::RefusalBeep();
        const QSignalBlocker quiet(charsetFonts_);
        charsetFonts_->setCurrentIndex(shownCharset_);
        return;
    }
    // The check box still belongs to the old character set, so it is saved before shownCharset_
    // moves on. Going from 0 to 2 stores the box in entry 0 and then shows entry 2.
    fields.charsetFontUsed[size_t(shownCharset_)] = charsetFontUsed_->isChecked() ? 1 : 0;
    shownCharset_ = index;
    // Kept equal to shownCharset_: the font button goes by the shared value, the check box by the
    // page's own.
    ChosenCharsetFont = index;
    charsetFontUsed_->setChecked(fields.charsetFontUsed[size_t(index)] != 0);
}

void CCextPage::OnFontButton(FontKind kind)
{
    // The choice is shared between pages and indexes an array below, so it is tested again before
    // use.
    if (kind == FontKind::Charset && (ChosenCharsetFont < 0 || ChosenCharsetFont >= kCharsetFontCount)) {
        platform::RefusalBeep();
        return;
    }
    // Points into fields, not into the account, so a chosen font takes effect only with Apply.
    LogFontRecord* target = kind == FontKind::View    ? &fields.viewFont
                            : kind == FontKind::List  ? &fields.listFont
                            : kind == FontKind::Field ? &fields.fieldFont
                                                      : &fields.charsetFonts[size_t(ChosenCharsetFont)];
    // The view and character-set fonts may be kept in pixels, and show only fixed-pitch faces
    // unless proportional ones are allowed.
    const bool detailFont = kind == FontKind::View || kind == FontKind::Charset;
    const int resolution = ScreenResolution();
    QFont font = FontFromRecord(*target);
    // Replaces the size from the record, because the stored height may be in points or in pixels
    // times 100.
    font.setPixelSize(StartPixels(*target, detailFont, resolution));
    // On false the method ends before the target is touched, so the old record keeps its exact
    // stored height.
    if (!CextServices().ChooseFont(font, detailFont && EnablePropFont == 0, this))
        return;
    if (TakeChosenFont(font, detailFont, *target))
        platform::RefusalBeep();
}

// Checks names first and lengths second, and writes fields only after the last check. One
// exception is made by the user beforehand: fonts and switches already changed through the buttons
// and the list stay in fields after a refusal.
bool CCextPage::OnKillActive()
{
    // A page that was not shown has nothing to read back; what Fill loaded stands.
    if (!initialised)
        return true;
    // Only these two must be usable as file names. The other five may hold any text within the
    // length limit.
    for (int i : {kImportName, kRemoteName}) {
        if (!IsAcceptedExtraFolderName(names_[size_t(i)]->text()))
            return RefuseAtEdit(names_[size_t(i)]);
    }
    const QString trash = imapTrash_->text();
    if (!IsAcceptedServerFolderName(trash))
        return RefuseAtEdit(imapTrash_);
    // Both names would lead to the same file, so this needs its own message rather than the plain
    // refusal of RefuseAtEdit.
    if (IsLocalTrashName(trash)) {
        MessageBoxByStringId(SameAsLocalTrashStringId, MB_OK | MB_ICONWARNING);
        imapTrash_->setFocus();
        imapTrash_->selectAll();
        return false;
    }
    // Checked whether or not the folder's check box is on, so a switched-off folder needs a valid
    // name too.
    for (QLineEdit* folder : imapFolders_) {
        if (!IsAcceptedServerFolderName(folder->text()))
            return RefuseAtEdit(folder);
    }
    // The lengths every field keeps.
    for (QLineEdit* name : names_) {
        // Counts UTF-16 units, and a name of exactly the limit still passes.
        if (name->text().size() > kMaxFolderNameChars)
            return RefuseAtEdit(name);
    }
    if (imapDirectory_->text().size() > kMaxImapDirectoryChars)
        return RefuseAtEdit(imapDirectory_);
    if (trash.size() > kMaxImapTrashChars)
        return RefuseAtEdit(imapTrash_);
    for (QLineEdit* folder : imapFolders_) {
        if (folder->text().size() > kMaxImapFolderChars)
            return RefuseAtEdit(folder);
    }

    // The list handler saves this box only when the character set changes, so the set shown last
    // must be saved here or its latest click would be lost.
    fields.charsetFontUsed[size_t(shownCharset_)] = charsetFontUsed_->isChecked() ? 1 : 0;
    // An empty choice (-1) is stored as 0, "not used".
    fields.imapFlagMark = std::max(flagMark_->currentIndex(), 0);
    for (int i = 0; i < kStandardFolderNameCount; ++i)
        fields.folderNames[size_t(i)] = names_[size_t(i)]->text();
    fields.useCustomFont = useCustomFont_->isChecked() ? 1 : 0;
    fields.switchFontByCharset = switchByCharset_->isChecked() ? 1 : 0;
    fields.imapMailDirectory = imapDirectory_->text();
    fields.imapTrash = trash;
    // Starts from zero so that an unchecked box clears its bit. With drafts and sent checked, the
    // word holds those two bits and no waiting bit.
    fields.imapOptions = 0;
    for (int i = 0; i < 3; ++i) {
        if (imapKeep_[size_t(i)]->isChecked())
            fields.imapOptions |= kImapKeepBits[i];
    }
    // Indexes 0, 1 and 2 are drafts, waiting and sent, as in OnInitDialog.
    fields.imapDrafts = imapFolders_[0]->text();
    fields.imapWaiting = imapFolders_[1]->text();
    fields.imapSent = imapFolders_[2]->text();
    fields.flags = (fetchBodies_->isChecked() ? kFlagImapFetchBodies : 0u)
                   | (noAutoReceive_->isChecked() ? kFlagImapNoAutoReceive : 0u);
    return true;
}

// Each block compares first, stores next and reports last. Storing earlier would hide the change,
// and reporting earlier would let the receivers read the old settings.
void CCextPage::Apply()
{
    AccountOptions& o = DefaultAccountOptions;
    CAccountManeger& accounts = TheAccountManager();
    const int index = CurrentAccountIndex;
    CextPageServices& services = CextServices();

    // 1. The folder names; the import and remote names show nowhere in the tree.
    bool namesChanged = false;
    // Stops before the import name, so a change to just the import or remote name is stored
    // without a report.
    for (int i = 0; i < kImportName; ++i)
        namesChanged = namesChanged || o.folderNames[size_t(i)] != fields.folderNames[size_t(i)];
    o.folderNames = fields.folderNames;
    if (namesChanged)
        services.StandardFolderNamesChanged();

    // 2. The fonts and their switches.
    const bool customChanged = o.useCustomFont != fields.useCustomFont;
    // Switching custom fonts on or off changes what both the view and the list show, even when the
    // chosen fonts stay the same.
    const bool viewChanged = customChanged || o.customFont != fields.viewFont;
    // The address and subject font has no report of its own and counts as a change of the list
    // font.
    const bool listChanged = customChanged || o.listFont != fields.listFont || o.fieldFont != fields.fieldFont;
    bool charsetChanged = o.switchFontByCharset != fields.switchFontByCharset;
    for (int i = 0; i < kCharsetFontCount; ++i) {
        AccountOptions::CharsetFont& stored = o.charsetFonts[size_t(i)];
        // The earlier result is carried along, so one changed entry is enough. The loop still runs
        // to its end because it also stores each font and switch.
        charsetChanged = charsetChanged || stored.font != fields.charsetFonts[size_t(i)]
                         || stored.enabled != fields.charsetFontUsed[size_t(i)];
        stored.font = fields.charsetFonts[size_t(i)];
        stored.enabled = fields.charsetFontUsed[size_t(i)];
    }
    o.useCustomFont = fields.useCustomFont;
    o.customFont = fields.viewFont;
    o.listFont = fields.listFont;
    o.fieldFont = fields.fieldFont;
    o.switchFontByCharset = fields.switchFontByCharset;
    // Reported only when all the font settings above are stored, since one report may lead to
    // reading several of them.
    if (viewChanged)
        services.ViewFontChanged();
    if (listChanged)
        services.ListFontChanged();
    if (charsetChanged)
        services.CharsetFontsChanged();

    // 3. The IMAP4 options.
    const AccountNewsRecord* record = accounts.NewsRecord(index);
    // Masked in the same way as in Fill, so that option bits from elsewhere do not count as a
    // change.
    const quint32 optionsBefore = record ? record->optionWord & kImapOptionMask : 0;
    const bool trashChanged = o.imapTrashFolder != fields.imapTrash;
    // The flag mark and the two account flags are left out: they are stored below but do not lead
    // to a reread of the server's folders.
    const bool imapChanged = trashChanged || o.imapMailDirectory != fields.imapMailDirectory
                             || optionsBefore != fields.imapOptions || o.imapDraftsFolder != fields.imapDrafts
                             || o.imapWaitingFolder != fields.imapWaiting || o.imapSentFolder != fields.imapSent;
    o.imapMailDirectory = fields.imapMailDirectory;
    o.imapTrashFolder = fields.imapTrash;
    // One bit at a time, so that the other options in the account's word stay as they are.
    for (quint32 bit : kImapKeepBits)
        accounts.SetAccountOption(index, (fields.imapOptions & bit) != 0, bit);
    o.imapDraftsFolder = fields.imapDrafts;
    o.imapWaitingFolder = fields.imapWaiting;
    o.imapSentFolder = fields.imapSent;
    o.imapFlagMark = fields.imapFlagMark;
    for (quint32 bit : {quint32(kFlagImapFetchBodies), quint32(kFlagImapNoAutoReceive)})
        accounts.SetAccountFlag(index, (fields.flags & bit) != 0, bit);

    // 4. The server folders follow the new options.
    if (imapChanged && services.CurrentFolderIsImap4()) {
        if (trashChanged)
            MessageBoxByStringId(NewServerTrashStringId, MB_OK | MB_ICONINFORMATION);
        // Needed only while the current folder is an IMAP4 one; otherwise the new options are just
        // stored. The reread comes last, when the names and bits it depends on are in place.
        services.RereadServerFolders();
    }
}
