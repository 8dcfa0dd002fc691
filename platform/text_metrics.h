#pragma once
// The text-metric record of a screen font and the glyph-width queries, over Qt's font metrics:
// the fields the editor's measurements read, and a glyph's advance as the sum of its A, B and C
// widths (a TrueType font) or as its plain width. Only code that draws includes this header.

#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>
#include <cstdint>

// Set for a font of variable pitch (the bit's historic name says the opposite).
inline constexpr std::uint8_t TMPF_FIXED_PITCH = 0x01;
inline constexpr std::uint8_t TMPF_TRUETYPE = 0x04;

struct TEXTMETRICW {
    int tmHeight = 0;
    int tmAveCharWidth = 0;
    std::uint8_t tmPitchAndFamily = 0;
};

// A scalable font counts as TrueType: its glyphs have A, B and C widths. A font is of fixed pitch
// when its narrow and wide Latin letters take the same advance: the Japanese monospaced faces
// are "dual" spaced (full-width glyphs twice as wide), which the font's own flag calls variable.
inline TEXTMETRICW GetTextMetricsW(const QFont& font)
{
    const QFontMetricsF metrics(font);
    TEXTMETRICW record;
    record.tmHeight = int(std::ceil(metrics.height()));
    record.tmAveCharWidth = int(std::lround(metrics.averageCharWidth()));
    const qreal narrow = metrics.horizontalAdvance(QLatin1Char('i'));
    const qreal wide = metrics.horizontalAdvance(QLatin1Char('W'));
    if (!QFontInfo(font).fixedPitch() && std::abs(wide - narrow) > 0.01)
        record.tmPitchAndFamily |= TMPF_FIXED_PITCH;
    record.tmPitchAndFamily |= TMPF_TRUETYPE;
    return record;
}

struct ABCFLOAT {
    qreal abcfA = 0;
    qreal abcfB = 0;
    qreal abcfC = 0;
};

// The glyph's left bearing, its ink and its right bearing: together its advance.
inline ABCFLOAT GetCharABCWidthsW(const QFontMetricsF& metrics, const QString& glyph)
{
    const qreal advance = metrics.horizontalAdvance(glyph);
    ABCFLOAT abc;
    if (glyph.size() == 1) {
        abc.abcfA = metrics.leftBearing(glyph.at(0));
        abc.abcfC = metrics.rightBearing(glyph.at(0));
    }
    abc.abcfB = advance - abc.abcfA - abc.abcfC;
    return abc;
}

inline qreal GetCharWidthW(const QFontMetricsF& metrics, const QString& glyph)
{
    return metrics.horizontalAdvance(glyph);
}
