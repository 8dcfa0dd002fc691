#pragma once
// The message list's built-in pictures: 16 x 16 images, each named by its resource number, drawn
// by the program itself. The message icons show an envelope (closed for unread, open for read)
// with small signs for an attachment, a reply, a forward, a signature or encryption and the
// remote list's actions; the thread images show the state of a thread head and a thread's
// property; the header marks show the list's sort order.

#include <QImage>

// Message icons.
constexpr int kListIconUnread = 177;
constexpr int kListIconRead = 178;
constexpr int kListIconUnreadAttachment = 179;
constexpr int kListIconReadAttachment = 180;
// The remote list: unread, and marked for action 1 or for another action; then unread with
// attachment, read, read with attachment, in threes of the same kind.
constexpr int kListIconRemoteUnread = 181;
constexpr int kListIconRemoteUnreadAction = 182;
constexpr int kListIconRemoteUnreadOtherAction = 183;
constexpr int kListIconRemoteUnreadAttachment = 184;
constexpr int kListIconRemoteUnreadAttachmentAction = 185;
constexpr int kListIconRemoteUnreadAttachmentOtherAction = 186;
constexpr int kListIconRemoteRead = 187;
constexpr int kListIconRemoteReadAction = 188;
constexpr int kListIconRemoteReadOtherAction = 189;
constexpr int kListIconRemoteReadAttachment = 190;
constexpr int kListIconRemoteReadAttachmentAction = 191;
constexpr int kListIconRemoteReadAttachmentOtherAction = 192;
constexpr int kListIconRepliedUnreadAttachment = 203;
constexpr int kListIconRepliedUnread = 204;
constexpr int kListIconRepliedReadAttachment = 205;
constexpr int kListIconRepliedRead = 206;
constexpr int kListIconForwardedUnreadAttachment = 207;
constexpr int kListIconForwardedUnread = 208;
constexpr int kListIconForwardedReadAttachment = 209;
constexpr int kListIconForwardedRead = 210;
constexpr int kListIconSigned = 224;
constexpr int kListIconSignedAttachment = 225;
constexpr int kListIconEncrypted = 226;
// Thread heads and thread properties.
constexpr int kListIconThreadClosed = 227;
constexpr int kListIconThreadClosedUnreadReplies = 228;
constexpr int kListIconThreadClosedIgnoredUnreadReplies = 229;
constexpr int kListIconThreadOpen = 230;
constexpr int kListIconThreadClosedIgnored = 231;
constexpr int kListIconThreadIgnored = 232;
constexpr int kListIconThreadWatched = 234;

// The column-header sort marks, in the order of the list's header images 1 to 11: thread order,
// file order, marks, replied, forwarded, neither, unread, read, watched, ignored, attachment.
constexpr int kListHeaderMarkThreads = 321;
constexpr int kListHeaderMarkFileOrder = 323;
constexpr int kListHeaderMarkMarks = 324;
constexpr int kListHeaderMarkReplied = 325;
constexpr int kListHeaderMarkForwarded = 326;
constexpr int kListHeaderMarkNeither = 327;
constexpr int kListHeaderMarkUnread = 342;
constexpr int kListHeaderMarkRead = 343;
constexpr int kListHeaderMarkWatched = 344;
constexpr int kListHeaderMarkIgnored = 345;
constexpr int kListHeaderMarkAttachment = 346;

constexpr int kListImagePixels = 16;

// The picture of a resource number above: a 16 x 16 ARGB image with a transparent background;
// a null image for any other number.
QImage ListImageResource(int resource);
