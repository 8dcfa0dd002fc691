#include "views/message/view_document.h"

namespace {
MessageViewParts* g_parts = nullptr;
MessageViewChildren* g_children = nullptr;
MessageViewNeighbours* g_neighbours = nullptr;
}  // namespace

MessageViewParts* SetMessageViewParts(MessageViewParts* parts)
{
    MessageViewParts* previous = g_parts;
    g_parts = parts;
    return previous;
}

MessageViewParts* TheMessageViewParts()
{
    return g_parts;
}

MessageViewChildren* SetMessageViewChildren(MessageViewChildren* children)
{
    MessageViewChildren* previous = g_children;
    g_children = children;
    return previous;
}

MessageViewChildren& TheMessageViewChildren()
{
    static MessageViewChildren defaults;
    return g_children ? *g_children : defaults;
}

MessageViewNeighbours* SetMessageViewNeighbours(MessageViewNeighbours* neighbours)
{
    MessageViewNeighbours* previous = g_neighbours;
    g_neighbours = neighbours;
    return previous;
}

MessageViewNeighbours& TheMessageViewNeighbours()
{
    static MessageViewNeighbours defaults;
    return g_neighbours ? *g_neighbours : defaults;
}
