/*
 * Runs the strip of address fields, subject, buttons and drop-down lists above a message in the
 * composer. The document's header set holds the data: typing passes from an edit's textChanged
 * through FieldChanged into that set, and changes made elsewhere come back through
 * RefreshFieldsFromDocument, with suppressChange_ keeping one direction from setting off the
 * other. Classic buttons, flat buttons, the Alt keys and the layout menu meet in RunCommand, which
 * for several commands asks the plug-ins before it opens a dialog. A bar is usable only after
 * OnInitDialog, which creates the controls, measures the font and places everything;
 * CreateHeaderBarForView makes that call. The functions at the end find the bar of a document and
 * cope with there being none.
 */
#include "editor/compose/header_bar_window.h"

#include "addressbook/adr_maneger.h"
#include "editor/compose/composer_plugin_host.h"
#include "editor/compose/ed_tb_ctrl_window.h"
#include "editor/compose/subject_prompt_dialog.h"
#include "editor/document/attachment_dialog.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/exheader_dialog.h"
#include "editor/template/sign_dialog.h"
#include "editor/template/template_store.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "foundation/disp_attach_warning_dialog.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/string_lists.h"
#include "mail/parsed_message_record.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/message/tesmo_view.h"
#include "views/message/update_hints.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <functional>
#include <numeric>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The bar's font: the dialog's 9-point face.
constexpr int kBarFontPoints = 9;
// Dialog units: a quarter of the average character width across, an eighth of the height down.
constexpr int kDialogUnitsAcross = 4;
constexpr int kDialogUnitsDown = 8;
// The base height below the button row, in dialog units.
constexpr int kBarBottomMargin = 3;
// A picture of a flat button, in pixels.
constexpr int kPictureSize = 12;
// The width of a flat button's place in the template, in dialog units.
constexpr int kFlatButtonUnits = 30;

// The longest caption each classic button shows (marked, or of a news document).
const QHash<int, QString> kWidestCaptions = {
    {HeaderToButtonId, u"宛先(&T):"_s},        {HeaderSubjectButtonId, u"件名(&S):"_s},
    {HeaderCcButtonId, u"*&Cc..."_s},          {HeaderBccButtonId, u"*&Follow..."_s},
    {HeaderReplyButtonId, u"*&Reply..."_s},    {HeaderExtraButtonId, u"拡張(&E):"_s},
    {HeaderSignatureButtonId, u"署名(&G):"_s}, {HeaderAttachButtonId, u"添付(&A)..."_s},
};

// What a push button needs across for a caption: the text and the style's margins and frame.
int CaptionWidth(const QPushButton& button, const QString& caption)
{
    // The ampersand marks the mnemonic letter and takes no room of its own, so it is left out of
    // the measured text.
    QString shown = caption;
    shown.remove(u'&');
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = shown;
    const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, shown);
    const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button) * 2;
    // The frame was doubled above because it stands on both sides; the style's button margin is
    // counted once.
    return text.width() + margin + frame;
}

// The pictures of the flat buttons: an address card, a subject line, a clip and so on, drawn in
// code; a marked button carries a red corner.
enum class Picture { Address, Subject, Extra, Signature, Attach, Layout };

// Draws the picture afresh at every call. An unmarked icon holds one pixmap and leaves the greyed
// look to Qt; a marked one needs a greyed pixmap of its own, because Qt would grey the red corner
// along with the rest.
QIcon HeaderPicture(Picture picture, bool marked)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(40, 60, 120);
    p.setPen(ink);
    switch (picture) {
    case Picture::Address:
        p.setBrush(QColor(250, 244, 222));
        p.drawRect(1, 3, 9, 6);
        p.drawLine(1, 3, 5, 6);
        p.drawLine(10, 3, 6, 6);
        break;
    case Picture::Subject:
        p.drawLine(2, 3, 9, 3);
        p.drawLine(2, 6, 9, 6);
        p.drawLine(2, 9, 6, 9);
        break;
    case Picture::Extra:
        p.setBrush(QColor(220, 235, 250));
        p.drawRect(2, 2, 7, 8);
        p.drawLine(4, 5, 7, 5);
        break;
    case Picture::Signature:
        p.drawLine(1, 9, 10, 9);
        p.drawLine(2, 7, 5, 3);
        p.drawLine(5, 3, 7, 7);
        p.drawLine(7, 7, 10, 4);
        break;
    case Picture::Attach:
        p.drawLine(4, 2, 4, 9);
        p.drawLine(7, 2, 7, 9);
        p.drawLine(4, 2, 7, 2);
        p.drawLine(4, 9, 7, 9);
        break;
    case Picture::Layout:
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 2, 9, 7);
        p.drawLine(1, 5, 10, 5);
        break;
    }
    // The painter has to let go here: the pixmap is about to be copied into an icon, and the
    // corner painter below opens the same pixmap, which takes one painter at a time.
    p.end();
    QIcon icon(pixmap);
    if (marked) {
        // The mark stays red on a button that is not offered, so that the held list still shows.
        QPixmap disabled = QIcon(pixmap).pixmap(kPictureSize, kPictureSize, QIcon::Disabled);
        // Both pixmaps get the same square, x 8 to 11 and y 0 to 3, the top right corner of a 12
        // pixel picture. The greyed copy was made before this point, so its corner is painted in
        // full red.
        for (QPixmap* picture : {&pixmap, &disabled}) {
            QPainter corner(picture);
            corner.setPen(Qt::NoPen);
            corner.setBrush(QColor(220, 30, 30));
            corner.drawRect(8, 0, 4, 4);
        }
        // The icon built above still holds the picture without the corner, so it is replaced
        // rather than added to.
        icon = QIcon(pixmap);
        icon.addPixmap(disabled, QIcon::Disabled);
    }
    return icon;
}

// Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
// The top byte is ignored, and the unsigned copy keeps the shifts well defined for a negative
// setting.
QColor FromColorRef(int colorRef)
{
    const auto value = quint32(colorRef);
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// The document's list of the field.
int ListOfField(int id)
{
    // An id that is neither Cc nor Bcc falls to the To list, the subject's id too, so callers have
    // to sort out the subject field beforehand, as FieldChanged does.
    switch (id) {
    case kHeaderCcField:
        return kCcList;
    case kHeaderBccField:
        return kBccList;
    default:
        return kToList;
    }
}

}  // namespace

// ---- Fields

CHeaderEdit::CHeaderEdit(CHeaderBar& bar, int id, FieldColourKeys colours, QWidget* parent)
    : QLineEdit(parent), bar_(bar), colours_(colours)
{
    // The object name is more than a label: the key and focus handlers read the field id back from
    // it with toInt, so it has to stay the plain decimal number.
    setObjectName(QString::number(id));
    ApplyColours();
    // textChanged also fires for a setText made by the program. The bar therefore sets
    // suppressChange_ around its own rewrites, and leaves it clear where a rewrite is meant to
    // reach the document.
    connect(this, &QLineEdit::textChanged, this, [this, id] { bar_.FieldChanged(id); });
    connect(this, &QLineEdit::returnPressed, this, [this] { bar_.OnOK(); });
}

// Starts from the application's palette and not from the present one, so that a call after the
// colours were switched off brings the ordinary look back. The settings are read through pointers,
// which gives the values of the moment of the call.
void CHeaderEdit::ApplyColours()
{
    QPalette colours = QApplication::palette(this);
    if (*colours_.enabled != 0) {
        colours.setColor(QPalette::Text, FromColorRef(*colours_.text));
        colours.setColor(QPalette::Base, FromColorRef(*colours_.back));
    }
    setPalette(colours);
}

// Tab and Shift+Tab are caught here because QWidget::event uses them up for focus changes before
// keyPressEvent would see them. Where MoveKey declines, the normal tab order goes on.
bool CHeaderEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && MoveKey(key))
            return true;
    }
    return QLineEdit::event(event);
}

// Esc is taken first, then the field's own movement keys; what is left goes to the line edit. The
// line edit emits textChanged while it handles the key, so FieldChanged runs inside the base call
// and finds completionArmed as set here. Clearing the flag straight afterwards keeps a paste from
// the context menu or a program's setText from being completed.
void CHeaderEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        bar_.OnCancel();
        return;
    }
    if (MoveKey(event))
        return;
    const bool address = objectName() != QString::number(kHeaderSubjectField);
    // Only a printable character arms completion: a blank or Backspace leaves the text as typed.
    const QString typed = event->text();
    // Control characters fail the comparison: Backspace is 0x08 and Ctrl+V arrives as 0x16, both
    // below the blank's 0x20. Delete is 0x7f, which is above it and needs a test of its own.
    const bool arms = address && !typed.isEmpty() && typed.front().unicode() > u' ' && typed.front() != QChar(0x7f);
    if (arms)
        bar_.completionArmed = true;
    QLineEdit::keyPressEvent(event);
    bar_.completionArmed = false;
}

// The subject field is recorded as FocusNone. OnOK relies on that: its default branch, for no
// address field, takes Enter on to the text.
void CHeaderEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    const int id = objectName().toInt();
    bar_.focusedField = id == kHeaderToField    ? CHeaderBar::FocusTo
                        : id == kHeaderCcField  ? CHeaderBar::FocusCc
                        : id == kHeaderBccField ? CHeaderBar::FocusBcc
                                                : CHeaderBar::FocusNone;
}

// Qt sends focus-out to the old widget before focus-in to the new one, so the FocusNone that
// FieldFocusLost stores does not wipe out the value of the field being entered.
void CHeaderEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    bar_.FieldFocusLost(objectName().toInt());
}

CToAdrEdit::CToAdrEdit(CHeaderBar& bar, QWidget* parent)
    : CHeaderEdit(bar, kHeaderToField, {&EnableToadrColor, &ToadrTextColor, &ToadrBackColor}, parent)
{}

// A true answer means the key is used up, even where no widget could take the focus, so that it
// does not reach the line edit. Down goes to the subject and passes over any Cc or Bcc row.
bool CToAdrEdit::MoveKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Down:
        bar_.FocusSubjectField();
        return true;
    case Qt::Key_Up:
        if (bar_.Flat())
            bar_.FocusTreePane();
        else if (QWidget* button = bar_.Control(HeaderToButtonId))
            button->setFocus(Qt::OtherFocusReason);
        return true;
    // In the flat look the classic To button is hidden, so Shift+Tab goes directly to the tree
    // pane. With Ctrl held, or in the classic look, the key is left to the normal tab order.
    case Qt::Key_Backtab:
        if (bar_.Flat() && !(held & Qt::ControlModifier)) {
            bar_.FocusTreePane();
            return true;
        }
        return false;
    default:
        return false;
    }
}

CCcAdrEdit::CCcAdrEdit(CHeaderBar& bar, QWidget* parent)
    : CHeaderEdit(bar, kHeaderCcField, {&EnableCcadrColor, &CcadrTextColor, &CcadrBackColor}, parent)
{}

CBccAdrEdit::CBccAdrEdit(CHeaderBar& bar, QWidget* parent)
    : CHeaderEdit(bar, kHeaderBccField, {&EnableBccadrColor, &BccadrTextColor, &BccadrBackColor}, parent)
{}

CSubjectEdit::CSubjectEdit(CHeaderBar& bar, QWidget* parent)
    : CHeaderEdit(bar, kHeaderSubjectField, {&EnableSubjectColor, &SubjectTextColor, &SubjectBackColor}, parent)
{}

// Down and Tab leave the header for the text in the flat look; in the classic look Down aims at
// the Cc button and Tab follows the tab order. Up returns to the To field, past the rows between.
bool CSubjectEdit::MoveKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        if (bar_.Flat())
            bar_.FocusEditor();
        else if (QWidget* button = bar_.Control(HeaderCcButtonId))
            button->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Up:
        if (QLineEdit* to = bar_.Edit(kHeaderToField))
            to->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Tab:
        if (bar_.Flat() && !(event->modifiers() & Qt::ShiftModifier)) {
            bar_.FocusEditor();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- Buttons

QSize CHeaderButton::sizeHint() const
{
    // The width follows the caption shown at the moment and replaces the style's own hint, so a
    // button asks for no more than its text and frame. OnInitDialog measures captions with the
    // same function, which keeps both in step.
    return QSize(CaptionWidth(*this, text()), QPushButton::sizeHint().height());
}

CAddressButton::CAddressButton(CHeaderBar& bar, int id, int field, const QString& text, QWidget* parent)
    : CHeaderButton(text, parent), bar_(bar), field_(field)
{
    setObjectName(QString::number(id));
}

// pressed_ is set for every mouse button and stays set until the release; the To and Cc buttons
// read it in focusInEvent and do not pass the focus on meanwhile. A right press asks for the
// field's picker and skips the base class, so the button neither sinks nor emits clicked.
void CAddressButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    if (event->button() == Qt::RightButton) {
        bar_.RequestFieldPicker(field_);
        return;
    }
    CHeaderButton::mousePressEvent(event);
}

// The flag is cleared before the base call because that call can emit clicked, and the command run
// from it may open a dialog and move the focus.
void CAddressButton::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = false;
    QPushButton::mouseReleaseEvent(event);
}

CToAdrBtn::CToAdrBtn(CHeaderBar& bar, QWidget* parent)
    : CAddressButton(bar, HeaderToButtonId, CHeaderBar::PickTo, u"宛先(&T):"_s, parent)
{}

void CToAdrBtn::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    // A focus event carries no modifiers, so the keyboard is asked directly. The button hands the
    // focus on with Shift held and Ctrl not, while ToadrToTemplate is set; otherwise it keeps the
    // focus.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    // Shift+Tab from the To field leaves the bar for the tree pane.
    if (!Pressed() && ToadrToTemplate != 0 && (held & Qt::ShiftModifier) && !(held & Qt::ControlModifier))
        bar_.FocusTreePane();
}

CCcBtn::CCcBtn(CHeaderBar& bar, QWidget* parent)
    : CAddressButton(bar, HeaderCcButtonId, CHeaderBar::PickCc, u"&Cc..."_s, parent)
{}

void CCcBtn::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    // Tab from the subject lands in the text; Shift+Tab and the arrows stop on the button.
    const bool arrow = event->reason() == Qt::OtherFocusReason;
    // The reason tells the ways in apart: the arrow keys come through MoveKey, which sets the
    // focus with OtherFocusReason, while Tab arrives with TabFocusReason.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    // Only a plain Tab is passed on to the text. A focus that comes with another reason, or while
    // the mouse button is down, stays here so that the button can be used.
    if (!Pressed() && !(held & Qt::ShiftModifier) && !arrow && event->reason() == Qt::TabFocusReason)
        bar_.FocusEditor();
}

CBccBtn::CBccBtn(CHeaderBar& bar, QWidget* parent)
    : CAddressButton(bar, HeaderBccButtonId, CHeaderBar::PickBcc, u"&Bcc..."_s, parent)
{}

CReplyBtn::CReplyBtn(CHeaderBar& bar, QWidget* parent)
    : CAddressButton(bar, HeaderReplyButtonId, CHeaderBar::PickReplyTo, u"&Reply..."_s, parent)
{}

// ---- The bar

namespace {

// The bar's Alt keys while the focus is in its view. The main window's menu bar has mnemonics on
// some of the same letters (ツール, 設定, 編集): as plain shortcuts both would match and neither
// would run, so the bar claims its keys before the shortcuts are looked at.
class HeaderBarAltKeys : public QObject {
public:
    // The bar is the parent, so the filter goes with it, and Qt drops a destroyed object from the
    // application's filters. The keys are copied because the caller passes a local array, and the
    // owner is held weakly because it may be destroyed first.
    HeaderBarAltKeys(QObject* bar, QWidget* owner, std::span<const std::pair<int, int>> keys,
                     std::function<void(int)> run)
        : QObject(bar), owner_(owner), keys_(keys.begin(), keys.end()), run_(std::move(run))
    {
        qApp->installEventFilter(this);
    }

protected:
    // One Alt key press comes here twice. Accepting the ShortcutOverride tells Qt not to look for
    // a matching shortcut and to deliver the key as a KeyPress, and that second event runs the
    // command. Auto-repeats are swallowed without running it again, so a held key does not open
    // one dialog after another.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        (void)watched;
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out and the rest has to be Alt alone: Alt+Shift+S or
        // Ctrl+Alt+S passes through untouched.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        const auto found = std::find_if(keys_.begin(), keys_.end(),
                                        [&](const std::pair<int, int>& entry) { return entry.first == key->key(); });
        // The focus has to lie in the owner or below it. isAncestorOf looks within one window
        // only, so a dialog that stands in a window of its own keeps its Alt keys although its
        // parent is the bar.
        QWidget* focus = QApplication::focusWidget();
        if (found == keys_.end() || !owner_ || !focus || (focus != owner_ && !owner_->isAncestorOf(focus)))
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            run_(found->second);
        return true;
    }

private:
    QPointer<QWidget> owner_;
    std::vector<std::pair<int, int>> keys_;
    std::function<void(int)> run_;
};

}  // namespace

// Takes over the stored settings and creates no controls. The clamp keeps a stored layout outside
// 0 to 7 from reaching the layout rules: 12 becomes 7 and -1 becomes 0.
CHeaderBar::CHeaderBar(CTesmoDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setObjectName(u"182"_s);
    layout_ = std::clamp(HeaderBarType, 0, HeaderBarLayoutCount - 1);
    flat_ = FlatHeaderBar != 0;
    signatureTitle_ = DefaultAccountOptions.signatureTitle;
}

CHeaderBar::~CHeaderBar() = default;

bool CHeaderBar::IsNews() const
{
    return doc_.IsNewsDocument();
}

// Null when the bar stands in a widget that is not a CTesmoView; the callers test for that.
CTesmoView* CHeaderBar::View() const
{
    return qobject_cast<CTesmoView*>(parentWidget());
}

// The order matters. The controls have to exist before their captions can be measured, the
// template has to be turned into pixels before ApplyLayout can place anything, and the lists have
// to be filled before an entry can be selected in them.
void CHeaderBar::OnInitDialog()
{
    // A news document has one arrangement, whatever the stored setting says. SetLayout and
    // RunCommand keep to the same rule later.
    if (IsNews())
        layout_ = 0;
    QFont barFont = font();
    barFont.setPointSize(kBarFontPoints);
    setFont(barFont);
    CreateControls();
    if (flat_)
        CreateFlatButtons();
    // The template's dialog units through the bar's font: a quarter of the average character
    // width across, an eighth of the height down. Across, never narrower than the captions need:
    // this platform's fonts run wider than the face the template was drawn for.
    const QFontMetrics metrics(barFont);
    const QString alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
    // The alphabet has 52 letters, so dividing by 26, adding one and halving gives the average
    // width rounded to a whole pixel. An advance of 364 gives 14, then 15, then 7 in whole
    // numbers, and 7 / 4 makes 1.75 pixels to a dialog unit.
    double across = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2 / double(kDialogUnitsAcross);
    const QHash<int, QRect> units = HeaderBarTemplateUnits();
    // Raises the scale and does not lower it: a caption of 66 pixels in a place of 30 units needs
    // 2.2, so 1.75 becomes 2.2 while 2.5 would stay. The one scale serves all places, so the
    // columns widen together and stay in line.
    auto need = [&across](int pixels, int dialogUnits) { across = std::max(across, pixels / double(dialogUnits)); };
    if (flat_) {
        for (auto it = flatButtons_.begin(); it != flatButtons_.end(); ++it) {
            // The layout button has a picture and no caption, so it has no say in the scale.
            if (it.key() != FlatLayoutButtonId)
                need(it.value()->sizeHint().width(), kFlatButtonUnits);
        }
    } else {
        // Measures the widest caption a button can come to show and not the present one, because
        // UpdateButtonLabels changes the texts later without measuring again.
        for (const int id : {HeaderToButtonId, HeaderSubjectButtonId, HeaderCcButtonId, HeaderBccButtonId,
                             HeaderReplyButtonId, HeaderExtraButtonId, HeaderSignatureButtonId, HeaderAttachButtonId})
            need(CaptionWidth(*qobject_cast<QPushButton*>(controls_.value(id)), kWidestCaptions.value(id)),
                 units.value(id).width());
    }
    need(metrics.horizontalAdvance(u"[uuencode]"_s) + 2, units.value(HeaderEncodingLabelId).width());

    // Heights are multiplied before they are divided so that rounding happens once: with a font 18
    // pixels high, 13 units make 13 * 18 / 8 = 29 pixels, while 18 / 8 first would give 2 and then
    // 26.
    const int height = metrics.height();
    const auto pixels = [across, height](const QRect& place) {
        return QRect(int(place.x() * across), place.y() * height / kDialogUnitsDown, int(place.width() * across),
                     place.height() * height / kDialogUnitsDown);
    };
    // From here on templatePixels_ is no longer empty, and that is what lets PlaceControls work.
    // The places stay those of the template; each layout is worked out from them afresh, so
    // changing back and forth adds up no errors.
    for (auto it = units.begin(); it != units.end(); ++it)
        templatePixels_.insert(it.key(), pixels(it.value()));
    // A drop-down list shows one row; its template height is that of the opened list.
    for (const int list : {HeaderExtraListId, HeaderSignatureListId})
        templatePixels_[list].setHeight(templatePixels_.value(HeaderExtraButtonId).height());
    // The distance from the To row to the subject row, as the template has them.
    // GetViewOffsetForLayout passes it on as the height of one more row.
    rowPitch_ = templatePixels_.value(kHeaderSubjectField).top() - templatePixels_.value(kHeaderToField).top();
    const QRect buttons = templatePixels_.value(HeaderCcButtonId);
    // QRect::bottom is the last row inside the rectangle, hence the + 1. Buttons from 40 with a
    // height of 26 end at 65, so the bar is 66 high plus the margin, 3 * 18 / 8 = 6 for a font of
    // 18 pixels: 72 in all.
    baseHeight_ = buttons.bottom() + 1 + kBarBottomMargin * height / kDialogUnitsDown;
    ApplyLayout();
    // Only the typeface comes from the view's font. The size stays that of the bar, since the rows
    // were measured for it; without a view font or a face name the field keeps the bar's font.
    for (const int id : {kHeaderToField, kHeaderCcField, kHeaderBccField, kHeaderSubjectField}) {
        if (const LogFontRecord* font = doc_.ViewFont(); font && !font->FaceName().isEmpty()) {
            QFont fieldFont = Edit(id)->font();
            fieldFont.setFamily(font->FaceName());
            Edit(id)->setFont(fieldFont);
        }
    }
    focusedField = FocusTo;
    // Selecting from code does not emit activated, so SignatureChosen does not run here and the
    // body is left as it is while the bar is being set up.
    FillSignatureList();
    SelectSignatureInCombo(signatureTitle_);
    FillExtraHeaderList();
    SelectExtraHeaderInCombo(DefaultAccountOptions.extraHeaderTemplate);
    // Comes last because it writes into the edits and then sets the captions and marks, for which
    // the classic and flat buttons have to exist.
    RefreshFieldsFromDocument();
}

// Fills controls_, through which the other methods reach a control by its id. The controls are
// children of the bar and are destroyed with it. All classic buttons are made in the flat look
// too; CreateFlatButtons hides them afterwards.
void CHeaderBar::CreateControls()
{
    auto add = [this](QWidget* control, int id) {
        control->setObjectName(QString::number(id));
        controls_.insert(id, control);
        return control;
    };
    auto plainButton = [this, &add](int id, const QString& text, int command) {
        auto* button = new CHeaderButton(text, this);
        add(button, id);
        connect(button, &QPushButton::clicked, this, [this, command] { OnCommandButton(command); });
        return button;
    };
    auto* toButton = new CToAdrBtn(*this, this);
    add(toButton, HeaderToButtonId);
    connect(toButton, &QPushButton::clicked, this, [this] { OnCommandButton(HeaderToPickerCommand); });
    add(new CToAdrEdit(*this, this), kHeaderToField);
    add(new CCcAdrEdit(*this, this), kHeaderCcField);
    add(new CBccAdrEdit(*this, this), kHeaderBccField);
    // Click focus takes this button out of the Tab round although it has a place in the order
    // below: a click can focus it, Tab passes it by.
    plainButton(HeaderSubjectButtonId, u"件名(&S):"_s, HeaderSubjectCommand)->setFocusPolicy(Qt::ClickFocus);
    add(new CSubjectEdit(*this, this), kHeaderSubjectField);
    auto* ccButton = new CCcBtn(*this, this);
    add(ccButton, HeaderCcButtonId);
    connect(ccButton, &QPushButton::clicked, this, [this] { OnCommandButton(HeaderCcPickerCommand); });
    auto* bccButton = new CBccBtn(*this, this);
    add(bccButton, HeaderBccButtonId);
    connect(bccButton, &QPushButton::clicked, this, [this] { OnCommandButton(HeaderBccPickerCommand); });
    auto* replyButton = new CReplyBtn(*this, this);
    add(replyButton, HeaderReplyButtonId);
    connect(replyButton, &QPushButton::clicked, this, [this] { OnCommandButton(HeaderReplyPickerCommand); });
    plainButton(HeaderExtraButtonId, u"拡張(&E):"_s, HeaderExtraCommand);
    add(new QComboBox(this), HeaderExtraListId);
    plainButton(HeaderSignatureButtonId, u"署名(&G):"_s, HeaderSignatureCommand);
    auto* signatures = new QComboBox(this);
    add(signatures, HeaderSignatureListId);
    // activated comes from the user's choice alone, unlike currentIndexChanged, so filling the
    // list or selecting in it from code does not rewrite the signature in the body.
    connect(signatures, &QComboBox::activated, this, [this] { SignatureChosen(); });
    plainButton(HeaderAttachButtonId, u"添付(&A)..."_s, HeaderAttachCommand);
    add(new QLabel(u"Base64"_s, this), HeaderEncodingLabelId);
    // A label ignores mouse presses, so a click on the icon travels on to the bar, whose
    // mousePressEvent opens the layout menu.
    auto* icon = new QLabel(this);
    icon->setPixmap(HeaderPicture(Picture::Layout, false).pixmap(kPictureSize, kPictureSize));
    add(icon, HeaderLayoutIconId);

    // The address pickers wait for the address dialog: shown, but not offered.
    for (const int id : {HeaderToButtonId, HeaderCcButtonId, HeaderBccButtonId, HeaderReplyButtonId})
        controls_.value(id)->setEnabled(false);

    // Tab order as the template lists the controls.
    const int order[] = {HeaderToButtonId,      kHeaderToField,      kHeaderCcField,    kHeaderBccField,
                         HeaderSubjectButtonId, kHeaderSubjectField, HeaderCcButtonId,  HeaderBccButtonId,
                         HeaderReplyButtonId,   HeaderExtraButtonId, HeaderExtraListId, HeaderSignatureButtonId,
                         HeaderSignatureListId, HeaderAttachButtonId};
    // setTabOrder links one pair at a time, so the chain has to be built from front to back.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(controls_.value(order[i - 1]), controls_.value(order[i]));
}

// Needs the controls of CreateControls. Both looks run the same commands, so a flat button differs
// in its picture and caption but not in what it does.
void CHeaderBar::CreateFlatButtons()
{
    // One row for each flat button: the id it is filed under, the classic control it stands over,
    // its picture, whether it has a marked form, its caption and its command. A news document puts
    // other captions on the Cc and Bcc buttons.
    struct Flat {
        int id;
        int replaces;
        Picture picture;
        bool markable;
        QString caption;
        int command;
    };
    const bool news = IsNews();
    const Flat flats[] = {
        {FlatToButtonId, HeaderToButtonId, Picture::Address, false, u"宛先:"_s, HeaderToPickerCommand},
        {FlatSubjectButtonId, HeaderSubjectButtonId, Picture::Subject, true, u"件名:"_s, HeaderSubjectCommand},
        {FlatCcButtonId, HeaderCcButtonId, Picture::Address, true, news ? u"News"_s : u"&Cc"_s, HeaderCcPickerCommand},
        {FlatBccButtonId, HeaderBccButtonId, Picture::Address, true, news ? u"&Fol"_s : u"&Bcc"_s,
         HeaderBccPickerCommand},
        {FlatReplyButtonId, HeaderReplyButtonId, Picture::Address, true, u"&Rep"_s, HeaderReplyPickerCommand},
        {FlatExtraButtonId, HeaderExtraButtonId, Picture::Extra, false, u"拡張"_s, HeaderExtraCommand},
        {FlatSignatureButtonId, HeaderSignatureButtonId, Picture::Signature, false, u"署名"_s, HeaderSignatureCommand},
        {FlatAttachButtonId, HeaderAttachButtonId, Picture::Attach, true, u"添付"_s, HeaderAttachCommand},
        {FlatLayoutButtonId, HeaderLayoutIconId, Picture::Layout, false, QString(), HeaderLayoutMenuCommand},
    };
    for (const Flat& flat : flats) {
        // An explicit hide lasts when the bar itself is shown later. The classic control stays
        // alive, because UpdateButtonLabels goes on setting its text.
        controls_.value(flat.replaces)->hide();
        auto* bar = new CEdTBCtrl(flat.id, flat.command, flat.caption, HeaderPicture(flat.picture, false),
                                  flat.markable ? HeaderPicture(flat.picture, true) : QIcon(), this);
        connect(bar, &CEdTBCtrl::CommandChosen, this, [this](int command) { OnCommandButton(command); });
        flatButtons_.insert(flat.id, bar);
    }
    // Matches the classic address buttons, which CreateControls switched off for the same reason.
    for (const int id : {FlatToButtonId, FlatCcButtonId, FlatBccButtonId, FlatReplyButtonId})
        flatButtons_.value(id)->Button()->setEnabled(false);
    // The classic buttons' mnemonics, which the flat captions lack; the tips name them.
    const std::pair<int, int> keys[] = {{Qt::Key_T, HeaderToPickerCommand},
                                        {Qt::Key_S, HeaderSubjectCommand},
                                        {Qt::Key_E, HeaderExtraCommand},
                                        {Qt::Key_G, HeaderSignatureCommand},
                                        {Qt::Key_A, HeaderAttachCommand}};
    // On the view, so that the keys work from the text too.
    QWidget* keyOwner = parentWidget() ? parentWidget() : this;
    // Not kept in a variable: the bar is its parent and destroys it. This runs for the flat look
    // alone; the classic buttons carry their mnemonics in their captions.
    new HeaderBarAltKeys(this, keyOwner, keys, [this](int command) { OnCommandButton(command); });
    const std::pair<int, const char16_t*> tips[] = {{FlatToButtonId, u"キー : Atl+T"},
                                                    {FlatSubjectButtonId, u"キー : Atl+S"},
                                                    {FlatExtraButtonId, u"キー : Atl+E"},
                                                    {FlatSignatureButtonId, u"キー : Atl+G"},
                                                    {FlatAttachButtonId, u"キー : Atl+A"}};
    for (const auto& [id, tip] : tips)
        flatButtons_.value(id)->Button()->setToolTip(QString::fromUtf16(tip));
}

// Null for an unknown id, and for any id while the bar has the classic look.
CEdTBCtrl* CHeaderBar::FlatButton(int id) const
{
    return flatButtons_.value(id);
}

// Null for an id that is not a line edit, or before CreateControls has run. Several methods use
// the result without a test and therefore have to pass one of the four field ids.
QLineEdit* CHeaderBar::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(controls_.value(id));
}

// Shows or hides the Cc and Bcc rows first and then places the controls. The button captions
// depend on the layout too, so a caller that changes it follows with UpdateButtonLabels.
void CHeaderBar::ApplyLayout()
{
    const int layout = IsNews() ? 0 : layout_;
    Edit(kHeaderCcField)->setVisible(LayoutShowsCc(layout));
    Edit(kHeaderBccField)->setVisible(LayoutShowsBcc(layout));
    PlaceControls();
}

// Also called by resizeEvent, which can come before OnInitDialog has filled the template; the bar
// then has nothing to place yet.
void CHeaderBar::PlaceControls()
{
    if (templatePixels_.isEmpty())
        return;
    const QHash<int, QRect> places = PlaceHeaderBar(templatePixels_, layout_, width(), flat_, IsNews());
    // A control for which the rules name no place gets an empty rectangle, and with it no size.
    for (auto it = controls_.begin(); it != controls_.end(); ++it)
        it.value()->setGeometry(places.value(it.key()));
    for (auto it = flatButtons_.begin(); it != flatButtons_.end(); ++it)
        it.value()->setGeometry(places.value(it.key()));
    // The layout icon moved out of sight is not there to click.
    const bool iconInSight = places.value(HeaderLayoutIconId).left() < width();
    // In the flat look the label stays hidden and the flat layout button takes its part, following
    // the same test of the right edge.
    controls_.value(HeaderLayoutIconId)->setVisible(!flat_ && iconInSight);
    if (CEdTBCtrl* layoutButton = flatButtons_.value(FlatLayoutButtonId))
        layoutButton->setVisible(iconInSight);
}

void CHeaderBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

// Stands in for a click on the layout icon, which is a plain label. The visibility test matters:
// in the flat look, or when the icon was moved past the edge, its rectangle must not open a menu.
void CHeaderBar::mousePressEvent(QMouseEvent* event)
{
    QWidget* icon = controls_.value(HeaderLayoutIconId);
    if (event->button() == Qt::LeftButton && icon && icon->isVisible() && icon->geometry().contains(event->pos())) {
        OpenLayoutMenu(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

int CHeaderBar::GetViewOffsetForLayout() const
{
    return ViewOffsetForLayout(layout_, IsNews(), rowPitch_);
}

// Changes this bar alone; the stored setting is the business of RunCommand. layout_ is set before
// the view lays itself out, so that GetViewOffsetForLayout answers for the new layout from then
// on. The controls are placed again afterwards, for the size the bar has then.
void CHeaderBar::SetLayout(int layout)
{
    if (IsNews())
        layout = 0;
    layout = std::clamp(layout, 0, HeaderBarLayoutCount - 1);
    if (layout == layout_)
        return;
    layout_ = layout;
    ApplyLayout();
    if (CTesmoView* view = View())
        view->RelayoutHeaderArea();
    PlaceControls();
    UpdateButtonLabels();
    repaint();
}

// Applies the present layout once more, where SetLayout would return early because the number did
// not change.
void CHeaderBar::RelayoutRows()
{
    ApplyLayout();
    UpdateButtonLabels();
}

// ---- Fields and the document

QStringList CHeaderBar::List(int list) const
{
    // Hands out a copy, so a change has to go back through SetList. The clamp keeps a count
    // outside the fixed arrays from being followed; a list number that is not Reply-To, Cc or Bcc
    // gives the To list.
    const ParsedMessageRecord& header = doc_.HeaderSet();
    const auto take = [](const QString* items, int count) {
        return QStringList(items, items + std::clamp(count, 0, ParsedMessageRecord::kMaxAddresses));
    };
    switch (list) {
    case kReplyToList:
        return take(header.replyTo, header.replyToCount);
    case kCcList:
        return take(header.cc, header.ccCount);
    case kBccList:
        return take(header.bcc, header.bccCount);
    default:
        return take(header.to, header.toCount);
    }
}

void CHeaderBar::SetList(int list, const QStringList& entries)
{
    ParsedMessageRecord& header = doc_.HeaderSet();
    QString* items = header.to;
    int* count = &header.toCount;
    if (list == kReplyToList) {
        items = header.replyTo;
        count = &header.replyToCount;
    } else if (list == kCcList) {
        items = header.cc;
        count = &header.ccCount;
    } else if (list == kBccList) {
        items = header.bcc;
        count = &header.bccCount;
    }
    // Entries past the array's size are dropped without a word, so FieldChanged compares its count
    // with the limit itself. Slots beyond the new count keep their old text; the count alone says
    // what is valid. Neither the fields nor the modified flag are touched here.
    const int n = int(std::min<qsizetype>(entries.size(), ParsedMessageRecord::kMaxAddresses));
    for (int i = 0; i < n; ++i)
        items[i] = entries[i];
    *count = n;
}

// Takes the document's lists as they stand. suppressChange_ keeps setText from coming back through
// FieldChanged, which would split the text again and mark an untouched document as modified.
void CHeaderBar::RefreshFieldsFromDocument()
{
    suppressChange_ = true;
    for (const int id : {kHeaderToField, kHeaderCcField, kHeaderBccField}) {
        const QString text = List(ListOfField(id)).join(u", "_s);
        // setText moves the cursor to the end and clears the undo history, so a field that already
        // shows the right text is left alone.
        if (Edit(id)->text() != text)
            Edit(id)->setText(text);
    }
    if (Edit(kHeaderSubjectField)->text() != doc_.HeaderSet().subject)
        Edit(kHeaderSubjectField)->setText(doc_.HeaderSet().subject);
    suppressChange_ = false;
    UpdateButtonLabels();
}

// Every change the user makes in a field ends up here and is in the document when the method
// returns. CommitHeaderBarOf counts on that and does not read the fields again.
void CHeaderBar::FieldChanged(int id)
{
    if (suppressChange_)
        return;
    QLineEdit* edit = Edit(id);
    if (id == kHeaderSubjectField) {
        doc_.HeaderSet().subject = BlankLineBreaks(edit->text());
        doc_.SetModifiedFlag(true);
        return;
    }
    // Completion needs a key typed just now and no selection. A change that comes from elsewhere
    // is stored as it is.
    if (!edit->hasSelectedText() && completionArmed) {
        const AddressLookup lookup
            = [](const QString& token, bool* exact) { return TheAdrManeger().CompleteAddressText(token, exact); };
        if (const auto completed
            = CompleteAddressField(edit->text(), edit->cursorPosition(), NameComplete != 0, lookup)) {
            // Without the flag setText would enter this method again. The added part is left
            // selected, so the next typed character replaces it; ends are turned into a length, 3
            // and 18 becoming a start of 3 and a length of 15. The code below then reads the field
            // again and stores the completed text.
            suppressChange_ = true;
            edit->setText(completed->text);
            edit->setSelection(completed->selectionStart, completed->selectionEnd - completed->selectionStart);
            suppressChange_ = false;
        }
    }
    // A pasted line break would start a header line of its own: it separates entries as a blank does.
    QStringList entries;
    // One entry more than fits is asked for, so that a full list can be told from one that runs
    // over. Were the limit 20, then 20 entries beep and are stored, while 21 beep, lose the last
    // one and have the field written anew.
    constexpr int limit = ParsedMessageRecord::kMaxAddresses;
    const int count = SplitQuotedList(BlankLineBreaks(edit->text()), entries, limit + 1, false, true);
    if (count >= limit)
        platform::RefusalBeep();
    // Stored before the overlong field is rewritten, because the rewrite below takes its text from
    // the document.
    SetList(ListOfField(id), entries.mid(0, std::min(count, limit)));
    doc_.SetModifiedFlag(true);
    // Entries past the limit are not sent: the field shows what the document holds.
    if (count > limit) {
        suppressChange_ = true;
        edit->setText(List(ListOfField(id)).join(u", "_s));
        suppressChange_ = false;
    }
}

// The subject needs nothing here, as it leaves focusedField at FocusNone anyway. OnOK may have
// expanded nicknames in all four lists while rewriting just the field with the focus; leaving that
// field brings the others up to date.
void CHeaderBar::FieldFocusLost(int id)
{
    if (id != kHeaderToField && id != kHeaderCcField && id != kHeaderBccField)
        return;
    focusedField = FocusNone;
    if (nicknamesExpanded_) {
        nicknamesExpanded_ = false;
        RefreshFieldsFromDocument();
    }
}

QString CHeaderBar::FieldText(int field) const
{
    QLineEdit* edit = Edit(field);
    return edit ? edit->text() : QString();
}

// The change goes through FieldChanged like typing, so a new text reaches the document and marks
// it modified; completion stays off because no key armed it. An id without a field is ignored.
void CHeaderBar::SetFieldText(int field, const QString& text)
{
    if (QLineEdit* edit = Edit(field))
        edit->setText(text);
}

// The separator goes between entries only: an empty field takes the text without a leading comma.
void CHeaderBar::AppendToField(int field, const QString& text, bool withSeparator)
{
    QLineEdit* edit = Edit(field);
    if (!edit)
        return;
    QString now = edit->text();
    if (withSeparator && !now.isEmpty())
        now += u", "_s;
    edit->setText(now + text);
}

// Works the captions and marks out from the document's counts, so it has to be called after the
// layout, the lists or the attachments were changed by code. The classic buttons are set even
// while hidden; the marks exist in the flat look alone.
void CHeaderBar::UpdateButtonLabels()
{
    const ParsedMessageRecord& header = doc_.HeaderSet();
    const HeaderButtonLabels labels
        = MakeHeaderButtonLabels(layout_, IsNews(), header.ccCount, header.bccCount, header.replyToCount,
                                 header.attachmentCount, header.attachmentEncoding);
    qobject_cast<QPushButton*>(controls_.value(HeaderAttachButtonId))->setText(labels.attach);
    qobject_cast<QLabel*>(controls_.value(HeaderEncodingLabelId))->setText(labels.encoding);
    qobject_cast<QPushButton*>(controls_.value(HeaderCcButtonId))->setText(labels.cc);
    qobject_cast<QPushButton*>(controls_.value(HeaderBccButtonId))->setText(labels.bcc);
    qobject_cast<QPushButton*>(controls_.value(HeaderReplyButtonId))->setText(labels.reply);
    if (flat_) {
        flatButtons_.value(FlatCcButtonId)->SetMarked(labels.ccMarked);
        flatButtons_.value(FlatBccButtonId)->SetMarked(labels.bccMarked);
        flatButtons_.value(FlatReplyButtonId)->SetMarked(labels.replyMarked);
        flatButtons_.value(FlatAttachButtonId)->SetMarked(labels.attachMarked);
    }
    // The Subject button tells that the text is out in an external editor.
    SetSubjectButtonMark(doc_.externalEditorFile.isEmpty() && doc_.htmlEditorFile.isEmpty() ? 0 : 1);
}

// Does nothing in the classic look, where there is no flat button to mark.
void CHeaderBar::SetSubjectButtonMark(int mark)
{
    if (CEdTBCtrl* button = flatButtons_.value(FlatSubjectButtonId))
        button->SetMarked(mark != 0);
}

// ---- Signatures and extra headers

void CHeaderBar::FillSignatureList()
{
    // Item 0 is the empty choice with data 0, which stands for no signature. Refilling drops the
    // selection, so the caller selects an entry again afterwards.
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderSignatureListId));
    list->clear();
    list->addItem(QString(), 0);
    const CTemplateManeger& store = TheTemplateManager();
    QStringList titles;
    for (int i = 0; i < store.signatures.count; ++i)
        titles.append(store.signatures.titles[size_t(i)]);
    // Sorted, with the store index + 1 as the item's data.
    QList<int> order(titles.size());
    // Positions are sorted instead of the titles, so that each item still knows its place in the
    // store. Titles Work and Home are listed as Home with data 2 and Work with data 1.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&titles](int a, int b) { return titles[a] < titles[b]; });
    for (const int i : order)
        list->addItem(titles[i], i + 1);
}

// Built like the signature list: the item's data, not its row, leads back to the store, and 0
// means no extra header.
void CHeaderBar::FillExtraHeaderList()
{
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderExtraListId));
    list->clear();
    list->addItem(QString(), 0);
    const CTemplateManeger& store = TheTemplateManager();
    QStringList titles;
    for (int i = 0; i < store.extraHeaders.count; ++i)
        titles.append(store.extraHeaders.titles[size_t(i)]);
    QList<int> order(titles.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&titles](int a, int b) { return titles[a] < titles[b]; });
    for (const int i : order)
        list->addItem(titles[i], i + 1);
}

// Changes what the list shows and nothing else. A title that is not in the list gives -1, which
// leaves no item current; its data then reads as 0, the same as the empty choice.
void CHeaderBar::SelectSignatureInCombo(const QString& title)
{
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderSignatureListId));
    if (title.isEmpty()) {
        list->setCurrentIndex(0);
        return;
    }
    list->setCurrentIndex(list->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Records the title without touching the body, for a caller whose text already ends with that
// signature or is to stay as it is. From then on the title decides which text counts as the
// signature at the end.
void CHeaderBar::SetSignatureTitle(const QString& title)
{
    SelectSignatureInCombo(title);
    signatureTitle_ = title;
}

// Swaps the signature at the end of the body when the user picks another one. The old and the new
// content are both read from the store, and the document is asked to replace one with the other;
// choosing the empty item replaces the old text with nothing.
void CHeaderBar::SignatureChosen()
{
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderSignatureListId));
    const int data = list->currentData().toInt();
    const CTemplateManeger& store = TheTemplateManager();
    const QString chosen
        = data >= 1 && data <= store.signatures.count ? store.signatures.titles[size_t(data - 1)] : QString();
    if (chosen == signatureTitle_)
        return;
    const QString oldText
        = signatureTitle_.isEmpty() ? QString() : CTemplateManeger::ReadSignatureContent(signatureTitle_, 1);
    const QString newText = chosen.isEmpty() ? QString() : CTemplateManeger::ReadSignatureContent(chosen, 1);
    if (oldText != newText)
        doc_.ReplaceTrailingText(oldText, newText);
    // Stored last, since the old title was needed above to read the text being replaced. Two
    // titles with the same content change the title and leave the body alone.
    signatureTitle_ = chosen;
}

int CHeaderBar::GetSignatureBlockLength(bool withBlank) const
{
    // With no signature chosen there is nothing to look for, so the whole text need not be
    // fetched.
    if (signatureTitle_.isEmpty())
        return 0;
    QString body;
    doc_.GetWholeText(body);
    return SignatureBlockLength(body, CTemplateManeger::ReadSignatureContent(signatureTitle_, 1), withBlank);
}

// Measures a text the caller already has, where GetSignatureBlockLength fetches the document's
// own. The line breaks before the signature are counted in.
int CHeaderBar::SignatureLengthAtEnd(const QString& text) const
{
    if (signatureTitle_.isEmpty())
        return 0;
    return SignatureBlockLength(text, CTemplateManeger::ReadSignatureContent(signatureTitle_, 1), true);
}

// The data is checked against the store's present count, because the list may have been filled
// before the store changed. No list, no choice and a stale number all give an empty title.
QString CHeaderBar::SelectedExtraHeaderTitle() const
{
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderExtraListId));
    const int data = list ? list->currentData().toInt() : 0;
    const CTemplateManeger& store = TheTemplateManager();
    return data >= 1 && data <= store.extraHeaders.count ? store.extraHeaders.titles[size_t(data - 1)] : QString();
}

void CHeaderBar::SelectExtraHeaderInCombo(const QString& title)
{
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderExtraListId));
    list->setCurrentIndex(title.isEmpty() ? 0 : list->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Works on a copy of the titles, so leaving the dialog without OK changes neither the store nor
// the body.
void CHeaderBar::OpenSignatureDialog()
{
    CTemplateManeger& store = TheTemplateManager();
    CSignDialog dialog(this);
    dialog.m_titles = TemplateTitleList(store.signatures);
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderSignatureListId));
    // Row 0 is the empty choice and -1 means nothing is current; both go to the dialog as no
    // title.
    dialog.m_selectedTitle = list->currentIndex() > 0 ? list->currentText() : QString();
    if (dialog.DoModal() != platform::IDOK)
        return;
    // The store has to be updated before the list is refilled from it, and the list refilled
    // before the chosen title can be found in it.
    StoreTemplateTitles(store.signatures, dialog.m_titles);
    store.SaveSignatureIndex();
    FillSignatureList();
    // The body's signature may have been renamed away: the dialog's choice is applied as a choice
    // in the list would be, against the text the body ends with now.
    SelectSignatureInCombo(dialog.m_selectedTitle);
    SignatureChosen();
}

// Besides the extra header the dialog carries the sender and the account of this document, so its
// OK can change three things. Nothing is written back before OK.
void CHeaderBar::OpenExtraHeaderDialog()
{
    CTemplateManeger& store = TheTemplateManager();
    CExheaderDialog dialog(this);
    dialog.m_titles = TemplateTitleList(store.extraHeaders);
    dialog.m_selectedTitle = SelectedExtraHeaderTitle();
    dialog.m_from = doc_.GetEditFromAddress();
    dialog.m_accountIndex = doc_.GetEditAccountIndex();
    dialog.m_accountChoice = 1;
    if (dialog.DoModal() != platform::IDOK)
        return;
    StoreTemplateTitles(store.extraHeaders, dialog.m_titles);
    store.SaveExtraHeaderIndex();
    // An emptied sender falls back to the default address. Comparing with the present one keeps an
    // unchanged OK from marking the document modified.
    const QString from = dialog.m_from.isEmpty() ? TheAccountManager().MakeDefaultFromAddress() : dialog.m_from;
    if (from != doc_.GetEditFromAddress()) {
        doc_.SetEditFromAddress(from);
        doc_.SetModifiedFlag(true);
    }
    if (dialog.m_accountIndex != doc_.GetEditAccountIndex())
        doc_.SetEditAccountIndex(dialog.m_accountIndex);
    doc_.RefreshTitle();
    FillExtraHeaderList();
    SelectExtraHeaderInCombo(dialog.m_selectedTitle);
    UpdateButtonLabels();
}

// Empty when no extra header is chosen or the number no longer fits the store, so a caller can add
// the result without a test of its own.
QString CHeaderBar::GetSelectedExtraHeaderText() const
{
    auto* list = qobject_cast<QComboBox*>(controls_.value(HeaderExtraListId));
    const int data = list ? list->currentData().toInt() : 0;
    const CTemplateManeger& store = TheTemplateManager();
    if (data < 1 || data > store.extraHeaders.count)
        return {};
    // A content file is the user's text: only proper header lines of its own go out, each ending
    // in CR LF.
    return CheckedExtraHeaderText(
        CTemplateManeger::ReadExtraHeaderContent(store.extraHeaders.titles[size_t(data - 1)]));
}

// ---- Attachments

void CHeaderBar::AddAttachments(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    ParsedMessageRecord& header = doc_.HeaderSet();
    // Works on a copy of the valid part of the array; the header set is written once the joining
    // is done, warnings included.
    QStringList held(
        header.attachmentPaths,
        header.attachmentPaths + std::clamp(header.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments));
    bool beep = false;
    const int added = AppendAttachmentPaths(
        held, paths, [](const QString& path) { ConfirmAttachmentOpen(path); }, &beep);
    if (beep)
        platform::RefusalBeep();
    // Relies on AppendAttachmentPaths keeping held within kMaxAttachments, since this loop has no
    // limit of its own.
    for (int i = 0; i < held.size(); ++i)
        header.attachmentPaths[i] = held[i];
    header.attachmentCount = int(held.size());
    // The encoding belongs to the whole list, so files that were attached before also take the
    // present setting.
    header.attachmentEncoding = EncodeType;
    UpdateButtonLabels();
    // The attachment pane fills itself again from the list.
    doc_.UpdateAllViews(UpdateHintRelayout);
    // Paths that were skipped as empty or already held do not count, so dropping the same file
    // twice leaves the modified flag alone.
    if (added > 0)
        doc_.SetModifiedFlag(true);
}

// Edits a copy of the list and remembers the state before, so that an OK without a change can be
// told from a real one.
void CHeaderBar::OpenAttachmentDialog()
{
    ParsedMessageRecord& header = doc_.HeaderSet();
    CAttachmentDialog dialog(HeaderAttachCommand, this);
    dialog.m_encoding = header.attachmentEncoding;
    const int count = std::clamp(header.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments);
    dialog.m_paths = QStringList(header.attachmentPaths, header.attachmentPaths + count);
    const QStringList before = dialog.m_paths;
    const int encodingBefore = header.attachmentEncoding;
    if (dialog.DoModal() != platform::IDOK)
        return;
    // Another encoding counts as a change only if something was attached before. With an empty
    // list before and after, it alters nothing in the message and is merely remembered.
    const bool changed = dialog.m_paths != before || (!before.isEmpty() && dialog.m_encoding != encodingBefore);
    const int n = int(std::min<qsizetype>(dialog.m_paths.size(), ParsedMessageRecord::kMaxAttachments));
    for (int i = 0; i < n; ++i)
        header.attachmentPaths[i] = dialog.m_paths[i];
    header.attachmentCount = n;
    header.attachmentEncoding = dialog.m_encoding;
    // The choice also becomes the setting, which AddAttachments gives to files added later.
    EncodeType = dialog.m_encoding;
    if (changed)
        doc_.SetModifiedFlag(true);
    UpdateButtonLabels();
    doc_.UpdateAllViews(UpdateHintRelayout);
}

// ---- Commands

bool CHeaderBar::RefusedWhileSending()
{
    // Both conditions have to hold. Once the job has ended the bar answers again, even if
    // beingSent_ is still set. The beep is made here, so callers simply return.
    if (beingSent_ && doc_.sendJobRunning) {
        platform::RefusalBeep();
        return true;
    }
    return false;
}

// True means a plug-in has dealt with the button and the bar does nothing more. The document's
// address goes along as a plain integer.
bool CHeaderBar::OfferToPlugins(int event, int word)
{
    return TheComposerPluginHost().DispatchPluginEvent(doc_.GetEditAccountIndex(), event, word,
                                                       reinterpret_cast<qintptr>(&doc_))
           == PluginHandledAnswer;
}

bool CHeaderBar::DirectPickerMode()
{
    // Ctrl held turns the stored choice round for this one picker.
    const bool direct = DirectAdrBookOpen != 0;
    // With the setting on, Ctrl gives false; with it off, Ctrl gives true. The setting itself is
    // not changed.
    return (QApplication::keyboardModifiers() & Qt::ControlModifier) ? !direct : direct;
}

void CHeaderBar::ShowUnsupported()
{
    MessageBoxByStringId(UnsupportedButtonStringId, platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CHeaderBar::OnCommandButton(int command)
{
    RunCommand(command);
}

// The answer says whether the id belongs to the bar, not whether anything was done: a refused or
// unsupported command also gives true, so that nobody else tries it.
bool CHeaderBar::RunCommand(int id)
{
    if (const std::optional<LayoutCommand> chosen = LayoutOfCommand(id)) {
        // A news document swallows the layout commands, as its layout is fixed at 0.
        if (IsNews())
            return true;
        // An always item writes the stored setting, which the constructor reads for bars made
        // later, and then changes this bar too. A once item changes this bar alone.
        if (chosen->always)
            HeaderBarType = chosen->layout;
        SetLayout(chosen->layout);
        return true;
    }
    switch (id) {
    case HeaderToPickerCommand:
    case HeaderCcPickerCommand:
    case HeaderBccPickerCommand:
    case HeaderReplyPickerCommand: {
        if (RefusedWhileSending())
            return true;
        const int field = id == HeaderToPickerCommand    ? PickTo
                          : id == HeaderCcPickerCommand  ? PickCc
                          : id == HeaderBccPickerCommand ? PickBcc
                                                         : PickReplyTo;
        // The Cc button of a news document bears another caption and has no picker, so neither the
        // plug-ins nor the direct mode are asked.
        if (field == PickCc && IsNews()) {
            ShowUnsupported();
            return true;
        }
        // The mode is tested first, so the plug-ins hear of the picker in direct mode only. Once
        // one has handled it, the fields are read again from the document, which is where the
        // lists are kept.
        if (DirectPickerMode() && OfferToPlugins(PluginEventAddressPicker, field + 1)) {
            RefreshFieldsFromDocument();
            return true;
        }
        // The address dialog is not there yet: the user hears why nothing opens.
        ShowUnsupported();
        return true;
    }
    case HeaderSubjectCommand:
        if (!OfferToPlugins(PluginEventSubjectButton, 0))
            ShowUnsupported();
        return true;
    case HeaderExtraCommand:
        // The order of the test counts: while the message is being sent the plug-ins are not even
        // asked. The signature and attachment commands go the same way.
        if (RefusedWhileSending() || OfferToPlugins(PluginEventExtraHeader, 0))
            return true;
        OpenExtraHeaderDialog();
        return true;
    case HeaderSignatureCommand:
        if (RefusedWhileSending() || OfferToPlugins(PluginEventSignature, 0))
            return true;
        OpenSignatureDialog();
        return true;
    case HeaderAttachCommand:
        if (RefusedWhileSending() || OfferToPlugins(PluginEventAttachments, 0))
            return true;
        OpenAttachmentDialog();
        return true;
    case HeaderLayoutMenuCommand:
        // The menu opens at the button that stands for it: the flat one if there is one, otherwise
        // the place of the classic icon.
        if (CEdTBCtrl* button = flatButtons_.value(FlatLayoutButtonId))
            OpenLayoutMenu(button->mapToGlobal(button->rect().center()));
        else
            OpenLayoutMenu(mapToGlobal(controls_.value(HeaderLayoutIconId)->geometry().center()));
        return true;
    case HeaderLayoutFromFrameCommand:
        // The frame's command has no button to open at, so the menu goes to the bar's top edge, a
        // third of the way across.
        OpenLayoutMenu(mapToGlobal(QPoint(width() / 3, 0)));
        return true;
    case HeaderFieldPickerFromFrameCommand:
        // Repeats the request for the field that RequestFieldPicker noted last.
        RequestFieldPicker(pendingPickerField_);
        return true;
    default:
        return false;
    }
}

// Tells a menu how to show an item; false means the id is not the bar's and both flags are left
// alone. checked is written for the layout items only.
bool CHeaderBar::UpdateCommand(int id, bool& enabled, bool& checked)
{
    if (const std::optional<LayoutCommand> chosen = LayoutOfCommand(id)) {
        enabled = !IsNews();
        // The two sets of items answer different questions. With a stored layout of 2 and this bar
        // at 5, the once item of 5 and the always item of 2 are both ticked.
        checked = chosen->always ? HeaderBarType == chosen->layout : layout_ == chosen->layout;
        return true;
    }
    if (id == HeaderLayoutFromFrameCommand) {
        enabled = true;
        return true;
    }
    // The range test needs the command ids from 34382 to 34390 to stay in one unbroken run.
    if ((id >= HeaderToPickerCommand && id <= HeaderLayoutMenuCommand) || id == HeaderFieldPickerFromFrameCommand) {
        enabled = true;
        return true;
    }
    return false;
}

void CHeaderBar::RequestFieldPicker(int field)
{
    // A refused request leaves the field noted earlier as it is.
    if (RefusedWhileSending())
        return;
    pendingPickerField_ = field;
    // Cc for a news document, and every picker until the address dialog is there.
    ShowUnsupported();
}

void CHeaderBar::OpenLayoutMenu(QPoint globalAt)
{
    if (beingSent_ && doc_.sendJobRunning) {
        platform::RefusalBeep();
        return;
    }
    QMenu menu(this);
    menu.setTitle(u"再レイアウト(&M)"_s);
    // The state of an item is fixed when it is built, which is enough because the menu is made
    // anew at each opening. The command is captured by value, since the parameter is gone by the
    // time the action fires.
    auto addItem = [this](QMenu& into, int command, int layout) {
        QAction* action = into.addAction(LayoutMenuText(layout));
        action->setObjectName(QString::number(command));
        bool enabled = true;
        bool checked = false;
        UpdateCommand(command, enabled, checked);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    };
    // The menu's order: by mnemonic, the once items, then the always sub-menu.
    const int byMnemonic[] = {0, 1, 2, 3, 5, 6, 4, 7};
    for (const int layout : byMnemonic)
        addItem(menu, OnceCommandOfLayout(layout), layout);
    QMenu* always = menu.addMenu(u"常に適用(&A)"_s);
    for (const int layout : byMnemonic)
        addItem(*always, AlwaysCommandOfLayout(layout), layout);
    // Blocks until the menu closes. The menu is local and owns its actions and the sub-menu, so
    // they must not be kept beyond this call.
    menu.exec(globalAt);
}

// ---- Enter, Esc and focus

void CHeaderBar::OnOK()
{
    // Enter does one thing at a press: it expands nicknames if there are any, else it drops a
    // selection, else it moves on to the next field. A nickname followed by Enter thus shows its
    // address first, and a second Enter leaves the field.
    auto expandNicknames = [this] {
        bool changed = false;
        // Reply-To is included although the bar has no field for it. The entries are a copy that
        // is expanded in place, and a list is written back only if something in it changed.
        for (const int list : {kReplyToList, kToList, kCcList, kBccList}) {
            QStringList entries = List(list);
            if (entries.isEmpty())
                continue;
            if (TheAdrManeger().ExpandNicknamesInList(std::span(entries.data(), size_t(entries.size())),
                                                      int(entries.size()))) {
                SetList(list, entries);
                changed = true;
            }
        }
        return changed;
    };
    const int layout = IsNews() ? 0 : layout_;
    auto handleAddressField = [&](int editId) {
        if (expandNicknames()) {
            // All lists may have changed but only this field is rewritten; the flag makes
            // FieldFocusLost refresh the rest. The rewrite is kept from FieldChanged because the
            // document already holds these entries.
            nicknamesExpanded_ = true;
            suppressChange_ = true;
            Edit(editId)->setText(List(ListOfField(editId)).join(u", "_s));
            suppressChange_ = false;
            return true;
        }
        QLineEdit* edit = Edit(editId);
        // The selection is usually the part that completion added, so Enter accepts it and puts
        // the cursor behind it. The end has to be read before deselect, after which there is none.
        if (edit->hasSelectedText()) {
            const int end = edit->selectionEnd();
            edit->deselect();
            edit->setCursorPosition(end);
            return true;
        }
        return false;
    };
    switch (focusedField) {
    case FocusTo: {
        if (handleAddressField(kHeaderToField))
            return;
        // Layouts 1, 3, 4 and 5 go on to Cc and layout 2 to Bcc; 0, 6 and 7, and with 0 every news
        // document, go straight to the subject.
        int next = kHeaderSubjectField;
        if (layout == 1 || layout == 3 || layout == 4 || layout == 5)
            next = kHeaderCcField;
        else if (layout == 2)
            next = kHeaderBccField;
        Edit(next)->setFocus(Qt::OtherFocusReason);
        return;
    }
    case FocusCc:
        if (handleAddressField(kHeaderCcField))
            return;
        // Layouts 3 and 4 have Bcc as the next stop after Cc; the others go to the subject.
        Edit(layout == 3 || layout == 4 ? kHeaderBccField : kHeaderSubjectField)->setFocus(Qt::OtherFocusReason);
        return;
    case FocusBcc:
        if (handleAddressField(kHeaderBccField))
            return;
        Edit(kHeaderSubjectField)->setFocus(Qt::OtherFocusReason);
        return;
    default:
        // Reached from the subject field, which is recorded as FocusNone.
        FocusEditor();
        return;
    }
}

// Esc closes nothing; it moves the focus to the tree pane, and where there is none the focus stays
// where it is.
void CHeaderBar::OnCancel()
{
    FocusTreePane();
}

void CHeaderBar::FocusEditor()
{
    CTesmoView* view = View();
    if (!view)
        return;
    // Without an editor widget the view itself takes the focus, so that it does leave the header.
    if (ViewEditor* editor = view->Editor(); editor && editor->Widget())
        editor->Widget()->setFocus(Qt::OtherFocusReason);
    else
        view->setFocus(Qt::OtherFocusReason);
}

// Climbs from the bar to the nearest enclosing CTesmoMCW and tells whether the focus was moved.
// That first frame decides: if its tree is missing or hidden, the search does not go on further
// up.
bool CHeaderBar::FocusTreePane()
{
    if (doc_.IsPlainFileDocument())
        return false;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<CTesmoMCW*>(up)) {
            if (QWidget* tree = frame->Tree(); tree && tree->isVisible()) {
                tree->setFocus(Qt::OtherFocusReason);
                return true;
            }
            return false;
        }
    }
    return false;
}

void CHeaderBar::FocusToField()
{
    Edit(kHeaderToField)->setFocus(Qt::OtherFocusReason);
}

void CHeaderBar::FocusSubjectField()
{
    Edit(kHeaderSubjectField)->setFocus(Qt::OtherFocusReason);
}

// ---- Finding a document's bar

CHeaderBar* HeaderBarOf(CTesmoDoc& doc)
{
    // Null at any missing step: a document without a view, a view of another kind, or a view
    // without this kind of bar. dynamic_cast passes a null pointer through, so the steps need no
    // test in between.
    auto* view = dynamic_cast<MessageDocumentView*>(doc.FindTesmoView());
    if (!view)
        return nullptr;
    return dynamic_cast<CHeaderBar*>(view->View().HeaderBar());
}

// Hands out a bar that is already set up, or nothing for a document that is not a DocumentForView.
// The bar has a Qt parent as well as the returned pointer; deleting it through the pointer takes
// it off the parent, so the pointer has to go before the parent does.
std::unique_ptr<ViewHeaderBar> CreateHeaderBarForView(ViewDocument& document, QWidget* parent)
{
    auto* forView = dynamic_cast<DocumentForView*>(&document);
    if (!forView)
        return nullptr;
    auto bar = std::make_unique<CHeaderBar>(forView->Doc(), parent);
    bar->OnInitDialog();
    return bar;
}

// ---- The send paths' calls

void CommitHeaderBarOf(CTesmoDoc& doc)
{
    // Every edit reached the document when it was made: nothing is pending, and reading the
    // fields again would undo what the sending code or a plug-in put into the header set since.
    if (CHeaderBar* bar = HeaderBarOf(doc))
        bar->MarkSending();
}

void RefreshHeaderBarOf(CTesmoDoc& doc)
{
    if (CHeaderBar* bar = HeaderBarOf(doc))
        bar->RefreshFieldsFromDocument();
}

void FocusToFieldOf(CTesmoDoc& doc)
{
    if (CHeaderBar* bar = HeaderBarOf(doc))
        bar->FocusToField();
}

// A document without a bar sends no extra header, the same as a bar with none chosen.
QString SelectedExtraHeaderTextOf(CTesmoDoc& doc)
{
    CHeaderBar* bar = HeaderBarOf(doc);
    return bar ? bar->GetSelectedExtraHeaderText() : QString();
}

// Returns the dialog's answer and touches neither the field nor the caller's text unless it was
// OK. It also works without a bar: the dialog then has no parent window, and the subject is handed
// back through the pointer alone, which may be null.
int PromptSubjectFor(CTesmoDoc& doc, QString* subject)
{
    CHeaderBar* bar = HeaderBarOf(doc);
    QString typed;
    const int answer = platform::RunModalDialog(u"CSubjectPromptDialog"_s, [bar, &typed] {
        CSubjectPromptDialog dialog(bar ? bar->window() : nullptr);
        if (dialog.DoModal() != platform::IDOK)
            return int(platform::IDCANCEL);
        typed = dialog.m_subject;
        return int(platform::IDOK);
    });
    if (answer != platform::IDOK)
        return answer;
    // The field shows what the message is sent with, and a later commit keeps it.
    if (bar)
        bar->SetFieldText(kHeaderSubjectField, typed);
    if (subject)
        *subject = typed;
    return answer;
}

// Tells the bar which signature the text ends with; the body is not changed.
void ShowSignatureTitleOf(CTesmoDoc& doc, const QString& title)
{
    if (CHeaderBar* bar = HeaderBarOf(doc))
        bar->SetSignatureTitle(title);
}
