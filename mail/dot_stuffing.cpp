#include "mail/dot_stuffing.h"

#include <QByteArrayView>

namespace {

// One implementation for both string kinds; Traits gives the character type and the literals.
struct Utf16 {
    using String = QString;
    using Char = QChar;
    static constexpr QStringView crLfDot = u"\r\n.";
    static constexpr QStringView dotCrLf = u".\r\n";
    static constexpr QStringView end = kEndOfDataText;
};

struct Bytes {
    using String = QByteArray;
    using Char = char;
    static constexpr QByteArrayView crLfDot = "\r\n.";
    static constexpr QByteArrayView dotCrLf = ".\r\n";
    static constexpr QByteArrayView end = "\r\n.\r\n";
};

constexpr qsizetype kEndLength = 5;

template <typename T>
bool hasDotAtSomeLineStart(const typename T::String& text)
{
    return !text.isEmpty() && (text.startsWith(typename T::Char(u'.')) || text.contains(T::crLfDot));
}

template <typename T>
bool isDotAtLineStart(const typename T::String& text, qsizetype i)
{
    using Char = typename T::Char;
    return text.at(i) == Char(u'.')
           && (i == 0 || (i >= 2 && text.at(i - 1) == Char(u'\n') && text.at(i - 2) == Char(u'\r')));
}

template <typename T>
typename T::String applyStuffing(const typename T::String& text, bool addEnd)
{
    typename T::String result;
    if (!hasDotAtSomeLineStart<T>(text)) {
        result = text;
    } else {
        result.reserve(text.size() + text.size() / 32 + kEndLength);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isDotAtLineStart<T>(text, i))
                result.append(typename T::Char(u'.'));
            result.append(text.at(i));
        }
    }
    if (addEnd)
        result.append(T::end);
    return result;
}

template <typename T>
typename T::String stripEnd(const typename T::String& text)
{
    if (text.isEmpty())
        return text;
    if (text.startsWith(T::dotCrLf))
        return {};
    // Only the first end-of-data text counts: one that stands earlier as well is not the end.
    if (text.size() >= kEndLength && text.indexOf(T::end) == text.size() - kEndLength)
        return text.left(text.size() - kEndLength);
    return text;
}

template <typename T>
bool hasLineEndAt(const typename T::String& text, qsizetype i)
{
    using Char = typename T::Char;
    return i + 1 < text.size() && text.at(i) == Char(u'\r') && text.at(i + 1) == Char(u'\n');
}

// The next CR LF and dot at or after from, found by its dot: a dot starts few lines of a body,
// while a CR starts every line end.
template <typename T>
qsizetype indexOfDotLine(const typename T::String& text, qsizetype from)
{
    using Char = typename T::Char;
    for (qsizetype dot = text.indexOf(Char(u'.'), from + 2); dot >= 0; dot = text.indexOf(Char(u'.'), dot + 1)) {
        if (text.at(dot - 1) == Char(u'\n') && text.at(dot - 2) == Char(u'\r'))
            return dot - 2;
    }
    return -1;
}

template <typename T>
typename T::String undoStuffing(const typename T::String& input, bool strip)
{
    // One walk over the line starts that hold a dot finds both the end-of-data text and whether
    // any dot is stuffed: a body is read once, not once for each question.
    qsizetype firstDotLine = indexOfDotLine<T>(input, 0);
    typename T::String text = input;
    if (strip && !input.isEmpty()) {
        if (input.startsWith(T::dotCrLf))
            return {};
        // Only the first end-of-data text counts: one that stands earlier as well is not the end.
        const qsizetype endAt = input.size() - kEndLength;
        if (endAt >= 0 && input.endsWith(T::end)) {
            qsizetype at = firstDotLine;
            while (at >= 0 && at < endAt && !hasLineEndAt<T>(input, at + 3))
                at = indexOfDotLine<T>(input, at + 1);
            if (at == endAt) {
                text = input.left(endAt);
                if (firstDotLine == endAt)
                    firstDotLine = -1;
            }
        }
    }
    if (text.isEmpty() || (firstDotLine < 0 && !text.startsWith(typename T::Char(u'.'))))
        return text;
    typename T::String result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isDotAtLineStart<T>(text, i))
            result.append(text.at(i));
    }
    return result;
}

}  // namespace

QString ApplyDotStuffing(const QString& text, bool addEnd)
{
    return applyStuffing<Utf16>(text, addEnd);
}

QByteArray ApplyDotStuffingA(const QByteArray& bytes, bool addEnd)
{
    return applyStuffing<Bytes>(bytes, addEnd);
}

QString UndoDotStuffing(const QString& text, bool stripEnd)
{
    return undoStuffing<Utf16>(text, stripEnd);
}

QByteArray UndoDotStuffingA(const QByteArray& bytes, bool stripEnd)
{
    return undoStuffing<Bytes>(bytes, stripEnd);
}

QString StripEndOfData(const QString& text)
{
    return stripEnd<Utf16>(text);
}

QByteArray StripEndOfDataA(const QByteArray& bytes)
{
    return stripEnd<Bytes>(bytes);
}

QString EnsureEndOfData(const QString& text)
{
    if (text.endsWith(kEndOfDataText))
        return text;
    QString result = text;
    result.append(kEndOfDataText);
    return result;
}
