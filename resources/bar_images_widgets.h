#pragma once
// The pictures of the tab bar (resources 365 to 373, the tab images 0 to 8) and of the flat
// extension bar (resources 330 to 334, its images 0 to 4), drawn by the program itself on a
// transparent background.

#include <QImage>

inline constexpr int kTabBarImageFirst = 365;
inline constexpr int kTabBarImageCount = 9;
inline constexpr int kExtBarImageFirst = 330;
inline constexpr int kExtBarImageCount = 5;
inline constexpr int kBarImagePixels = 16;

// The picture of a resource number above; a null image for any other number.
QImage BarImageResource(int resource);
