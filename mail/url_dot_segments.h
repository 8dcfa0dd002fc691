#pragma once
// The "/../" segments of a web address resolved before the web client asks for it.

#include <QString>
#include <QStringView>

// Addresses outside these lengths are handed on as they are.
inline constexpr qsizetype kMinDotSegmentUrlLength = 5;
inline constexpr qsizetype kMaxDotSegmentUrlLength = 260;

// The URL with every "/../" of its path resolved: the ".." and the segment before it go. In an
// address with a host ("scheme://host/...") only the path changes, and a ".." at the top of the
// path is dropped, as RFC 3986 resolves it; query and fragment stay as written. In a relative
// address a ".." with no segment before it leaves the whole address unchanged. changed tells
// whether the result differs from the URL.
QString NormalizeUrlDotSegments(QStringView url, bool& changed);
