#pragma once
// Five lines of a mail-like text (mixed Japanese and ASCII) that the text benchmarks repeat.

#include <QStringList>

inline QStringList MailLikeLines()
{
    using namespace Qt::Literals::StringLiterals;
    return {
        u"Received: from mail.example.jp (mail.example.jp [192.0.2.1]) by mx.example.com\r\n"_s,
        u"件名: 来週の会議の件について確認をお願いします\r\n"_s,
        u"This is the message body; the meeting is on Tuesday at the usual place.\r\n"_s,
        u"お疲れさまです。資料は添付のとおりです。ご確認のほどよろしくお願いいたします。\r\n"_s,
        u"> quoted reply text with some Words In Capitals and numbers 12345\r\n"_s,
    };
}
