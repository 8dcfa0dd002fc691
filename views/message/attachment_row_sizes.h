#pragma once
// The arithmetic that shows, hides and fits the attachment row of a window whose view sits above
// its attachment pane: the mail window and the composition window size their rows alike.

#include <algorithm>

// What the file sizes under large icons add to the row, what small icons take from it, and the
// least a shown row keeps.
inline constexpr int kAttachmentSizeExtra = 8;
inline constexpr int kAttachmentSmallIconReduction = 35;
inline constexpr int kAttachmentMinimumHeight = 10;
// What the view takes beyond the hidden row's height, so that no sliver of the row stays.
inline constexpr int kAttachmentHideExtra = 10;
// What a fitted row adds when it was hidden before (its border).
inline constexpr int kAttachmentFitBorder = 2;

// The height a row is shown with: the configured height, with the sizes' line when the labels
// show sizes; small icons instead take the configured height less their reduction, never under
// the least height.
constexpr int AttachmentRowHeightToShow(int configuredHeight, bool showsSizes, bool smallIcons)
{
    if (smallIcons)
        return std::max(configuredHeight - kAttachmentSmallIconReduction, kAttachmentMinimumHeight);
    return configuredHeight + (showsSizes ? kAttachmentSizeExtra : 0);
}

// The view row's new height when the attachment row is shown with the wanted height: the view
// gives up that height, or a third of its own when it is no taller than that.
constexpr int ViewRowHeightWhenShowing(int viewHeight, int wantedHeight)
{
    return viewHeight > wantedHeight ? viewHeight - wantedHeight : viewHeight * 2 / 3;
}

// The view row's new height when the attachment row is hidden.
constexpr int ViewRowHeightWhenHiding(int viewHeight, int attachmentHeight)
{
    return viewHeight + attachmentHeight + kAttachmentHideExtra;
}

// The height that fits the row to its content (small icons): the margin plus the content's
// height, plus the border when the row is hidden now, at most half of both rows; 0 for no content.
constexpr int FittedAttachmentRowHeight(int margin, int contentHeight, bool rowHidden, int bothRows)
{
    if (contentHeight == 0)
        return 0;
    const int wanted = margin + contentHeight + (rowHidden ? kAttachmentFitBorder : 0);
    return std::min(wanted, bothRows / 2);
}
