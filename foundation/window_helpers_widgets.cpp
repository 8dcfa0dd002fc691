/*
 * Gives windows one set of free functions over Qt for the tray, bitmaps, fonts, the clipboard,
 * menus and colours. Tray icons live in one process-wide map keyed by window and id, and their
 * activations come back to the window as posted events. Bitmap bytes are split into parts and
 * rebuilt before Qt decodes them. The font and colour dialogs run inside a request handed to
 * platform::RunModal, and the caller's values change only after IDOK. The menu functions find
 * run-time items by the number in an action's object name.
 */
#include "foundation/window_helpers_widgets.h"

#include "foundation/bitmap_files.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/tray_icon.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtEndian>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The window pointer serves only as part of the key and is not followed through it. The defaulted
// comparison orders by window, then id, which std::map needs.
struct TrayKey {
    QObject* window;
    int id;
    auto operator<=>(const TrayKey&) const = default;
};

// Owns the icon, so erasing or overwriting the entry destroys it.
struct TrayEntry {
    QPointer<QObject> window;
    std::unique_ptr<platform::TrayIcon> icon;
};

// The desktop's tray.
class DesktopTrayIcon final : public platform::TrayIcon {
public:
    explicit DesktopTrayIcon(Handler handler)
    {
        // The icon is also the connection's context, so the handler is released together with the
        // icon.
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [handler = std::move(handler)](QSystemTrayIcon::ActivationReason reason) {
                             handler(activationOf(reason));
                         });
        icon_.show();
    }
    void SetIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void SetToolTip(const QString& tip) override { icon_.setToolTip(tip); }
    QString ToolTip() const override { return icon_.toolTip(); }

private:
    static Activation activationOf(QSystemTrayIcon::ActivationReason reason)
    {
        switch (reason) {
        case QSystemTrayIcon::Context:
            return Activation::Context;
        case QSystemTrayIcon::DoubleClick:
            return Activation::DoubleClick;
        case QSystemTrayIcon::MiddleClick:
            return Activation::Middle;
        // A plain trigger and an unknown reason both count as a click.
        default:
            return Activation::Click;
        }
    }
    QSystemTrayIcon icon_;
};

// A null result means there is no tray, and AddNotifyIcon then stores nothing. The installed
// factory is asked before the availability test, so it also works where the desktop has no tray.
std::unique_ptr<platform::TrayIcon> makeTrayIcon(platform::TrayIcon::Handler handler)
{
    if (const platform::TrayIconFactory factory = platform::InstalledTrayIconFactory())
        return factory(std::move(handler));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    return std::make_unique<DesktopTrayIcon>(std::move(handler));
}

std::map<TrayKey, TrayEntry>& trayIcons()
{
    // Never destroyed: an icon must not outlive the application object at exit.
    static auto* icons = new std::map<TrayKey, TrayEntry>;
    return *icons;
}

// The mouse messages an activation stands for: a click is the press and the release.
std::vector<unsigned> mouseMessagesOf(platform::TrayIcon::Activation activation)
{
    using Activation = platform::TrayIcon::Activation;
    switch (activation) {
    case Activation::Context:
        return {kTrayRightButtonDown};
    case Activation::DoubleClick:
        return {kTrayLeftButtonDoubleClick};
    case Activation::Middle:
        return {kTrayMiddleButtonUp};
    case Activation::Click:
        break;
    }
    return {kTrayLeftButtonDown, kTrayLeftButtonUp};
}

QSize primaryScreenSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // An empty QSize measures -1 by -1, so without a screen fitPoint sends every point with
    // non-negative offsets to 0, 0.
    return screen ? screen->size() : QSize();
}

// Both coordinates are reset together, even when only one is out of range. On a 1920 by 1080
// screen with a margin of 50, x = 1870 stays because 1920 is not above 1920, while x = 1871 moves
// the point to 0, 0.
void fitPoint(int& x, int& y, int dx, int dy)
{
    const QSize screen = primaryScreenSize();
    if (x < 0 || y < 0 || x + dx > screen.width() || y + dy > screen.height())
        x = y = 0;
}

// The parts put back together as a plain bitmap file: the 40-byte header (its size field set to
// 40, as only those 40 bytes were taken), the colour table, then the pixels.
QByteArray rebuildBitmapFile(const BitmapFileParts& parts)
{
    QByteArray info = parts.infoHeader;
    qToLittleEndian<quint32>(kBitmapInfoHeaderSize, info.data());
    // Where the pixels start: with a 14-byte file header and a 40-byte info header this is 54
    // without a colour table, and 1078 with one of 1024 bytes.
    const qsizetype offset = kBitmapFileHeaderSize + info.size() + parts.colourTable.size();
    QByteArray file(kBitmapFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // The total file size goes at byte 2 and the pixel offset at byte 10, both little-endian; the
    // reserved bytes 6 to 9 stay zero.
    qToLittleEndian<quint32>(quint32(offset + parts.pixels.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), file.data() + 10);
    return file + info + parts.colourTable + parts.pixels;
}

bool isDynamicCommand(int id)
{
    return id >= kFirstDynamicCommandId && id <= kLastDynamicCommandId;
}

// Calls MenuHasDynamicItems, which calls back here, so nested sub-menus are searched to any depth.
// An item that opens a sub-menu holding a run-time item counts as one itself.
bool holdsDynamicItem(const QAction* action)
{
    if (isDynamicCommand(MenuItemCommandId(action)))
        return true;
    return action->menu() && MenuHasDynamicItems(action->menu());
}

// Works on a snapshot of the action list, so removals do not shift the indexes; a negative
// position empties the menu.
void deleteItemsFrom(QWidget* menu, qsizetype position)
{
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= position && i >= 0; --i) {
        menu->removeAction(items[i]);
        // Only actions the menu owns are deleted. Others, such as a sub-menu's own action, whose
        // parent is the sub-menu, are just taken out.
        if (items[i]->parent() == menu)
            delete items[i];
    }
}

}  // namespace

bool AddNotifyIcon(QObject* window, int id, const QIcon* icon, const QString* tip, unsigned callbackMessage)
{
    QPointer<QObject> receiver(window);
    std::unique_ptr<platform::TrayIcon> trayIcon
        = makeTrayIcon([receiver, id, callbackMessage](platform::TrayIcon::Activation activation) {
              // Posting keeps the order, so a click's press reaches the window before its release.
              // The handler holds a QPointer, which turns null when the window is destroyed, and
              // later activations are then dropped.
              for (const unsigned mouseMessage : mouseMessagesOf(activation)) {
                  if (receiver)
                      QCoreApplication::postEvent(receiver, new platform::FrameMessageEvent(
                                                                callbackMessage, quintptr(id), qintptr(mouseMessage)));
              }
          });
    if (!trayIcon)
        return false;
    if (icon)
        trayIcon->SetIcon(*icon);
    // The limit counts UTF-16 units; a null tip clears the text.
    trayIcon->SetToolTip(tip ? tip->left(kMaxTrayTipChars) : QString());
    // Adding the same window and id again replaces the entry and destroys the earlier icon, after
    // the new one has been made.
    trayIcons()[{window, id}] = {receiver, std::move(trayIcon)};
    return true;
}

bool ModifyTrayIcon(QObject* window, int id, const QIcon& icon)
{
    const auto found = trayIcons().find({window, id});
    if (found == trayIcons().end())
        return false;
    found->second.icon->SetIcon(icon);
    return true;
}

// Erasing the entry destroys the icon. An entry stays until this call, even when its window is
// already gone, and a second call for the same pair answers false.
bool RemoveTrayIcon(QObject* window, int id)
{
    return trayIcons().erase({window, id}) > 0;
}

QString TrayIconTip(QObject* window, int id)
{
    const auto found = trayIcons().find({window, id});
    return found == trayIcons().end() ? QString() : found->second.icon->ToolTip();
}

void FitPointToScreen(int& x, int& y)
{
    fitPoint(x, y, kFitMargin, kFitMargin);
}

void FitPointToScreenWithOffset(int& x, int& y, int dx, int dy)
{
    fitPoint(x, y, dx, dy);
}

QImage LoadBitmapFile(const QString& path)
{
    const QByteArray bytes = ReadBitmapFileBytes(path);
    return bytes.isEmpty() ? QImage() : LoadBitmapFromMemory(bytes);
}

// Qt gets a rebuilt file rather than the given bytes, so the sizes and offsets it reads are
// computed from the parts and not taken from the input's own header.
QImage LoadBitmapFromMemory(QByteArrayView bytes)
{
    const std::optional<BitmapFileParts> parts = SplitBitmapFile(bytes);
    if (!parts)
        return {};
    QImage image;
    if (!image.loadFromData(rebuildBitmapFile(*parts), "BMP"))
        return {};
    return image;
}

bool LoadBitmapFileHandle(const QString& path, QImage& bitmap)
{
    if (!QFileInfo::exists(path))
        return false;
    // Loaded into a local first, so a refused file leaves the caller's image as it was.
    QImage loaded = LoadBitmapFile(path);
    if (loaded.isNull())
        return false;
    bitmap = std::move(loaded);
    return true;
}

int ScreenResolution()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

QFont FontFromRecord(const LogFontRecord& record)
{
    QFont font(record.FaceName());
    // The sign is dropped: -16 and 16 both give 16 pixels, and 0 keeps Qt's default size. The
    // height is read as plain pixels here, while TakeChosenFont stores points or pixels times 100.
    if (record.height != 0)
        font.setPixelSize(std::abs(record.height));
    // Weight 0 means unspecified and becomes 400; other values are clamped to the 1 to 1000 that
    // QFont accepts.
    font.setWeight(QFont::Weight(qBound(1, record.weight == 0 ? 400 : record.weight, 1000)));
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStrikeOut(record.strikeOut != 0);
    return font;
}

bool ChooseScreenFont(QFont& font, bool fixedPitchOnly, QWidget* parent)
{
    // Starts as the caller's font, so an OK that arrives without the dialog having run changes
    // nothing.
    QFont chosen = font;
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"QFontDialog"_s;
    request.run = [&] {
        QFontDialog dialog(font, parent);
        if (fixedPitchOnly)
            dialog.setOption(QFontDialog::MonospacedFonts);
        if (dialog.exec() != QDialog::Accepted)
            return platform::IDCANCEL;
        chosen = dialog.selectedFont();
        return platform::IDOK;
    };
    if (platform::RunModal(request) != platform::IDOK)
        return false;
    font = chosen;
    return true;
}

namespace {
// Pitch bits of the stored font description.
constexpr quint8 kFixedPitch = 1;
constexpr quint8 kVariablePitch = 2;
constexpr quint8 kPitchMask = 3;
constexpr int kPixelHeightFactor = 100;

// Fixed pitch as the font dialog's monospaced-only list judges it: by the font database's word on
// the family and style. The matched font's own metrics may say otherwise (a monospaced family
// whose face lacks the fixed-pitch flag), and a font the user picked from that list is fixed.
bool IsChosenFontFixedPitch(const QFont& font)
{
    return QFontDatabase::isFixedPitch(font.family(), QFontDatabase::styleString(font)) || QFontInfo(font).fixedPitch();
}
}  // namespace

bool TakeChosenFont(const QFont& font, bool pixelsAllowed, LogFontRecord& record)
{
    const int resolution = ScreenResolution();
    record.SetFaceName(font.family());
    record.weight = font.weight();
    record.italic = font.italic() ? 1 : 0;
    record.underline = font.underline() ? 1 : 0;
    record.strikeOut = font.strikeOut() ? 1 : 0;
    const bool fixed = IsChosenFontFixedPitch(font);
    // Only the two pitch bits are replaced and the family bits above them stay: 0x32 with a fixed
    // font becomes 0x31.
    record.pitchAndFamily = quint8((record.pitchAndFamily & ~kPitchMask) | (fixed ? kFixedPitch : kVariablePitch));
    // A font sized in pixels reports a point size of -1, so its points are worked out from the
    // pixels.
    int points = font.pointSize() > 0 ? font.pointSize() : ScaleDeviceToPoints(resolution, font.pixelSize());
    const bool reduced = ScalePointsToDevice(resolution, points) > kMaxChosenFontPixels;
    if (reduced)
        points = ScaleDeviceToPoints(resolution, kMaxChosenFontPixels);
    record.height = points;
    record.width = 0;
    // The sign tells the two forms apart: points are positive, pixel heights negative. If 12
    // points come to 16 pixels, the stored height is -1600.
    if (pixelsAllowed && (AllDetailFontPix || (ValDetailFontPix && !fixed)))
        record.height = -ScalePointsToDevice(resolution, points) * kPixelHeightFactor;
    return reduced;
}

QFont CreateFontFromSetting(int resolution, int faceIndex, int points, LogFontRecord* record, bool bold)
{
    // A copy of the table's face, so the height and weight set below do not reach the table.
    LogFontRecord face = FixedFontFace(faceIndex);
    face.height = -ScalePointsToDevice(resolution, points);
    if (bold)
        face.weight = kBoldWeight;
    if (record)
        *record = face;
    return FontFromRecord(face);
}

int GetCharPixelWidth(QChar ch, const QFont& font)
{
    const QFontMetrics metrics(font);
    // With an average width of 8, "A" gives 8 and a kana gives 16, whatever the glyph's own
    // advance is.
    if (QFontInfo(font).fixedPitch()) {
        const int average = metrics.averageCharWidth();
        return ch.unicode() > 0xFF ? 2 * average : average;
    }
    return metrics.horizontalAdvance(ch);
}

// Taking the difference leaves out any extra space counted once per string: widths of 8 and 15
// give 7, while 8 and 8 fall back to 8.
int GetListViewCharWidth(const QWidget* view)
{
    const QFontMetrics metrics = view->fontMetrics();
    const int one = metrics.horizontalAdvance(u"a"_s);
    const int two = metrics.horizontalAdvance(u"aa"_s);
    return two > one ? two - one : one;
}

bool CopyTextToClipboard(QWidget* /*window*/, QStringView text, qsizetype n)
{
    const std::unique_ptr<char16_t[]> block = GlobalAllocText(text, n);
    if (!block)
        return false;
    // Without a length fromUtf16 reads up to the first zero, so the block has to be terminated,
    // and a zero inside the text ends the clipboard text there.
    QGuiApplication::clipboard()->setText(QString::fromUtf16(block.get()));
    return true;
}

void DisableImeForWindow(QWidget* window)
{
    window->setAttribute(Qt::WA_InputMethodEnabled, false);
}

// An empty or non-numeric name gives 0, so 0 cannot tell a real command from an unnamed item or
// separator.
int MenuItemCommandId(const QAction* action)
{
    return action->objectName().toInt();
}

void TrimMenuItems(QWidget* menu, int n)
{
    for (QAction* item : menu->actions()) {
        if (item->menu()) {
            deleteItemsFrom(item->menu(), n);
            // Only the first item with a sub-menu is trimmed; later sub-menus stay untouched.
            return;
        }
    }
}

bool MenuHasDynamicItems(const QWidget* menu)
{
    const QList<QAction*> items = menu->actions();
    return std::any_of(items.begin(), items.end(), holdsDynamicItem);
}

// Everything from the first run-time item to the end goes, ordinary items after it included. With
// Open, Save, separator, 35000, 35001 the cut starts at index 3, moves back to 2 over the
// separator, and leaves Open and Save. If the very first item is a run-time one, the menu ends up
// empty.
void TrimDynamicMenuItems(QWidget* menu)
{
    const QList<QAction*> items = menu->actions();
    qsizetype first = 0;
    while (first < items.size() && !holdsDynamicItem(items[first]))
        ++first;
    if (first == items.size()) {
        qsizetype end = items.size();
        while (end > 1 && items[end - 1]->isSeparator())
            --end;
        deleteItemsFrom(menu, end);
        return;
    }
    while (first > 1 && items[first - 1]->isSeparator())
        --first;
    deleteItemsFrom(menu, first);
}

bool PostCommandForControl(QWidget* dialog, const QWidget* window, std::span<const int> controlIds)
{
    for (const int id : controlIds) {
        // The test on window matters because findChild gives null for a missing control, which
        // would otherwise match a null window.
        if (dialog->findChild<QWidget*>(QString::number(id)) == window && window) {
            QCoreApplication::postEvent(dialog,
                                        new platform::FrameMessageEvent(WM_COMMAND, quintptr(id), qintptr(window)));
            return true;
        }
    }
    return false;
}

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor ColorFromColorRef(quint32 colorRef)
{
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

quint32 ColorRefFromColor(const QColor& color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

quint32 ChooseColorWithCustom(quint32 initial, bool* accepted)
{
    if (accepted)
        *accepted = false;
    // The dialog's custom colours are the process's; they hold the program's table only while
    // the dialog is up, so that a cancelled edit leaves no trace.
    std::array<QColor, 16> before;
    for (int i = 0; i < int(CustomColors.size()); ++i) {
        before[i] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, ColorFromColorRef(CustomColors[i]));
    }
    QColor chosen;
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"QColorDialog"_s;
    request.run = [&] {
        QColorDialog dialog(ColorFromColorRef(initial));
        if (dialog.exec() != QDialog::Accepted)
            return platform::IDCANCEL;
        chosen = dialog.selectedColor();
        return platform::IDOK;
    };
    // If the request is answered OK without the dialog running, chosen is still invalid and the
    // call counts as cancelled.
    const bool ok = platform::RunModal(request) == platform::IDOK && chosen.isValid();
    for (int i = 0; i < int(CustomColors.size()); ++i) {
        // The edited colour must be read before the next statement puts the earlier one back. The
        // restoring runs after OK and cancel alike.
        if (ok)
            CustomColors[i] = ColorRefFromColor(QColorDialog::customColor(i));
        QColorDialog::setCustomColor(i, before[i]);
    }
    if (!ok)
        return initial;
    if (accepted)
        *accepted = true;
    return ColorRefFromColor(chosen);
}
