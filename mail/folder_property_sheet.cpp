/*
 * Lets the user edit one folder's defaults for new, reply and forward messages, plus its font and
 * icons, on a page inside a tabbed modal sheet. The page works on its own record: the caller fills
 * the record, path, flags and image list, calls OnInitDialog, and reads the results back after
 * OnOK; no property file is read or written here. One set of controls serves all three kinds, so
 * CollectKind must store what is shown before ShowKind loads another kind. Dialogs, template
 * titles and the address book are reached through replaceable page services. The sheet runs each
 * page's OK handler before it closes.
 */
#include "mail/folder_property_sheet.h"

#include "foundation/account_paths.h"
#include "foundation/device_units.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/string_lists.h"
#include "foundation/system_helpers.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "mail/job_state.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "platform/seam.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The kind whose radio button was chosen last. It outlives the page, so the next page opens on the
// same kind.
int FolderPropertyEditKind = kFolderPropertyNew;
// The tab in front when a sheet last closed, whether by OK or by Cancel; done() writes it.
int CFolderPropertyPS::LastActivePage = 0;

namespace {

// Used whenever no other services are installed in the seam, so callers of
// TheFolderPropertyPageServices need no null check.
FolderPropertyPageServices defaultServices;
platform::Seam<FolderPropertyPageServices> folderPropertyPageServicesSeam{"FolderPropertyPageServices"};

const char16_t* const kGroupLabels[3] = {u"新規メッセージ", u"返信メッセージ", u"転送メッセージ"};
// In the order of the list numbers used throughout the page: 0 To, 1 Cc, 2 Bcc, 3 Reply-To. ListOf
// must keep the same order.
const char16_t* const kAddressCaptions[4] = {u"宛先(&T):", u"&Cc...", u"&Bcc...", u"&Reply..."};

QString Id(int id)
{
    return QString::number(id);
}

// Gives a control its numeric id, in decimal, as object name and returns it with its own type, so
// that creating and naming fit in one expression.
template <typename Control>
Control* Named(Control* control, int id)
{
    control->setObjectName(Id(id));
    return control;
}

// The points of a stored height word: points as they stand up to 100, else device units times
// 100.
int HeightWordPoints(qint32 height)
{
    // The sign is dropped, so -12 and 12 both give 12 points. A word of -1600 becomes 16 device
    // units, which are then converted at the screen's resolution; the division is whole, so 1650
    // also gives 16 units.
    const int magnitude = std::abs(height);
    if (magnitude < kHundredthsOfPointFrom)
        return magnitude;
    return ScaleDeviceToPoints(ScreenResolution(), magnitude / 100);
}

// The used entries as a list. The count is clamped to 0 to 200 first, so a wrong count in a record
// cannot index past the array.
QStringList ListEntries(const FolderPropertyRecord::AddressList& list)
{
    QStringList entries;
    for (int i = 0; i < std::clamp(list.count, 0, FolderPropertyRecord::kMaxAddresses); ++i)
        entries << list.entries[size_t(i)];
    return entries;
}

// Replaces a whole list. Slots past the new count are emptied because the record's comparison
// covers all 200 slots: leftovers would make two lists with the same used entries unequal.
void SetListEntries(FolderPropertyRecord::AddressList& list, const QStringList& entries)
{
    // Entries past the 200th are dropped: 203 entries leave a count of 200.
    list.count = int(std::min<qsizetype>(entries.size(), FolderPropertyRecord::kMaxAddresses));
    for (int i = 0; i < FolderPropertyRecord::kMaxAddresses; ++i)
        list.entries[size_t(i)] = i < list.count ? entries[i] : QString();
}

// Maps a list number to its member. The number is not checked and must be 0 to 3.
FolderPropertyRecord::AddressList* ListOf(FolderPropertyRecord::AddressLists& lists, int which)
{
    FolderPropertyRecord::AddressList* all[4] = {&lists.to, &lists.cc, &lists.bcc, &lists.replyTo};
    return all[which];
}

}  // namespace

bool FolderPropertyPageServices::ChooseFont(QFont& font, bool fixedPitchOnly, QWidget* parent)
{
    return ChooseScreenFont(font, fixedPitchOnly, parent);
}

FolderPropertyPageServices* SetFolderPropertyPageServices(FolderPropertyPageServices* services)
{
    return folderPropertyPageServicesSeam.Set(services);
}

// Looks the services up afresh on each call, so a replacement installed while a page is open takes
// effect at its next use.
FolderPropertyPageServices& TheFolderPropertyPageServices()
{
    FolderPropertyPageServices* services = folderPropertyPageServicesSeam.Installed();
    return services ? *services : defaultServices;
}

// ---- previews

void FolderImagePreview::SetImage(const QPixmap& image)
{
    // Keeps the pixmap and asks for a repaint; a null pixmap leaves an empty framed box.
    image_ = image;
    update();
}

void FolderImagePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is shrunk by one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!image_.isNull()) {
        // Images of another size are scaled to 16 by 16, so the centring below can rely on that
        // size.
        const QPixmap scaled = image_.size() == QSize(16, 16) ? image_ : image_.scaled(16, 16);
        painter.drawPixmap((width() - 16) / 2, (height() - 16) / 2, scaled);
    }
    if (hasFocus()) {
        painter.setPen(Qt::DotLine);
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

// ---- the page

CFolderPropertyDialog::CFolderPropertyDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(Id(kTemplateId));
    // The kind indexes three-element arrays in OnInitDialog and ShowKind, so a value outside 0 to
    // 2 falls back to new messages here.
    if (FolderPropertyEditKind < kFolderPropertyNew || FolderPropertyEditKind > kFolderPropertyForward)
        FolderPropertyEditKind = kFolderPropertyNew;

    auto* kinds = new QHBoxLayout;
    kindGroup_ = new QButtonGroup(this);
    const char16_t* kindTexts[3] = {u"新規(&N)", u"返信(&K)", u"転送(&P)"};
    for (int kind = 0; kind < 3; ++kind) {
        // The button's group id is the kind itself, which idClicked hands straight to SelectKind.
        // The three control ids must be consecutive from kNewRadioId.
        kindRadios_[kind] = Named(new QRadioButton(QString::fromUtf16(kindTexts[kind]), this), kNewRadioId + kind);
        kindGroup_->addButton(kindRadios_[kind], kind);
        kinds->addWidget(kindRadios_[kind]);
    }
    kinds->addStretch();
    // idClicked reports clicks by the user, not setChecked calls, so ticking a radio button from
    // code does not come back into SelectKind.
    connect(kindGroup_, &QButtonGroup::idClicked, this, [this](int kind) { SelectKind(kind); });

    group_ = Named(new QGroupBox(this), kGroupId);
    auto* grid = new QGridLayout(group_);
    addressButtons_[0] = Named(new QPushButton(QString::fromUtf16(kAddressCaptions[0]), group_), kToButtonId);
    toEdit_ = Named(new QLineEdit(group_), kToEditId);
    grid->addWidget(addressButtons_[0], 0, 0);
    grid->addWidget(toEdit_, 0, 1, 1, 3);
    auto* others = new QHBoxLayout;
    for (int list = 1; list < 4; ++list) {
        // List 1 takes kCcButtonId itself, and lists 2 and 3 the two ids after it.
        addressButtons_[list]
            = Named(new QPushButton(QString::fromUtf16(kAddressCaptions[list]), group_), kCcButtonId + list - 1);
        others->addWidget(addressButtons_[list]);
    }
    others->addStretch();
    grid->addLayout(others, 1, 1, 1, 3);
    for (int list = 0; list < 4; ++list)
        connect(addressButtons_[list], &QPushButton::clicked, this, [this, list] { OnAddressButton(list); });
    // textChanged also fires when code sets the text, which is why ShowKind blocks the edit's
    // signals while it fills it.
    connect(toEdit_, &QLineEdit::textChanged, this, [this] { OnToEditChanged(); });

    const char16_t* templateTexts[kFolderTemplateListCount]
        = {u"署名(&G):", u"定型件名(&S):", u"定型本文(&Y):", u"返信ヘッダ(&L):", u"転送ヘッダ(&I):"};
    for (int list = 0; list < kFolderTemplateListCount; ++list) {
        // Button ids step by two, and so do the combo ids below: the reply header, list 3, gets
        // each base id plus 6.
        templateButtons_[list]
            = Named(new QPushButton(QString::fromUtf16(templateTexts[list]), group_), kSignatureButtonId + 2 * list);
        templateCombos_[list] = Named(new QComboBox(group_), kSignatureComboId + 2 * list);
        templateCombos_[list]->setMinimumContentsLength(16);
        templateCombos_[list]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        connect(templateButtons_[list], &QPushButton::clicked, this, [this, list] { OnTemplateButton(list); });
    }
    // Signature and fixed subject, fixed body and reply header, forward header: two a row.
    grid->addWidget(templateButtons_[0], 2, 0);
    grid->addWidget(templateCombos_[0], 2, 1);
    grid->addWidget(templateButtons_[1], 3, 0);
    grid->addWidget(templateCombos_[1], 3, 1);
    grid->addWidget(templateButtons_[2], 3, 2);
    grid->addWidget(templateCombos_[2], 3, 3);
    grid->addWidget(templateButtons_[3], 4, 0);
    grid->addWidget(templateCombos_[3], 4, 1);
    grid->addWidget(templateButtons_[4], 4, 2);
    grid->addWidget(templateCombos_[4], 4, 3);

    auto* fromLabel = new QLabel(u"Fro&m:"_s, group_);
    fromEdit_ = Named(new QLineEdit(group_), kFromEditId);
    // The limits of the From and quote edits match those CollectKind applies when it copies the
    // text to the record.
    fromEdit_->setMaxLength(FolderPropertyRecord::kMaxFromChars);
    fromLabel->setBuddy(fromEdit_);
    grid->addWidget(fromLabel, 5, 0, Qt::AlignRight);
    grid->addWidget(fromEdit_, 5, 1, 1, 3);
    auto* quoteLabel = new QLabel(u"引用符(&V):"_s, group_);
    quoteEdit_ = Named(new QLineEdit(group_), kQuoteEditId);
    quoteEdit_->setMaxLength(FolderPropertyRecord::kMaxQuoteMarkChars);
    quoteLabel->setBuddy(quoteEdit_);
    grid->addWidget(quoteLabel, 6, 0, Qt::AlignRight);
    grid->addWidget(quoteEdit_, 6, 1);
    applyToSubfolders_ = Named(new QCheckBox(u"下位のフォルダへも適用(&W)"_s, group_), kApplyToSubfoldersId);
    grid->addWidget(applyToSubfolders_, 6, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* fontBox = new QGridLayout;
    customFont_ = Named(new QCheckBox(u"カスタムフォントを使用(&F)"_s, this), kCustomFontCheckId);
    fontButton_ = Named(new QPushButton(u"フォント(&O)..."_s, this), kFontButtonId);
    fontSample_ = Named(new QLabel(this), kFontSampleId);
    fontSample_->setFrameShape(QFrame::StyledPanel);
    fontForEditing_ = Named(new QCheckBox(u"新規メッセージ、返信等にも適用(&Y)"_s, this), kFontForEditingCheckId);
    fontBox->addWidget(customFont_, 0, 0);
    fontBox->addWidget(fontButton_, 0, 1);
    fontBox->addWidget(fontSample_, 0, 2);
    fontBox->addWidget(fontForEditing_, 1, 0, 1, 3);
    fontBox->setColumnStretch(2, 1);
    // toggled fires when the state changes, so a box that starts unticked and stays so sends
    // nothing; OnInitDialog therefore sets the enabled state itself.
    connect(customFont_, &QCheckBox::toggled, fontForEditing_, &QWidget::setEnabled);
    connect(fontButton_, &QPushButton::clicked, this, [this] { OnFontButton(); });

    auto* iconBox = new QHBoxLayout;
    customIcon_ = Named(new QCheckBox(u"カスタムアイコンを使用(&U)"_s, this), kCustomIconCheckId);
    folderIcons_ = Named(new QComboBox(this), kFolderIconComboId);
    iconBox->addWidget(customIcon_);
    iconBox->addWidget(folderIcons_);
    for (int state = 0; state < kFolderPreviewCount; ++state) {
        folderPreviews_[state] = Named(new FolderImagePreview(this), kFirstFolderPreviewId + state);
        folderPreviews_[state]->setFixedSize(FolderImagePreview::kSide, FolderImagePreview::kSide);
        iconBox->addWidget(folderPreviews_[state]);
    }
    iconBox->addSpacing(12);
    accountIcons_ = Named(new QComboBox(this), kAccountIconComboId);
    accountPreview_ = Named(new FolderImagePreview(this), kAccountPreviewId);
    accountPreview_->setFixedSize(FolderImagePreview::kSide, FolderImagePreview::kSide);
    iconBox->addWidget(accountIcons_);
    iconBox->addWidget(accountPreview_);
    iconBox->addStretch();
    folderIcons_->addItem(u"標準"_s);
    accountIcons_->addItem(u"標準"_s);
    // Row numbers are the stored icon indexes: row 0 is the standard icon and row k is icon k.
    for (int k = 1; k < kIconChoices; ++k) {
        folderIcons_->addItem(QString::number(k));
        accountIcons_->addItem(QString::number(k));
    }
    // Connected after the rows are added, because the first row added to an empty combo box moves
    // its index from -1 to 0 and would start a preview update during construction.
    connect(folderIcons_, &QComboBox::currentIndexChanged, this, [this] { UpdatePreviews(); });
    connect(accountIcons_, &QComboBox::currentIndexChanged, this, [this] { UpdatePreviews(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addWidget(group_);
    layout->addLayout(fontBox);
    layout->addLayout(iconBox);
    layout->addWidget(new QLabel(u"[次回起動時から有効]"_s, this));
    layout->addWidget(new QLabel(u"(注) : Ctrlキーを押しながらCc等押下で直接入力可"_s, this));
    layout->addStretch();
}

// Gives up the address book window held for this page before the page goes, so that it does not
// outlast the page it reports to.
CFolderPropertyDialog::~CFolderPropertyDialog()
{
    TheFolderPropertyPageServices().ReleaseAddressBookWindow(this);
}

QString CFolderPropertyDialog::SheetCaption(const QString& displayPath)
{
    return StringTableText(FolderPropertyCaptionStringId) + u" : "_s + displayPath;
}

// The record's address lists for a kind, by reference, so that writing through it changes the
// record. This and the three accessors below index without a check: the kind must be 0 to 2.
FolderPropertyRecord::AddressLists& CFolderPropertyDialog::KindLists(int kind)
{
    FolderPropertyRecord::AddressLists* lists[3] = {&record.newLists, &record.replyLists, &record.forwardLists};
    return *lists[kind];
}

QString& CFolderPropertyDialog::KindSignature(int kind)
{
    QString* fields[3] = {&record.newSignature, &record.replySignature, &record.forwardSignature};
    return *fields[kind];
}

QString& CFolderPropertyDialog::KindFrom(int kind)
{
    QString* fields[3] = {&record.newFrom, &record.replyFrom, &record.forwardFrom};
    return *fields[kind];
}

QString& CFolderPropertyDialog::KindQuote(int kind)
{
    QString* fields[3] = {&record.newQuoteMark, &record.replyQuoteMark, &record.forwardQuoteMark};
    return *fields[kind];
}

// Whether the folder's account has the news flag. Without transport services, with an empty path,
// or with no account found (a negative index), the folder counts as a mail folder.
bool CFolderPropertyDialog::IsNewsFolder() const
{
    MailTransportServices* transport = TheMailTransportServices();
    if (!transport || folderPath.isEmpty())
        return false;
    const int account = transport->AccountIndexOfFolder(folderPath);
    return account >= 0 && (transport->AccountFlags(account) & kFlagNews) != 0;
}

// The chosen title, or an empty string for row 0, the blank row that means no template, and for no
// selection (-1).
QString CFolderPropertyDialog::ComboTitle(int list) const
{
    const QComboBox* combo = templateCombos_[list];
    return combo->currentIndex() > 0 ? combo->currentText() : QString();
}

// Rebuilds the list with the blank row first, then the current titles. A title that is no longer
// among them gives -1 from the search, which becomes row 0, so a later collect stores no template.
void CFolderPropertyDialog::FillTemplateCombo(int list, const QString& selected)
{
    QComboBox* combo = templateCombos_[list];
    combo->clear();
    combo->addItem(QString());
    combo->addItems(TheFolderPropertyPageServices().TemplateTitles(list));
    const int index = selected.isEmpty() ? 0 : combo->findText(selected, Qt::MatchExactly);
    combo->setCurrentIndex(std::max(index, 0));
}

// Loads the controls from the record and the page's other fields, which must be set before this
// call. Signatures are filled without a selection because each kind has its own, which ShowKind
// picks.
void CFolderPropertyDialog::OnInitDialog()
{
    FillTemplateCombo(kSignatureTemplates, QString());
    FillTemplateCombo(kFixedSubjectTemplates, record.fixedSubject);
    FillTemplateCombo(kFixedBodyTemplates, record.fixedBody);
    FillTemplateCombo(kReplyHeaderTemplates, record.replyHeader);
    FillTemplateCombo(kForwardHeaderTemplates, record.forwardHeader);

    customFont_->setChecked(record.customFontFlag != 0);
    fontForEditing_->setChecked(applyFontToEditing != 0);
    fontForEditing_->setEnabled(customFont_->isChecked());
    ShowFontSample();
    customIcon_->setChecked(customIconFlag != 0);
    // An index above 10 has no row and shows as standard; OnOK then stores 0 for it unless another
    // icon is picked.
    folderIcons_->setCurrentIndex(record.folderIcon <= FolderPropertyRecord::kMaxFolderIcon ? int(record.folderIcon)
                                                                                            : 0);
    accountIcons_->setCurrentIndex(accountIconKind >= 0 && accountIconKind < kIconChoices ? accountIconKind : 0);
    // Called directly because setting a combo box to the row it already has sends no signal: with
    // both icons standard, the previews would otherwise stay blank.
    UpdatePreviews();

    // Must be set before the user can act on the page: OnToEditChanged ignores typing while the
    // shown kind is negative, and the other handlers use it as an index.
    shownKind_ = FolderPropertyEditKind;
    kindRadios_[shownKind_]->setChecked(true);
    ShowKind(shownKind_);
}

// Switches the shared controls to another kind. A click on the kind already shown does nothing.
void CFolderPropertyDialog::SelectKind(int kind)
{
    if (kind == shownKind_ || kind < kFolderPropertyNew || kind > kFolderPropertyForward)
        return;
    // Has to come before shownKind_ changes and ShowKind overwrites the edits, or the text typed
    // for the old kind would be lost.
    CollectKind(shownKind_);
    shownKind_ = kind;
    FolderPropertyEditKind = kind;
    kindRadios_[kind]->setChecked(true);
    ShowKind(kind);
}

// Stores the signature, From line, quote mark and subfolder bit of the kind on show. The To list
// is left out because OnToEditChanged keeps it current, and the fixed subject, body and headers
// because each belongs to one kind and OnOK reads them.
void CFolderPropertyDialog::CollectKind(int kind)
{
    if (kind < kFolderPropertyNew || kind > kFolderPropertyForward)
        return;
    KindSignature(kind) = ComboTitle(kSignatureTemplates);
    KindFrom(kind) = fromEdit_->text().left(FolderPropertyRecord::kMaxFromChars);
    // A new message has no quote to mark.
    KindQuote(kind)
        = kind == kFolderPropertyNew ? QString() : quoteEdit_->text().left(FolderPropertyRecord::kMaxQuoteMarkChars);
    const uint32_t bit = FolderPropertyRecord::InheritBit(kind);
    // Changes this kind's bit alone. With bits 5 (new and forward), ticking the box for replies
    // gives 5 | 2 = 7; clearing it for forwards gives 5 & ~4 = 1.
    record.inheritBits = applyToSubfolders_->isChecked() ? (record.inheritBits | bit) : (record.inheritBits & ~bit);
}

void CFolderPropertyDialog::ShowKind(int kind)
{
    // Loads a kind into the shared controls. It overwrites them, so a caller that wants to keep
    // what they hold calls CollectKind first.
    const bool isNew = kind == kFolderPropertyNew, isReply = kind == kFolderPropertyReply,
               isForward = kind == kFolderPropertyForward;
    // The editor buttons stay enabled: outside their kind they beep.
    templateCombos_[kFixedSubjectTemplates]->setEnabled(isNew);
    templateCombos_[kFixedBodyTemplates]->setEnabled(isNew);
    templateCombos_[kReplyHeaderTemplates]->setEnabled(isReply);
    templateCombos_[kForwardHeaderTemplates]->setEnabled(isForward);
    quoteEdit_->setEnabled(!isNew);
    group_->setTitle(QString::fromUtf16(kGroupLabels[kind]));

    FolderPropertyRecord::AddressLists& lists = KindLists(kind);
    {
        // Without the block, setText would run OnToEditChanged, which would split the joined text
        // back over the list just read and beep for a full one.
        const QSignalBlocker quiet(toEdit_);
        toEdit_->setText(ListEntries(lists.to).join(u", "_s));
    }
    // In a news folder the second and third buttons get news captions, though the lists behind
    // them are still Cc and Bcc.
    const bool news = IsNewsFolder();
    for (int list = 1; list < 4; ++list) {
        const bool filled = ListOf(lists, list)->count != 0;
        QString caption = QString::fromUtf16(kAddressCaptions[list]);
        if (news && list == 1)
            caption = u"&News!"_s;
        else if (news && list == 2)
            caption = u"&Follow..."_s;
        // A leading star marks a list that holds entries: a Bcc list with two addresses shows as
        // "*&Bcc...". The first news button is left out since it opens no list.
        if (filled && !(news && list == 1))
            caption.prepend(u'*');
        addressButtons_[list]->setText(caption);
    }

    QComboBox* signatures = templateCombos_[kSignatureTemplates];
    const QString& signature = KindSignature(kind);
    // A signature whose title is gone shows as the blank row, and the next CollectKind stores it
    // as empty.
    signatures->setCurrentIndex(signature.isEmpty() ? 0 : std::max(signatures->findText(signature), 0));
    fromEdit_->setText(KindFrom(kind));
    quoteEdit_->setText(KindQuote(kind));
    applyToSubfolders_->setChecked((record.inheritBits & FolderPropertyRecord::InheritBit(kind)) != 0);
}

void CFolderPropertyDialog::OnToEditChanged()
{
    // Runs on each change of the text, so the To list in the record is current at any moment. A
    // negative kind means that OnInitDialog has not run yet.
    if (shownKind_ < 0)
        return;
    QStringList entries;
    const int count = SplitQuotedList(toEdit_->text(), entries, FolderPropertyRecord::kMaxAddresses, true, true);
    SetListEntries(KindLists(shownKind_).to, entries);
    // The beep tells the user that the limit is reached; it sounds at exactly 200 entries as well
    // as beyond.
    if (count >= FolderPropertyRecord::kMaxAddresses)
        MessageBeep();
}

// Opens the address dialog on all four lists of the shown kind, starting at the list whose button
// was pressed.
void CFolderPropertyDialog::OnAddressButton(int list)
{
    if (list == 1 && IsNewsFolder()) {
        MessageBoxById(UnsupportedButtonStringId, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    FolderPropertyRecord::AddressLists& lists = KindLists(shownKind_);
    FolderAddressLists edited;
    // The dialog gets copies, so cancelling it leaves the record as it was.
    for (int i = 0; i < 4; ++i)
        edited[size_t(i)] = ListEntries(*ListOf(lists, i));
    // Ctrl inverts the setting instead of forcing direct opening: with DirectAdrBookOpen at 0 it
    // opens directly, otherwise it opens the other way.
    bool direct = DirectAdrBookOpen != 0;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier)
        direct = !direct;
    if (!TheFolderPropertyPageServices().RunAddressDialog(edited, list, direct, this))
        return;
    for (int i = 0; i < 4; ++i)
        SetListEntries(*ListOf(lists, i), edited[size_t(i)]);
    // What was typed for the kind stays when its lists are shown again.
    CollectKind(shownKind_);
    ShowKind(shownKind_);
}

// Takes To, Cc and Bcc from the address book window into the shown kind. Reply-To is not among the
// picked lists and stays as it is.
void CFolderPropertyDialog::OnAddressesPicked()
{
    const std::array<QStringList, 3> picked = TheFolderPropertyPageServices().PickedAddresses();
    FolderPropertyRecord::AddressLists& lists = KindLists(shownKind_);
    for (int i = 0; i < 3; ++i)
        SetListEntries(*ListOf(lists, i), picked[size_t(i)]);
    // ShowKind refills the From and quote edits from the record, so their unsaved text is stored
    // first.
    CollectKind(shownKind_);
    ShowKind(shownKind_);
}

// The address book window reports through a frame message. The event type is tested before the
// cast, which is valid for that type alone; other events go on to QWidget.
bool CFolderPropertyDialog::event(QEvent* event)
{
    if (event->type() == platform::FrameMessageEvent::eventType()
        && static_cast<platform::FrameMessageEvent*>(event)->message() == kAddressesPickedMessage) {
        OnAddressesPicked();
        return true;
    }
    return QWidget::event(event);
}

void CFolderPropertyDialog::OnTemplateButton(int list)
{
    // Signatures can be edited for each kind; the other template lists just while the kind they
    // belong to is shown, matching the combo boxes ShowKind enables.
    const bool allowed
        = (list == kSignatureTemplates)
          || ((list == kFixedSubjectTemplates || list == kFixedBodyTemplates) && shownKind_ == kFolderPropertyNew)
          || (list == kReplyHeaderTemplates && shownKind_ == kFolderPropertyReply)
          || (list == kForwardHeaderTemplates && shownKind_ == kFolderPropertyForward);
    if (!allowed) {
        MessageBeep();
        return;
    }
    FolderPropertyPageServices& services = TheFolderPropertyPageServices();
    const QString selected = ComboTitle(list);
    // The editor works on this copy, so a cancelled edit leaves the stored titles and the combo
    // box untouched.
    QStringList titles = services.TemplateTitles(list);
    if (!services.EditTemplates(list, titles, selected, this))
        return;
    // Must precede the refill, which reads the titles from the services again. If the selected
    // title was renamed or deleted, the refill ends on the blank row.
    services.ReplaceTemplateTitles(list, titles);
    FillTemplateCombo(list, selected);
}

void CFolderPropertyDialog::OnFontButton()
{
    QFont font = FontFromRecord(record.customFont);
    // Qt accepts point sizes above 0 only, so a height of 0 opens the font dialog at 1 point.
    font.setPointSize(std::max(1, HeightWordPoints(record.customFont.height)));
    // The choice is limited to fixed-pitch fonts while EnablePropFont is 0.
    if (!TheFolderPropertyPageServices().ChooseFont(font, EnablePropFont == 0, this))
        return;
    if (TakeChosenFont(font, true, record.customFont))
        MessageBeep();
    ShowFontSample();
}

void CFolderPropertyDialog::ShowFontSample()
{
    fontSample_->setText(record.customFont.FaceName() + u"  サイズ : "_s
                         + QString::number(HeightWordPoints(record.customFont.height)));
}

// A pixmap from the image list, or a null one when the list is absent or the index outside it, so
// the index calculations below need no check of their own.
QPixmap CFolderPropertyDialog::Image(int index) const
{
    return imageList && index >= 0 && index < imageList->size() ? imageList->at(index) : QPixmap();
}

// Picks the image for one state of the folder: the chosen custom icon if the list has it, else the
// image of the standard folder it corresponds to, else that of an ordinary folder.
int CFolderPropertyDialog::FolderPreviewImage(int state) const
{
    const int count = imageList ? int(imageList->size()) : 0;
    const int k = folderIcons_->currentIndex();
    if (k >= 1 && k < kIconChoices) {
        // Each custom icon owns a run of kFolderPreviewCount images, one per state: icon 1 starts
        // at kFirstCustomFolderImage and icon 2 one run later.
        const int custom = (k - 1) * kFolderPreviewCount + state + kFirstCustomFolderImage;
        // Images in the last run of the list are not taken as custom ones. A missing list counts
        // as 0 images, so the test fails and the choice falls through.
        if (custom < count - kFolderPreviewCount)
            return custom;
    }
    FolderPropertyPageServices& services = TheFolderPropertyPageServices();
    const QString inside = GetFolderPathInAccount(folderPath);
    const QStringList standard = services.ActiveAccountStandardFolders();
    // Compares paths within the account, so the account part does not matter. The position in the
    // list selects the run of images; an empty inner path matches nothing.
    for (int i = 0; i < standard.size() && !inside.isEmpty(); ++i) {
        if (GetFolderPathInAccount(standard[i]) == inside)
            return services.FirstStandardFolderImage() + kFolderPreviewCount * i + state;
    }
    return kOrdinaryFolderImages[size_t(state)];
}

int CFolderPropertyDialog::AccountPreviewImage() const
{
    // Account icons have one image each, so the row is simply added to the offset; row 0 and no
    // selection give the standard image.
    const int k = accountIcons_->currentIndex();
    return k >= 1 && k < kIconChoices ? k + kAccountImageOffset : kStandardAccountImage;
}

void CFolderPropertyDialog::UpdatePreviews()
{
    for (int state = 0; state < kFolderPreviewCount; ++state)
        folderPreviews_[state]->SetImage(Image(FolderPreviewImage(state)));
    accountPreview_->SetImage(Image(AccountPreviewImage()));
    // Each row's own icon is the first image of its run. Row 0, the standard icon, has no picture.
    for (int k = 1; k < kIconChoices; ++k) {
        folderIcons_->setItemIcon(k, Image((k - 1) * kFolderPreviewCount + kFirstCustomFolderImage));
        accountIcons_->setItemIcon(k, Image(k + kAccountImageOffset));
    }
}

// Moves the controls into the record and the page's other fields. It refuses nothing, so this page
// never keeps the sheet open.
bool CFolderPropertyDialog::OnOK()
{
    CollectKind(shownKind_);
    record.fixedSubject = ComboTitle(kFixedSubjectTemplates);
    record.fixedBody = ComboTitle(kFixedBodyTemplates);
    record.replyHeader = ComboTitle(kReplyHeaderTemplates);
    record.forwardHeader = ComboTitle(kForwardHeaderTemplates);
    const int icon = folderIcons_->currentIndex();
    // Stored apart from the custom icon box: unticking that box does not reset the chosen index.
    record.folderIcon = icon >= 0 && icon < kIconChoices ? uint32_t(icon) : 0;
    const int account = accountIcons_->currentIndex();
    accountIconKind = account >= 0 && account < kIconChoices ? account : 0;
    record.customFontFlag = customFont_->isChecked() ? 1 : 0;
    applyFontToEditing = fontForEditing_->isChecked() ? 1 : 0;
    customIconFlag = customIcon_->isChecked() ? 1 : 0;
    return true;
}

// ---- the sheet

CFolderPropertyPS::CFolderPropertyPS(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), startPage_(startPage)
{
    setWindowTitle(caption);
    tabs_ = new QTabWidget(this);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

// Pages and handlers are added in step, so OK runs the handlers in tab order. A page without a
// handler may pass an empty function.
void CFolderPropertyPS::AddPage(QWidget* page, const QString& title, std::function<bool()> onOk)
{
    tabs_->addTab(page, title);
    okHandlers_.push_back(std::move(onOk));
}

void CFolderPropertyPS::showEvent(QShowEvent* event)
{
    // Applied on showing because the constructor runs before any page is added. A start page
    // outside the tabs leaves the current one in front.
    if (startPage_ >= 0 && startPage_ < tabs_->count())
        tabs_->setCurrentIndex(startPage_);
    QDialog::showEvent(event);
}

void CFolderPropertyPS::accept()
{
    // The first handler that returns false keeps the sheet open and stops the rest. Those before
    // it have already stored their values, so handlers must bear being run again on the next OK.
    for (const auto& onOk : okHandlers_) {
        if (onOk && !onOk())
            return;
    }
    QDialog::accept();
}

// QDialog ends both accept and reject here, so the tab is remembered after Cancel too.
void CFolderPropertyPS::done(int result)
{
    LastActivePage = tabs_->currentIndex();
    QDialog::done(result);
}

// Runs the sheet through the platform's modal entry and returns its result. The request carries
// the caption and a function that executes the dialog, giving IDOK when accepted and IDCANCEL for
// any other end.
int CFolderPropertyPS::DoModal()
{
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = windowTitle();
    request.run = [this] { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; };
    return platform::RunModal(request);
}
