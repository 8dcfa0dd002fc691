/*
 * Keeps the process-wide implementations through which the message view reaches the editor, its
 * child windows and the main frame; setters swap them, getters look them up at call time.
 */
#include "views/message/view_document.h"
#include "platform/seam.h"

namespace {
// Has no default object, unlike the two below, so callers of the getter must handle null.
platform::Seam<MessageViewParts> messageViewPartsSeam{"MessageViewParts"};
MessageViewChildren defaultMessageViewChildren;
platform::Seam<MessageViewChildren> messageViewChildrenSeam{"MessageViewChildren", &defaultMessageViewChildren};
MessageViewNeighbours defaultMessageViewNeighbours;
platform::Seam<MessageViewNeighbours> messageViewNeighboursSeam{"MessageViewNeighbours", &defaultMessageViewNeighbours};
}  // namespace

MessageViewParts* SetMessageViewParts(MessageViewParts* parts)
{
    return messageViewPartsSeam.Set(parts);
}

MessageViewParts* TheMessageViewParts()
{
    return messageViewPartsSeam.Installed();
}

MessageViewChildren* SetMessageViewChildren(MessageViewChildren* children)
{
    return messageViewChildrenSeam.Set(children);
}

MessageViewChildren& TheMessageViewChildren()
{
    return *messageViewChildrenSeam.Get();
}

MessageViewNeighbours* SetMessageViewNeighbours(MessageViewNeighbours* neighbours)
{
    return messageViewNeighboursSeam.Set(neighbours);
}

MessageViewNeighbours& TheMessageViewNeighbours()
{
    // A reference kept by a caller would not follow a later replacement.
    return *messageViewNeighboursSeam.Get();
}
