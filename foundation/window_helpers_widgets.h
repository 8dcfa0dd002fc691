#pragma once
// Window helpers many windows share: the tray icon, keeping a saved position on the screen,
// bitmaps from .bmp files, fonts and character widths, the clipboard, the input method, menus
// that gain items at run time, and commands forwarded from a dialog's controls.

#include "foundation/device_units.h"
#include "foundation/program_data_file.h"

#include <QByteArrayView>
#include <QFont>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <array>
#include <span>

class QAction;
class QIcon;
class QObject;
class QWidget;

// The tray icon (window, id). Its activations are posted to the window as FrameMessageEvents of
// the call-back message with wParam the id and lParam the mouse message (a click: the left button's
// press, then its release; the context request: the right button's press; a double click). All
// three answer false where the desktop offers no tray (and offscreen), unless a scripted tray is
// installed (platform/tray_icon.h).
bool AddNotifyIcon(QObject* window, int id, const QIcon* icon, const QString* tip, unsigned callbackMessage);
bool ModifyTrayIcon(QObject* window, int id, const QIcon& icon);
bool RemoveTrayIcon(QObject* window, int id);
constexpr qsizetype kMaxTrayTipChars = 255;
// The tip the tray icon (window, id) shows; empty when there is none.
QString TrayIconTip(QObject* window, int id);
constexpr unsigned kTrayLeftButtonDown = 0x0201;
constexpr unsigned kTrayLeftButtonUp = 0x0202;
constexpr unsigned kTrayLeftButtonDoubleClick = 0x0203;
constexpr unsigned kTrayRightButtonDown = 0x0204;
constexpr unsigned kTrayMiddleButtonUp = 0x0208;

// Both coordinates set to 0 when the point is off the primary screen or less than the margin
// (kFitMargin, or dx and dy) from its right or bottom edge.
void FitPointToScreen(int& x, int& y);
void FitPointToScreenWithOffset(int& x, int& y, int dx, int dy);
constexpr int kFitMargin = 50;

// A bitmap from a .bmp file of at most kMaxBitmapFileSize bytes, or from a whole .bmp file in
// memory; a null image when the file is refused (see SplitBitmapFile).
QImage LoadBitmapFile(const QString& path);
QImage LoadBitmapFromMemory(QByteArrayView bytes);
// LoadBitmapFile into bitmap when the file exists; true on success.
bool LoadBitmapFileHandle(const QString& path, QImage& bitmap);

// The screen's logical resolution (dots per inch, vertical).
int ScreenResolution();
// The face record's font: face, pixel height, weight, italic, underline and strike-out.
QFont FontFromRecord(const LogFontRecord& record);
// Face faceIndex of the fixed table at points on a device of the resolution, bold when asked;
// the record it was made from goes to record when given.
QFont CreateFontFromSetting(int resolution, int faceIndex, int points, LogFontRecord* record, bool bold);
constexpr int kBoldWeight = 700;

// The font dialog of the settings windows: screen fonts, fixed-pitch faces only when asked,
// started from font and run through the modal hand-over. True after OK with the choice in font.
bool ChooseScreenFont(QFont& font, bool fixedPitchOnly, QWidget* parent);
// The tallest font a setting takes, in pixels.
constexpr int kMaxChosenFontPixels = 100;
// The chosen font taken into a stored description: face, weight, style and pitch; the height is
// the chosen point size, reduced to the size of kMaxChosenFontPixels pixels when it is taller.
// With pixelsAllowed the height is the pixel height times 100, negative, instead when
// AllDetailFontPix is on, or ValDetailFontPix is on and the font is proportional. True when the
// size was reduced: the caller beeps.
bool TakeChosenFont(const QFont& font, bool pixelsAllowed, LogFontRecord& record);

// One character's width: a fixed-pitch font's average width (doubled above U+00FF), otherwise
// the font's own advance of the character.
int GetCharPixelWidth(QChar ch, const QFont& font);
// The width of one more "a" in the view's font, or of one "a" when that is not larger.
int GetListViewCharWidth(const QWidget* view);

// n characters of the text as the clipboard's text; false (after the out-of-memory box) when the
// text cannot be copied.
bool CopyTextToClipboard(QWidget* window, QStringView text, qsizetype n);

// The window takes no input-method composition (password and number fields).
void DisableImeForWindow(QWidget* window);

// Menus keep their items' command ids as their actions' object names.
int MenuItemCommandId(const QAction* action);
// The command ids of items that menus gain at run time.
constexpr int kFirstDynamicCommandId = 35000;
constexpr int kLastDynamicCommandId = 35199;
// Deletes every item of the menu's first sub-menu from position n on.
void TrimMenuItems(QWidget* menu, int n);
// True when the menu or one of its sub-menus holds a run-time item.
bool MenuHasDynamicItems(const QWidget* menu);
// Deletes the run-time items from the first one on, with the separators just before it (never
// the first item); without run-time items only trailing separators go.
void TrimDynamicMenuItems(QWidget* menu);

// Posts WM_COMMAND (id, control) to the dialog for the first of the ids whose control is window.
bool PostCommandForControl(QWidget* dialog, const QWidget* window, std::span<const int> controlIds);
constexpr unsigned WM_COMMAND = 0x0111;

// The colour dialog on the initial colour (0x00BBGGRR) with the custom colours. OK writes the
// custom colours back, sets accepted and returns the chosen colour; otherwise the initial
// colour, accepted cleared and the custom colours unchanged.
quint32 ChooseColorWithCustom(quint32 initial, bool* accepted);
QColor ColorFromColorRef(quint32 colorRef);
quint32 ColorRefFromColor(const QColor& color);
