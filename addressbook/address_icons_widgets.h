#pragma once
// The address books' eight entry marks as 16 x 16 pictures drawn by the program: mark 0 (no mark)
// is a plain address card, marks 1 to 7 the same card with a coloured tag of its own. A group's
// mark is the group's icon; the entry dialogs offer them in an icon box.

#include <QImage>
#include <QList>

class QComboBox;

constexpr int kAddressIconNoMark = 202;     // mark 0
constexpr int kAddressIconFirstMark = 385;  // marks 1 to 7 are 385 to 391
constexpr int kAddressIconCount = 8;
// The entries' own pictures (a letter), mark 0 and marks 1 to 7.
constexpr int kEntryIconNoMark = 193;
constexpr int kEntryIconFirstMark = 378;
constexpr int kAddressIconPixels = 16;
// The tree's pictures: a closed book, and the groups (401 plain, 402..408 marks 1..7).
constexpr int kTreeBookIcon = 409;
constexpr int kTreeFirstGroupIcon = 401;
// The address-book window's own icon: the book, as the tree shows it.
constexpr int kAdrWindowIcon = 394;
// The address-book window's tool bar: new book, new group, new address, search, save and close.
constexpr int kAdrToolBarPictureCount = 5;

// The picture of a resource number above (the tree's too): a 16 x 16 ARGB image with a transparent background; a
// null image for any other number.
QImage AddressIconResource(int resource);
// The tool bar picture of button n (0..4, in the bar's order); a null image for any other.
QImage AdrToolBarPicture(int button);
// The image list of the marks: index n is the picture of mark n.
QList<QImage> AddressIconList();
// Fills an icon box with one item per mark, in mark order.
void FillAddressIconBox(QComboBox* box);
