/*
 * Widens half-width katakana and applies the byte codecs to whole strings. The conversions share a
 * pattern: size a buffer for the worst case, let the codec fill it, then keep only the returned
 * length. The QString forms of the JIS conversions expect one byte per character, so they narrow
 * the text first and widen the result. The in-place functions test their input and leave it alone
 * when the test fails.
 */
#include "foundation/japanese_mail_text.h"

#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"

namespace {

bool LooksLikeEucText(const QString& text)
{
    return LooksLikeEucJpWideHead(QStringView(text).utf16(), text.size());
}

}  // namespace

QString HalfWidthKanaToFullWidth(const QString& text)
{
    if (!HasHalfWidthKatakana(text))
        return text;
    QString wide;
    wide.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsHalfWidthKana(text[i].unicode())) {
            wide.append(text[i++]);
            continue;
        }
        // For example, U+FF76 followed by U+FF9E must reach the conversion together to become the
        // single letter U+30AC.
        qsizetype end = i;
        while (end < text.size() && IsHalfWidthKana(text[end].unicode()))
            ++end;
        wide.append(ConvertToFullWidth(text.mid(i, end - i)));
        i = end;
    }
    return wide;
}

QString ConvertSjisToJis(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QByteArray bytes = NarrowToBytes(text);
    QByteArray encoded(Iso2022JpEncodedCapacity(bytes.size()), Qt::Uninitialized);
    const qsizetype length = ShiftJisToIso2022Jp(bytes.constData(), encoded.data(), bytes.size(), 0);
    return BytesToString(encoded.constData(), length);
}

QByteArray EncodeIso2022JpStringA(const QByteArray& bytes)
{
    QByteArray encoded(Iso2022JpEncodedCapacity(bytes.size()), Qt::Uninitialized);
    encoded.truncate(ShiftJisToIso2022JpExt(bytes.constData(), encoded.data(), bytes.size(), 0));
    return encoded;
}

void ConvertJisToSjisInPlace(QString& text)
{
    if (!LooksLikeIso2022JpText(text))
        return;
    // Narrowing keeps only the low byte of each character, so it must come after the escape test.
    const QByteArray bytes = NarrowToBytes(text);
    QByteArray decoded(2 * bytes.size() + 100, Qt::Uninitialized);
    const qsizetype length = Iso2022JpToShiftJis(bytes.constData(), decoded.data(), bytes.size(), false);
    text = BytesToString(decoded.constData(), length);
}

void ConvertJisToSjisExtInPlace(QByteArray& bytes)
{
    if (LooksLikeIso2022Jp(bytes))
        bytes = DecodeJisBytesExt(bytes.constData(), bytes.size());
}

QByteArray DecodeJisBytesExt(const char* bytes, qsizetype n)
{
    // The result here is empty but not null.
    if (n <= 0)
        return QByteArray("");
    QByteArray decoded(2 * n + 100, Qt::Uninitialized);
    decoded.truncate(Iso2022JpToShiftJisExt(bytes, decoded.data(), n, false));
    return decoded;
}

QByteArray DecodeEucBytesExt(const char* bytes, qsizetype n)
{
    // The clamp matters: QByteArray takes a negative size to mean a NUL-terminated string and
    // would measure it.
    if (n < 2)
        return QByteArray(bytes, std::max<qsizetype>(n, 0));
    QByteArray decoded(2 * n + 100, Qt::Uninitialized);
    decoded.truncate(EucJpToShiftJisExt(bytes, decoded.data(), n, false));
    return decoded;
}

bool ConvertEucPair(QString& a, QString& b)
{
    // b alone decides; a is tested separately and may stay unconverted although the result is
    // true.
    if (b.size() < 3 || !LooksLikeEucText(b))
        return false;
    b = DecodeEucString(b);
    if (LooksLikeEucText(a))
        a = DecodeEucString(a);
    return true;
}

bool ConvertEucPairIfEnabled(QString& a, QString& b)
{
    return ViewByEuc && ConvertEucPair(a, b);
}
