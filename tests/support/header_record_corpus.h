/*
 * Builds each message as one byte string, header by header, from small word tables and a single
 * random engine. Messages makes one Generator and asks it for message 0, 1, 2 and so on; all the
 * helpers draw from that same engine, so a message depends on every draw made before it. A shorter
 * count therefore gives the first part of the longer corpus, while one draw added, dropped or
 * moved changes everything that follows, golden file included.
 */
#pragma once
// A corpus of received messages in the forms Japanese and English mail really takes: encoded
// words in ISO-2022-JP, Shift_JIS and UTF-8 (B and Q), words cut in the middle of a character,
// folded Received and DKIM lines, long References, quoted display names with commas, comments,
// Date values in every form senders write and zones named or numeric. Each message is in the
// POP3 transfer form the receive store gets (CR LF lines, ending in "." on a line of its own).
// The same seed always gives the same messages: the header-record test keeps their records in a
// golden file and the header-record benchmark times them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <iconv.h>

#include <random>

namespace header_record_corpus {

// The message count of the golden file and the benchmark.
inline constexpr int kMessageCount = 300;

// The bytes of a UTF-8 text in another charset, by iconv; empty when iconv cannot convert it.
inline QByteArray Encode(const char* charset, const QString& text)
{
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    // Four times the UTF-8 size plus 16 leaves room for escape sequences: a text of 30 bytes gets
    // 136. Should the room run out, iconv fails and the caller gets an empty result, not a cut
    // one.
    QByteArray out(in.size() * 4 + 16, '\0');
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // A successful call returns the number of characters converted irreversibly, which may be
    // above zero, so only -1 counts as failure.
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // ISO-2022-JP ends in ASCII: flush the closing escape.
    if (done != size_t(-1))
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1))
        return {};
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// The Q form of an encoded word: a blank becomes "_", ASCII letters, digits and ". - !" stay, and
// any other byte becomes "=" with two upper-case hex digits, so 0xE3 gives "=E3" and 0x0A gives
// "=0A". "=", "?" and "_" are escaped too, or they would be read as part of the encoding.
inline QByteArray EncodeQ(const QByteArray& bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == ' ')
            out += '_';
        else if (u < 0x80 && (std::isalnum(u) || u == '.' || u == '-' || u == '!'))
            out += c;
        else
            out += '=' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // The number n goes only into the Message-ID and the References ids; all other variety comes
    // from the engine's state, so message 5 of a fresh Generator differs from message 5 of the
    // corpus.
    QByteArray Message(int n)
    {
        // Every random draw is a statement of its own: the order in which the operands of one
        // expression are evaluated differs between compilers, and the corpus must not.
        QByteArray h;
        const int relays = 2 + Pick(6);
        for (int i = 0; i < relays; ++i)
            h += Received(i);
        if (Pick(3) != 0)
            h += Dkim();
        h += "Authentication-Results: mx.example.jp; spf=pass smtp.mailfrom=" + Domain();
        h += ";\r\n\tdkim=pass header.d=" + Domain() + "\r\n";
        h += "From: " + Mailbox() + "\r\n";
        // One message in four may have up to 12 recipients, the others up to 3. The limit is drawn
        // first, in its own statement, and the count from it.
        const int toCount = Pick(4) == 0 ? 12 : 3;
        h += "To: " + AddressList(1 + Pick(toCount)) + "\r\n";
        if (Pick(3) == 0)
            h += "Cc: " + AddressList(1 + Pick(4)) + "\r\n";
        if (Pick(6) == 0)
            h += "Reply-To: " + Mailbox() + "\r\n";
        h += "Subject: " + Subject() + "\r\n";
        if (Pick(25) != 0)
            h += "Date: " + Date() + "\r\n";
        h += Pick(2) ? "Message-ID: " : "Message-Id: ";
        h += Id(n) + "\r\n";
        const int thread = Pick(4);
        if (thread > 0) {
            // Thread 0 writes no References at all, 1 and 2 give 1 to 4 ids, and 3 gives 10 to 39,
            // long enough for many folded lines.
            const int ids = thread == 3 ? 10 + Pick(30) : 1 + Pick(4);
            QByteArray refs;
            QByteArray last;
            for (int i = 0; i < ids; ++i) {
                last = Id(n * 100 + i);
                if (i > 0)
                    refs += Pick(3) == 0 ? " " : "\r\n ";
                refs += last;
            }
            // After the loop, last holds the final id of References, the direct parent, which is
            // what In-Reply-To names. One in five puts free text with a bare address before it, so
            // a reader has to look for the angle brackets.
            if (Pick(4) != 0) {
                h += "In-Reply-To: ";
                if (Pick(5) == 0)
                    h += "message from " + Address() + " of yesterday ";
                h += last + "\r\n";
            }
            h += "References: " + refs + "\r\n";
        }
        if (Pick(2)) {
            h += "List-Id: " + Phrase();
            h += " <list" + QByteArray::number(Pick(50)) + ".example.org>\r\n";
            h += "List-Unsubscribe: <mailto:leave@example.org>,\r\n <https://example.org/leave>\r\n";
        }
        h += "X-Mailer: " + QByteArray(kMailers[Pick(std::size(kMailers))]) + "\r\n";
        h += "MIME-Version: 1.0\r\n";
        // This index picks the charset name here, the transfer encoding below and the bytes in
        // Body, so the order of kBodyCharsets must match the cases there. ISO-2022-JP (0) and
        // us-ascii (3) are the 7-bit ones.
        const int body = Pick(4);
        static constexpr const char* kBodyCharsets[] = {"ISO-2022-JP", "UTF-8", "Shift_JIS", "us-ascii"};
        const bool quoted = Pick(2);
        h += "Content-Type: text/plain; charset=" + QByteArray(quoted ? "\"" : "") + kBodyCharsets[body]
             + (quoted ? "\"" : "");
        if (Pick(3) == 0)
            h += "; format=flowed";
        h += "\r\n";
        h += "Content-Transfer-Encoding: " + QByteArray(body == 0 || body == 3 ? "7bit" : "8bit") + "\r\n";
        // The closing dot needs no dot-stuffing before it because no line from Body starts with a
        // dot; a new body text has to keep to that.
        return h + "\r\n" + Body(body) + ".\r\n";
    }

private:
    static constexpr const char* kMailers[]
        = {"Some Mailer 1.0", "Another Client/5.2 (Linux)", "Microsoft Outlook 16.0", "=?UTF-8?B?44Oh44O844Op44O8?= 3"};
    static constexpr const char* kZones[]
        = {"+0900", "+0900 (JST)", "-0500", "-0800 (PST)", "+0000",       "GMT",   "JST", "EST",
           "PDT",   "-0430",       "+0530", "UT",          "+0100 (CET)", "-0000", "Z",   "+1300"};
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Some entries hold characters outside JIS X 0208, such as 髙 and ①, which iconv can refuse for
    // the Japanese charsets; EncodedWords then returns nothing.
    static constexpr const char* kJapanese[] = {"山田 太郎",
                                                "鈴木花子",
                                                "会議の件について",
                                                "請求書の送付",
                                                "本日の予定",
                                                "お知らせ：システム停止",
                                                "【重要】パスワード変更のお願い",
                                                "佐藤商事 営業部",
                                                "ご注文ありがとうございます",
                                                "髙橋一郎",
                                                "週報（第３週）",
                                                "～ご案内～ 新製品発表会",
                                                "Re: 打ち合わせ日程",
                                                "株式会社サンプル",
                                                "ＦＷ：資料送付",
                                                "①②③の確認"};
    // Mailbox takes entries 4 and 5 by position for its quoted names, since one has a comma and
    // the other double quotes. Keep them there.
    static constexpr const char* kEnglish[] = {
        "Quarterly report",           "Meeting notes, draft 2", "Build failed",           "John Doe",   "Smith, Anna",
        "Project \"Falcon\" kickoff", "Invoice #4711",          "Your order has shipped", "Weekly sync"};
    static constexpr const char* kFirst[]
        = {"taro", "hanako", "john.doe", "a.smith", "info", "noreply", "sales-jp", "k_suzuki", "list-owner"};
    static constexpr const char* kDomains[]
        = {"example.jp", "example.co.jp", "example.net", "example.com", "mail.example.org", "ml.example.ne.jp"};

    // Gives 0 to n - 1; n must not be 0. A plain remainder is used because the standard fixes the
    // output of minstd_rand but not that of its distributions, which differ between libraries.
    int Pick(size_t n) { return int(random_() % n); }

    QByteArray Domain() { return kDomains[Pick(std::size(kDomains))]; }
    QByteArray Address()
    {
        const QByteArray local = kFirst[Pick(std::size(kFirst))];
        return local + '@' + Domain();
    }
    QByteArray Phrase() { return kEnglish[Pick(std::size(kEnglish))]; }

    QByteArray TwoDigits(int v) { return QByteArray::number(v).rightJustified(2, '0'); }

    QByteArray Date()
    {
        // The day is drawn without regard to the month, and the weekday without regard to either,
        // so 31 Feb on any weekday can occur and a parser must cope with it.
        const int day = 1 + Pick(31);
        const int month = Pick(12);
        const int year = 1998 + Pick(30);
        QByteArray clock = TwoDigits(Pick(24));
        clock += ':' + TwoDigits(Pick(60));
        if (Pick(8) != 0)
            clock += ':' + TwoDigits(Pick(60));
        const QByteArray zone = kZones[Pick(std::size(kZones))];
        const QByteArray weekday = kDays[Pick(7)];
        const QByteArray dayText = QByteArray::number(day);
        const QByteArray yearText = QByteArray::number(year);
        // The parts are drawn before the form is chosen. Values 5 to 7 fall to the default, so the
        // ordinary form comes up three times in eight. Received lines use this too and may also
        // end in a folded or unreadable date.
        switch (Pick(8)) {
        case 0:  // no weekday
            return dayText + ' ' + kMonths[month] + ' ' + yearText + ' ' + clock + ' ' + zone;
        case 1:  // two-digit year, day with a leading blank
            return weekday + ",  " + dayText + ' ' + kMonths[month] + ' ' + TwoDigits(year % 100) + ' ' + clock + ' '
                   + zone;
        case 2:  // no comma, upper-case month
            return weekday + ' ' + TwoDigits(day) + ' ' + QByteArray(kMonths[month]).toUpper() + ' ' + yearText + ' '
                   + clock + ' ' + zone;
        case 3:  // what no parser reads
            return Pick(2) ? "2026/12/14 10:05" : "yesterday";
        case 4:  // folded
            return weekday + ", " + dayText + ' ' + kMonths[month] + ' ' + yearText + "\r\n " + clock + ' ' + zone;
        default:
            return weekday + ", " + dayText + ' ' + kMonths[month] + ' ' + yearText + ' ' + clock + ' ' + zone;
        }
    }

    QByteArray Received(int i)
    {
        const QByteArray number = QByteArray::number(i);
        QByteArray r = "Received: from relay" + number + '.' + Domain();
        r += " (relay" + number + '.' + Domain();
        r += " [192.0.2." + QByteArray::number(Pick(250)) + "])\r\n\tby mx.example.jp (Postfix) with ESMTPS id 4F2A";
        r += QByteArray::number(uint(random_() % 100000), 16).toUpper() + "\r\n\tfor <";
        r += Address() + ">; ";
        r += Date() + "\r\n";
        return r;
    }

    QByteArray Dkim()
    {
        static constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        QByteArray d = "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" + Domain();
        d += "; s=s1;\r\n\th=from:to:subject:date:message-id:references;\r\n\tbh=47DEQpj8HBSa+/TImW+5"
             "JCeuQeRkm5NMpJWZG3hSuFU=;\r\n\tb=";
        for (int line = 0; line < 4; ++line) {
            d += "\r\n\t ";
            for (int k = 0; k < 64; ++k)
                d += kBase64[Pick(64)];
        }
        return d + "\r\n";
    }

    // A Japanese text as one or more encoded words; a long text is cut into several words,
    // sometimes in the middle of a character, as senders cut by bytes.
    QByteArray EncodedWords(const QString& text)
    {
        static constexpr const char* kLabels[] = {"ISO-2022-JP", "iso-2022-jp", "Shift_JIS", "UTF-8", "utf-8"};
        const int kind = Pick(std::size(kLabels));
        const QByteArray label = kLabels[kind];
        const QByteArray bytes = Encode(kind <= 1 ? "ISO-2022-JP" : kind == 2 ? "SHIFT_JIS" : "UTF-8", text);
        // Q is drawn only for UTF-8. ISO-2022-JP is never split, however long: its second piece
        // would lack the escape sequence that opens the Japanese characters.
        const bool q = kind >= 3 && Pick(3) == 0;
        const bool split = kind >= 2 && bytes.size() > 20 && Pick(2);
        // Half plus one makes two pieces: 45 bytes are cut into 23 and 22, and with three-byte
        // UTF-8 characters the cut falls inside the eighth.
        const qsizetype cut = split ? bytes.size() / 2 + 1 : bytes.size();
        QByteArray out;
        // With empty bytes cut is 0 as well, but the loop does not run, and the result is empty.
        for (qsizetype at = 0; at < bytes.size(); at += cut) {
            const QByteArray piece = bytes.mid(at, cut);
            if (at > 0)
                out += Pick(2) ? "\r\n " : " ";
            out += "=?" + label + (q ? "?Q?" + EncodeQ(piece) : "?B?" + piece.toBase64()) + "?=";
        }
        return out;
    }

    QByteArray Japanese() { return EncodedWords(QString::fromUtf8(kJapanese[Pick(std::size(kJapanese))])); }

    QByteArray Mailbox()
    {
        switch (Pick(7)) {
        case 0:
            return Address();
        case 1: {
            const QByteArray address = Address();
            return address + " (" + Phrase() + ")";
        }
        case 2: {
            // Quotes inside a quoted name need a backslash, or the name would end at the first of
            // them.
            const QByteArray name = QByteArray(kEnglish[4 + Pick(2)]).replace("\"", "\\\"");
            return '"' + name + "\" <" + Address() + '>';
        }
        case 3: {
            const QByteArray name = Japanese();
            return '"' + name + "\" <" + Address() + '>';
        }
        case 4:
            return '<' + Address() + '>';
        default: {
            const QByteArray name = Japanese();
            return name + " <" + Address() + '>';
        }
        }
    }

    QByteArray AddressList(int count)
    {
        QByteArray out;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out += Pick(2) ? ",\r\n\t" : ", ";
            out += Mailbox();
        }
        return out;
    }

    QByteArray Subject()
    {
        switch (Pick(6)) {
        case 0:
            return Phrase();
        case 1:
            return "Re: " + Japanese();
        case 2: {  // a long subject over several folded words
            QByteArray subject = Japanese();
            subject += "\r\n " + Japanese();
            if (Pick(2))
                subject += " " + Phrase();
            return subject;
        }
        case 3: {
            const QByteArray tag = "[ml:" + QByteArray::number(Pick(9999)).rightJustified(5, '0') + "] ";
            return tag + Japanese();
        }
        default:
            return Japanese();
        }
    }

    QByteArray Id(int n)
    {
        // Message 3 gets 20260003, and its references start at 20260300. The random hex tail is
        // drawn anew each time, so References need not name a message of the corpus.
        const QByteArray local
            = QByteArray::number(20260000 + n) + '.' + QByteArray::number(uint(random_() % 1000000), 16);
        return '<' + local + '@' + Domain() + '>';
    }

    QByteArray Body(int charset)
    {
        const QString line = QString::fromUtf8("お世話になっております。ご確認のほどよろしくお願いいたします。");
        QByteArray body;
        const int lines = 8 + Pick(30);
        for (int i = 0; i < lines; ++i) {
            // For us-ascii the test stops before the draw, so such a body uses fewer random
            // numbers. In the other charsets about a third of the lines are plain English.
            if (charset == 3 || Pick(3) == 0)
                body += "The body of the message, one line after another.\r\n";
            else
                body += Encode(charset == 0 ? "ISO-2022-JP" : charset == 1 ? "UTF-8" : "SHIFT_JIS", line) + "\r\n";
        }
        return body;
    }

    std::minstd_rand random_;
};

// The corpus: always the same messages.
inline QList<QByteArray> Messages(int count = kMessageCount)
{
    Generator generator(20261215u);
    QList<QByteArray> messages;
    messages.reserve(count);
    for (int n = 0; n < count; ++n)
        messages.append(generator.Message(n));
    return messages;
}

}  // namespace header_record_corpus
