#pragma once
// A document at the editor's row limit: 99,990 lines of mixed Japanese and English, each within
// an 80-column wrap, so that every line is one display row. Built once per benchmark program.

#include <QString>
#include <QStringList>

inline constexpr int kRowLimitLines = 99'990;

inline const QString& RowLimitText()
{
    using namespace Qt::Literals::StringLiterals;
    static const QString text = [] {
        const QStringList lines{
            u"件名: 来週の会議の件について確認をお願いします"_s,
            u"This is the message body; the meeting is on Tuesday."_s,
            u"お疲れさまです。資料は添付のとおりです。"_s,
            u"> quoted reply text with some Words and numbers 12345"_s,
            u"> > 以前のメールより: https://www.example.jp/会議/資料"_s,
        };
        QString all;
        all.reserve(kRowLimitLines * 40);
        for (int i = 0; i < kRowLimitLines; ++i) {
            all += lines[i % lines.size()];
            all += u"\r\n"_s;
        }
        return all;
    }();
    return text;
}
