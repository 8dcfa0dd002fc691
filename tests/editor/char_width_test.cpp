// The column widths the editing window lays text out with, checked against the Unicode
// character database's East Asian Width classes (Debian's unicode-data) on Japanese text of the
// kinds a mail holds.

#include "foundation/char_classes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString EastAsianWidthFile = u"/usr/share/unicode/EastAsianWidth.txt"_s;

enum class WidthClass { N, A, H, Na, W, F };

// The class of every code point. Code points the file does not list are N, except the
// unassigned ones of the CJK ideograph blocks and planes 2 and 3, which the file's header
// declares W.
class EastAsianWidths {
public:
    bool Load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        classes_.assign(0x110000, WidthClass::N);
        for (auto [first, last] :
             {std::pair{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}})
            Fill(first, last, WidthClass::W);
        const std::map<QString, WidthClass> names
            = {{u"N"_s, WidthClass::N},   {u"A"_s, WidthClass::A}, {u"H"_s, WidthClass::H},
               {u"Na"_s, WidthClass::Na}, {u"W"_s, WidthClass::W}, {u"F"_s, WidthClass::F}};
        while (!file.atEnd()) {
            const QString line = QString::fromLatin1(file.readLine()).section(u'#', 0, 0).trimmed();
            if (line.isEmpty())
                continue;
            const QStringList fields = line.split(u';');
            const QStringList range = fields.value(0).trimmed().split(u".."_s);
            const auto name = names.find(fields.value(1).trimmed());
            bool firstOk = false;
            const uint first = range.value(0).toUInt(&firstOk, 16);
            bool lastOk = firstOk;
            uint last = first;
            if (range.size() == 2)
                last = range[1].toUInt(&lastOk, 16);
            if (fields.size() != 2 || range.size() > 2 || name == names.end() || !firstOk || !lastOk || first > last
                || last > 0x10FFFF)
                return false;
            Fill(first, last, name->second);
        }
        return true;
    }

    WidthClass Class(char32_t codePoint) const { return classes_.at(codePoint); }

private:
    void Fill(uint first, uint last, WidthClass widthClass)
    {
        std::fill(classes_.begin() + first, classes_.begin() + last + 1, widthClass);
    }

    std::vector<WidthClass> classes_;
};

// Lines as they stand in Japanese mails: prose with its punctuation, figures and quotes, a URL
// and addresses, a line of half-width katakana, a character outside the BMP, and reply lines with
// their quote marks and a signature.
const QStringList JapaneseLines = {
    u"先週の打ち合わせ（第３回）で決まった内容を、以下にまとめます。"_s,
    u"見積書は「最終版」と書かれたファイルだけを送ってください。締め切りは１２月２０日（金）の１７時です。"_s,
    u"駅前の𠮷野家で昼ごはんを食べてから、会社に戻りました。"_s,
    u"新しいサーバーの設定手順は https://www.example.jp/docs/setup.html?lang=ja#step-2 にあります。"_s,
    u"ご不明な点は support@example.co.jp までお問い合わせください。"_s,
    u"ｶﾀｶﾅ ﾃﾞ ｶｶﾚﾀ ﾒｰﾙ ﾊ ｼﾞｭｼﾝ ｶﾞﾜ ﾃﾞ ﾓｼﾞﾊﾞｹ ｽﾙ ｺﾄｶﾞ ｱﾘﾏｽ｡"_s,
    u"“引用符”と‘一重引用符’、それに \"ASCII\" の 'quote' が混ざっています。"_s,
    u"価格は￥３，５００（税込）です！　在庫は残りわずか？"_s,
    u"※印の項目は必須です…〜以上〜"_s,
    u"了解です😀 明日また連絡します。"_s,
    u"2026年12月15日(火) 10:30、山田 太郎 <t.yamada@example.com> さんは書きました:"_s,
    u"> お疲れさまです。明日の会議資料を添付します。"_s,
    u"> > 了解しました。会議室は３階のＡ会議室でよろしいでしょうか？"_s,
    u">> 件名: Re: [project-x 0123] 仕様の確認について"_s,
    u"| 引用の記号に縦線を使う人もいます。"_s,
    u"-- "_s,
    u"株式会社サンプル　開発部　鈴木 花子"_s,
    u"TEL: 03-1234-5678 / FAX: 03-1234-5679"_s,
};

TEST(CharColumnWidth, JapaneseTextTakesTheColumnsOfItsUnicodeWidthClass)
{
    EastAsianWidths widths;
    ASSERT_TRUE(widths.Load(EastAsianWidthFile)) << "install Debian's unicode-data";

    std::map<WidthClass, int> compared;
    int pairs = 0;
    for (const QString& line : JapaneseLines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t unit = line[i].unicode();
            char32_t codePoint = unit;
            // The layout counts a surrogate pair as one character of two columns, the width that
            // its first unit gives.
            if (QChar::isHighSurrogate(unit) && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(unit, line[++i].unicode());
                ++pairs;
            }
            const int ours = GetCharColumnWidth(unit);
            const WidthClass widthClass = widths.Class(codePoint);
            int expected = 0;
            switch (widthClass) {
            case WidthClass::W:
            case WidthClass::F:
                expected = 2;
                break;
            case WidthClass::H:
            case WidthClass::Na:
                expected = 1;
                break;
            case WidthClass::A:
            case WidthClass::N:
                // Ambiguous and neutral characters take the width of the Japanese fonts, two
                // columns, above U+00FF; the lines hold no such character below.
                ASSERT_GT(codePoint, 0xFFu) << "U+" << std::hex << uint(codePoint) << " in " << line.toStdString();
                continue;
            }
            ++compared[widthClass];
            EXPECT_EQ(ours, expected) << "U+" << std::hex << uint(codePoint) << " in " << line.toStdString();
        }
    }
    // Every class the comparison knows was met, so a table read wrongly cannot pass unseen.
    for (WidthClass widthClass : {WidthClass::W, WidthClass::F, WidthClass::H, WidthClass::Na})
        EXPECT_GT(compared[widthClass], 0) << int(widthClass);
    EXPECT_EQ(pairs, 2);
}

}  // namespace
