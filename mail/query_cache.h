#pragma once
// The read-ahead cache of one folder's message file for the search engine: a window of
// QueryBufLenMb mebibytes that moves along the file as the search reads its messages in order.
// Process-wide, one at a time, used from the interface thread only. The readers are members of
// CMailManeger (ReadMessageForQuery, GetQueryCacheText).

#include <QString>
#include <QtGlobal>

// A message this close to the window's capacity, or longer, is read from the file instead.
inline constexpr qint64 kQueryCacheMargin = 1024;

// Loads the first QueryBufLenMb MiB of the folder's message file; false when a cache is loaded
// already, the cache is switched off (0) or nothing could be read.
bool LoadQueryMailboxCache(const QString& folder);
void FreeQueryMailboxCache();
