#pragma once
// Drawing shared by tool bars, settings pages and owner-drawn menus: 3-D frames in the system
// colours, colour swatches with their drop-down strip, arrows, outlines, and menu items' images
// and texts. Everything draws through the painter given, so tests draw into a QImage.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>

class QPainter;

// The system colours the drawings use, from the application's palette.
enum class SystemColor { ButtonFace, ButtonHighlight, ButtonShadow, DarkShadow, WindowFrame, Menu };
QColor GetSystemColor(SystemColor which);
// The width of a vertical scroll bar.
int ScrollBarWidth();

// Tool-button images are 16 by 15 pixels, image n at x = 16 n of the strip.
constexpr int kButtonImageWidth = 16;
constexpr int kButtonImageHeight = 15;
void Draw3dButtonFrame(QPainter& painter, int x, int y, const QImage& strip, int imageIndex, bool pressed, bool flat);
constexpr QSize kButtonFaceSize{22, 20};
constexpr QSize kFlatButtonFaceSize{23, 22};

// Button face with a highlight edge top and left and dark and shadow edges bottom and right;
// nothing for a rectangle under 5 by 5.
void DrawRaisedFrame(QPainter& painter, const QRect& rect);
constexpr int kMinRaisedFrameSide = 5;
// Shadow and highlight lines on the strip's left and a black triangle in its middle.
void DrawDropDownArrow(QPainter& painter, const QRect& strip);
// Optionally two black frames, the raised frame, then inside it the colour framed in black,
// with a drop-down strip on the right when the inside is wider than two scroll bars.
void DrawColorSwatch(QPainter& painter, const QRect& rect, const QColor& color, bool framed);
constexpr int kSwatchInset = 4;
constexpr int kMinDropDownStripWidth = 9;

// A line with the two head strokes at its end, or at its start.
void DrawArrow(QPainter& painter, int x0, int y0, int x1, int y1, bool atStart);
// The four sides with the painter's pen; nothing for an empty rectangle.
void DrawRectOutline(QPainter& painter, const QRect& rect);

// Menu item image states.
constexpr int kMenuImageChecked = 1;
constexpr int kMenuImageDisabled = 4;
constexpr int kMenuImageSelected = 8;
constexpr QSize kMenuImageCell{21, 18};
// The image's light grey pixels are its background.
constexpr QRgb kImageBackground = 0xFFC0C0C0;
void DrawMenuItemImage(QPainter& painter, int x, int y, const QImage& image, int state);
// The 16 by 15 image with every pixel of the transparent colour left out.
void DrawTransparentImage(QPainter& painter, const QImage& image, int x, int y, const QColor& transparent);
// The text before the first tab on the left, the rest (the shortcut) on the right with four
// blanks after it.
void DrawMenuItemText(QPainter& painter, const QString& text, const QRect& rect);
