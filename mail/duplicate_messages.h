#pragma once
// Duplicate messages of a folder: a later valid message with the same Message-Id (and, when sizes
// are compared, the same size) as an earlier one. The first of each kept, the rest marked.

#include "mail/message_list_records.h"

#include <QByteArray>

#include <span>

// A byte per record, nonzero for each duplicate. Records without a Message-Id or not valid are
// never marked and mark nothing. One pass, keyed by Message-Id and size.
QByteArray MarkDuplicateRecords(std::span<const MessageListRecord> records, bool compareSize);
