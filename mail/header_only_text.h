#pragma once
// Whether a stored message is only its header: an IMAP4 message whose body is still on the
// server. Such a message cannot leave its remote folder for a local one without losing the body.

#include <QString>

// The stored text ends with its header: the store keeps such a message as its header, the empty
// line and one more empty line; a text that names attachment files has had its body taken apart
// already.
bool IsHeaderOnlyText(const QString& text);
