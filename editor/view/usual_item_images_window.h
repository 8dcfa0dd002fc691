#pragma once
// The fixed-text pane's image list: the user's own icon files, when the main frame loaded them.
// A null image is a file that was missing or refused: the pane draws its own picture there.

#include <QImage>

#include <array>

// Positions in the list; two of them (0 and 1, 15 and 16) hold one picture twice.
enum UsualItemImage {
    UsualImageSubjectItem = 0,
    UsualImageSubjectItemSelected = 1,
    UsualImageBuiltIn = 2,
    UsualImageAddressesClosed = 3,
    UsualImageSubjectsClosed = 4,
    UsualImageBodiesClosed = 5,
    UsualImageAddressesOpen = 6,
    UsualImageSubjectsOpen = 7,
    UsualImageBodiesOpen = 8,
    UsualImageAddressItem = 9,
    UsualImageAddressGroup = 10,
    UsualImageList1Closed = 11,
    UsualImageList1Open = 12,
    UsualImageList2Closed = 13,
    UsualImageList2Open = 14,
    UsualImageBodyItem = 15,
    UsualImageBodyItemSelected = 16,
    UsualImageCount = 17,
};

struct UsualItemImages {
    std::array<QImage, UsualImageCount> images;
    // Address items and groups keep the pane's mark pictures unless their own files were loaded.
    bool ownAddressItemImage = false;
    bool ownAddressGroupImage = false;
};

// The one list of the process; empty (every image null) until the frame loads icon files. Inline:
// the frame, which fills it, stands above the editor and links none of its libraries.
inline UsualItemImages& TheUsualItemImages()
{
    static UsualItemImages images;
    return images;
}
