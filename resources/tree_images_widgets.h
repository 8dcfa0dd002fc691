#pragma once
// The folder tree's built-in pictures: 16 x 16 images, each named by its resource number, drawn by
// the program itself. A folder is drawn closed or open; unread mail in the folder itself shows as
// a red dot at the top right, unread mail only below it as a small red wedge at the bottom right.
// The standard folders (inbox, sent, waiting, drafts, trash, reserved sending) each have a colour
// and a sign of their own; grey folders are folders that cannot be opened; the account picture is
// a small server with a person, and its animation frames carry a letter that moves.

#include <QImage>

// The plain folder pair and the account.
constexpr int kTreeImageClosedFolder = 130;
constexpr int kTreeImageOpenFolder = 131;
constexpr int kTreeImageAccount = 132;
// Unread folders: in the folder itself (closed, open), only below (closed, open), both (closed, open).
constexpr int kTreeImageUnreadClosed = 133;
constexpr int kTreeImageUnreadOpen = 177;
constexpr int kTreeImageBelowClosed = 213;
constexpr int kTreeImageBothClosed = 214;
constexpr int kTreeImageBelowOpen = 215;
constexpr int kTreeImageBothOpen = 216;
// The account's eight animation frames; the fifth is the account with new mail.
constexpr int kTreeImageAccountFrameFirst = 223;
// The standard folders: group k (inbox, sent, waiting, drafts, trash) is eight images from
// 279 + 8k: classes 0 to 3 closed, then classes 0 to 3 open. The reserved-sending box's group
// starts at 368.
constexpr int kTreeImageStandardFirst = 279;
constexpr int kTreeImageStandardGroups = 5;
constexpr int kTreeImageReserveFirst = 368;
// Folders that cannot be opened: classes 0 to 3 closed, then open.
constexpr int kTreeImageGreyFirst = 359;
// The overlay mark of a folder that exists only on the server.
constexpr int kTreeImageRemoteOverlay = 367;

constexpr int kTreeImagePixels = 16;

// The picture of a resource number above: a 16 x 16 ARGB image with a transparent background; a
// null image for any other number.
QImage TreeImageResource(int resource);
