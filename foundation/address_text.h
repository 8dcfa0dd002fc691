#pragma once
// Text routines that know a little about mail addresses, subjects, URLs and HTML but keep no
// state: the address in a display string and the display name beside it, address lists reduced
// to names, the mailing-list tag of a subject, URL splitting and resolution, the local cache
// path of a fetched web page, and quick HTML tests.
//
// A display string is an address as a header field writes it: a bare address, a name and the
// address in angle brackets, an address with a quoted name before or after it, or an address
// with a comment in parentheses. Encoded words (=?charset?B?...?=) are left as they stand; the
// caller decodes the name afterwards.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <span>

// Separates a subject from the sender in generated subjects.
inline constexpr QStringView kFromMarker = u" - From: ";

// Addresses.

// The bare address of a display string, or empty. A domain literal ("user@[192.0.2.1]") is found
// by a second scan that accepts square brackets, when the first finds nothing.
QString ExtractMailAddress(const QString& display);
// The same without the second scan.
QString ExtractMailAddressPlain(const QString& display);
// The bare address and the display name (each may come out empty).
void SplitNameAndAddress(const QString& display, QString& address, QString& name);
void SplitNameAndAddressAlt(const QString& display, QString& address, QString& name);

QString GetAddressOrText(const QString& display);
QString GetAddressDomainPart(const QString& address);
QString LeftOfAt(const QString& address);
bool IsAddressInList(std::span<const QString> list, const QString& display);
// A quoted part that holds '@' (a quoted address used as a name) removed from the start or the
// end of the display string.
QString RemoveQuotedPart(const QString& display);
QString StripAngleBrackets(const QString& text);
void StripLeadingAt(QString& text);
void StripLeadingOpenMark(QString& text);
// The contents of the item from open through close (both codes below 64); see the rules in the
// source. useLast takes the last open character instead of the first.
QString ExtractDelimitedInner(const QString& text, QChar open, QChar close, bool wholeWhenNone, bool useLast);
QString StripTrailingEmptyAngle(const QString& text);
// An address list reduced to its display names: at most ten, with ", " after the tenth when the
// list goes on.
QString ToDisplayNameList(const QString& list);
QString ToDisplayNameList2(const QString& list);
// The display names of an address list (the second name splitter's reading), for the sort by
// name.
QString NormalizeAddressList2(const QString& list);
// Moves the first count entries whose bare address (or whole text) equals no exclusion's to the
// front, in order; returns how many they are.
qsizetype KeepAddressesNotInList(QStringList& array, qsizetype count, std::span<const QString> exclusions);
// 25 characters: the local time as "%Y%m%d%H%M%S", ".", 10 base-36 characters. With the header
// flag, the "X-Korvi-MessageId: " line with CR LF.
QString MakeUniqueName(bool withHeader);
// "Message-Id: <unique name + @domain>" CR LF; the domain is the sender's, else the fallback host.
QString MakeMessageIdLine(const QString& senderDisplay, const QString& fallbackHost);

// Subjects and markers.

bool ParseSubjectTag(const QString& subject, QString& name, QString& number, QString& rest, bool& parenthesised);
// A subject's mailing-list tag as a window title shows it: mode 1 drops the tag, mode 2 keeps the
// list's name without its serial number ("[name] rest", "(name) rest"); any other mode, and a
// subject without a tag, leave the subject as it is.
QString FormatSubjectTag(const QString& subject, int mode);
QString DropSerialTagInReplyPrefix(const QString& subject);
QString CutBeforeFromMarker(const QString& text);
QString JoinWithFromMarker(const QString& text, const QString& sender);
QString CutAtFirstBlank(const QString& text);
bool StripPercentYPrefix(QString& text);
// Reads the modifier pairs "<marker>." and "<marker>L" at pos of the buffer.
bool ParseMarkerModifiers(QChar marker, QStringView buffer, qsizetype pos, bool& dot, bool& upper, int& consumed);
QString FormatNumberText(const QString& number, bool stripZeros, bool toFullWidth);

// URLs.

// 1 for "http://", 2 for "ftp://", else 0.
int UrlSchemeKind(const QString& text);
bool SplitUrlHostAndPath(const QString& url, QString& host, QString& path);
// The file under the base folder that a fetched page is kept in; empty when the URL does not
// make one. Segments "." and ".." of the web path are resolved inside the host's folder, so the
// file never lies outside the base folder.
QString MapUrlToLocalPath(const QString& url, const QString& baseFolder, bool asFileUrl);
QString UrlBaseFolder(const QString& url);
QString UrlFolderPart(const QString& url, bool keepSlash);
QString StripUrlFragment(const QString& url);
QString UrlExtension(const QString& url);
// The URL up to the first '/' after "//" (that '/' included with withSlash); empty when the URL
// has no "//" or no '/' after it.
QString GetUrlSchemeAndHost(const QString& url, bool withSlash);
QString ResolveRelativeUrl(const QString& base, const QString& href);

// HTML.

QString StripHtmlTags(const QString& text);
bool LooksLikeHtml(const QString& text);
QString GetFromBodyTag(const QString& html);
// True when an HTML tag (not a comment or declaration) names a ".gif" file; the file's content,
// when a file is given and reads non-empty, else the text.
bool HtmlReferencesGif(const QString& text, const QString& file);
