#include "views/message/view_document.h"

namespace {
MessageViewParts* g_parts = nullptr;
}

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
