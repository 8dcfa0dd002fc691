#pragma once
// The tool bars' built-in button images: one picture per command, drawn by the program itself on a
// 16 x 16 grid and drawn again for each size asked, so the 2x form is as sharp as the small one.
// A picture is a main sign (an envelope, a folder, a page, a magnifier...) and, for the commands of
// one family, a small second sign at the bottom right that tells them apart: green arrows for mail
// going out or coming in, blue triangles for going to the previous or next item, a plus for making
// something new, a cross for taking something away, a pencil for editing.

#include <QIcon>
#include <QImage>
#include <QString>
#include <QtGlobal>

// The bar's small image and its 2x form.
constexpr int kToolbarImagePixels = 16;
constexpr int kToolbarImage2xPixels = 32;

// The picture of a command at pixels x pixels, ARGB with a transparent background; a null image for
// a command without a built-in picture.
QImage ToolbarImageResource(quint32 command, int pixels);

// The desktop icon theme's name for the command's role, or an empty string where no theme name fits.
QString ToolbarThemeName(quint32 command);

// The command's icon: the desktop theme's image where the theme has one for the command's role,
// otherwise ours in its 16, 24 and 32 pixel forms; a null icon for a command without a picture.
QIcon ToolbarIcon(quint32 command);
