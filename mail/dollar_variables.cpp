#include "mail/dollar_variables.h"

#include "foundation/address_text.h"
#include "foundation/date_time.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/mail_dates.h"
#include "mail/outgoing_header_lines.h"
#include "platform/clock.h"

#include <atomic>

using namespace Qt::StringLiterals;

const std::array<QStringView, 32> DollarVariableHelpTexts = {
    u"$a 曜日の省略名",
    u"$A 曜日の正式名",
    u"$b 月の省略名",
    u"$B 月の正式名",
    u"$d 1か月の中の日（01～31）",
    u"$D 日付と時間",
    u"$e 曜日の日本語名",
    u"$G 日本の元号年(01～)",
    u"$H 24時間フォーマットの時間（00～23）",
    u"$I 12時間フォーマットの時間（01～12）",
    u"$i 12時間フォーマットの時間（00～11）",
    u"$j 1年の中の日（001～366）",
    u"$m 月（01～12）",
    u"$M 分（00～59）",
    u"$p AM/PM",
    u"$P 午前/午後",
    u"$S 秒（00～59）",
    u"$U 週の通し番号。1月第1週を0,日曜日を週の最初(00～51)",
    u"$w 曜日（0～6；日曜日を0とする）",
    u"$W 週の通し番号。1月第1週を0,月曜日を週の最初(00～51)",
    u"$x 日付",
    u"$X 時間",
    u"$y 西暦の下2桁（00～99）",
    u"$Y 4桁の西暦",
    u"$z タイムゾーンの名前またはその省略名",
    u"$f ファイルフルパス名",
    u"$g ファイルフルパス名(区切り文字は「/」、c:/xxx/...)",
    u"$n ファイル名",
    u"$t ファイルタイトル名(ファイル名から 拡張子を除いたもの)",
    u"$l 現在の行番号",
    u"$c 現在のカラム番号",
    u"$$ ドル記号",
};

const std::array<QStringView, 27> DollarVariableHelpTextsEnglish = {
    u"$a Abbreviated weekday name",
    u"$A Full weekday name",
    u"$b Abbreviated month name",
    u"$B Full month name",
    u"$d Day of month as decimal number (01 - 31)",
    u"$D Date and time",
    u"$e Abbreviated weekday name( = $a)",
    u"$H Hour in 24-hour format (00 - 23)",
    u"$I Hour in 12-hour format (01 - 12)",
    u"$j Day of year as decimal number (001 - 366)",
    u"$m Month as decimal number (01 - 12)",
    u"$M Minute as decimal number (00 - 59)",
    u"$p Current locale's A.M./P.M. indicator",
    u"$S Second as decimal number (00 - 59)",
    u"$U Week of year as decimal number, with Sunday as first (00 - 51)",
    u"$w Weekday as decimal number (0 - 6; Sunday is 0)",
    u"$W Week of year as decimal number, with Monday as first (00 - 51)",
    u"$x Date representation for current locale",
    u"$X Time representation for current locale",
    u"$y Year without century, as decimal number (00 - 99)",
    u"$Y Year with century, as decimal number",
    u"$z Time-zone name or abbreviation; no characters if unknown",
    u"$f Fully qualified filename",
    u"$n Filename",
    u"$l Current line number",
    u"$c Current column number",
    u"$$ Dollar sign",
};

namespace {

std::atomic<EnglishModeTest> englishModeTest{nullptr};

// The letters that are the run-time library's time format of "%" and the same letter.
bool IsLibraryTimeLetter(QChar c)
{
    return QStringView(u"ABDHIMSUWXYabdjmpwxyz").contains(c);
}

// "$D" is the library's full date and time; "$z" names the zone, which on this system is "%Z"
// ("%z" here is the numeric offset).
QString LibraryTimeFormat(QChar letter)
{
    if (letter == u'D')
        return u"%c"_s;
    if (letter == u'z')
        return u"%Z"_s;
    return u"%"_s + letter;
}

// "$p": the library's AM or PM mark, replaced by the user's word for it when one is set.
QString ReplaceAmPmMark(const QString& mark)
{
    if (!MacAmStr2.isEmpty() && mark == MacAmOrgStr)
        return MacAmStr2;
    if (!MacPmStr2.isEmpty() && mark == MacPmOrgStr)
        return MacPmStr2;
    return mark;
}

// The macro name of "$r[name]" at the "[" at open, or false when no "]" closes it within reach;
// *close is the position of the "]".
bool FindMacroName(QStringView text, qsizetype open, QString* name, qsizetype* close)
{
    if (open >= text.size() || text[open] != u'[')
        return false;
    const qsizetype reach = std::min(text.size(), open + 1 + kDollarMacroNameLimit + 1);
    for (qsizetype i = open + 1; i < reach; ++i) {
        if (text[i] == u']') {
            *name = text.sliced(open + 1, i - open - 1).trimmed().toString();
            *close = i;
            return true;
        }
    }
    return false;
}

void PostMacroToRun(const QString& name)
{
    platform::PostFrameMessage(kRunMacroMessage, 0, std::make_unique<QString>(name));
}

// The walk over one template.
class DollarExpansion {
public:
    DollarExpansion(QStringView text, const QString& filePath, int line, int column, DollarValueForm form)
        : text_(text),
          filePath_(filePath),
          line_(line),
          column_(column),
          form_(form),
          time_(platform::CurrentLocalDateTime().toSecsSinceEpoch())
    {}

    QString Run()
    {
        const EnglishModeTest english = englishModeTest.load();
        const bool englishMode = english != nullptr && english();
        qsizetype i = 0;
        while (i < text_.size()) {
            if (text_[i] != u'$') {
                if (!AppendLiteral(text_[i]))
                    break;
                ++i;
                continue;
            }
            if (i + 1 == text_.size())
                break;
            QChar c = text_[i + 1];
            i += 2;
            if (englishMode && c == u'e')
                c = u'a';
            if (!ExpandLetter(c, &i))
                break;
        }
        return result_;
    }

private:
    // False when the piece does not fit; the walk then ends.
    bool Fits(qsizetype length) const { return result_.size() + length <= kDollarExpansionLimit; }

    bool AppendLiteral(QStringView piece)
    {
        if (!Fits(piece.size()))
            return false;
        result_ += piece;
        return true;
    }

    bool AppendLiteral(QChar c) { return AppendLiteral(QStringView(&c, 1)); }

    bool AppendValue(const QString& value)
    {
        if (value.isEmpty())
            return true;
        return AppendLiteral(form_ == DollarValueForm::ShellWord ? QuoteShellWord(value) : value);
    }

    // The number text with the "$." and "$L" modifiers that may follow at *at applied.
    QString WithModifiers(const QString& number, qsizetype* at) const
    {
        bool dot = false;
        bool fullWidth = false;
        int consumed = 0;
        if (!ParseMarkerModifiers(u'$', text_, *at, dot, fullWidth, consumed))
            return number;
        *at += consumed;
        return FormatNumberText(number, dot, fullWidth);
    }

    QString Format(QStringView format) const { return FormatDateTimeAmPm(format, time_, false); }

    // "$J[-]yyyymmdd[-]": the days from that date to today, or from today to it with the "-".
    QString DayCount(qsizetype* at) const
    {
        if (text_.size() - *at < 9)
            return {};
        const bool future = text_[*at] == u'-';
        if (future)
            ++*at;
        const QStringView date = text_.sliced(*at, std::min<qsizetype>(8, text_.size() - *at));
        *at += date.size();
        if (*at < text_.size() && text_[*at] == u'-')
            ++*at;
        return QString::number(DaysFromDateText(date, future));
    }

    bool ExpandLetter(QChar c, qsizetype* at)
    {
        if (c < u'$' || c > u'z')
            return AppendLiteral(c);
        if (IsLibraryTimeLetter(c)) {
            QString value = Format(LibraryTimeFormat(c));
            if (c == u'p')
                value = ReplaceAmPmMark(value);
            return AppendValue(WithModifiers(value, at));
        }
        switch (c.unicode()) {
        case u'G':
            return AppendValue(WithModifiers(Format(u"%G"), at));
        case u'J': {
            const QString days = DayCount(at);
            return days.isEmpty() || AppendValue(WithModifiers(days, at));
        }
        case u'P':
            return AppendValue(Format(u"%P"));
        case u'i':
            return AppendValue(WithModifiers(Format(u"%i"), at));
        case u'c':
            return AppendValue(QString::number(column_));
        case u'l':
            return AppendValue(QString::number(line_));
        case u'e':
            return AppendValue(GetJapaneseWeekdayName(time_));
        case u'f':
            return filePath_.isEmpty() || AppendValue(filePath_);
        case u'n':
            return filePath_.isEmpty() || AppendValue(GetPathFileName(filePath_));
        case u'g':
            return filePath_.isEmpty() || AppendValue(QString(filePath_).replace(u'\\', u'/'));
        case u't':
            return filePath_.isEmpty() || AppendValue(GetPathFileTitle(filePath_));
        case u'v':
            return AppendValue(GetProgramVersionNumber());
        case u'r': {
            QString name;
            qsizetype close = 0;
            if (!FindMacroName(text_, *at, &name, &close))
                return AppendLiteral(c);
            PostMacroToRun(name);
            *at = close + 1;
            return true;
        }
        default:
            return AppendLiteral(c);
        }
    }

    QStringView text_;
    const QString& filePath_;
    int line_;
    int column_;
    DollarValueForm form_;
    qint64 time_;
    QString result_;
};

}  // namespace

EnglishModeTest SetDollarEnglishModeTest(EnglishModeTest test)
{
    return englishModeTest.exchange(test);
}

QString ExpandDollarVariables(QStringView templateText, const QString& filePath, int lineNumber, int columnNumber,
                              DollarValueForm form)
{
    return DollarExpansion(templateText, filePath, lineNumber, columnNumber, form).Run();
}

QString GetJapaneseWeekdayName(qint64 time)
{
    return FormatDateTimeAmPm(u"%e", time, false);
}

QString QuoteShellWord(const QString& value)
{
    return u"'"_s + QString(value).replace(u"'"_s, u"'\\''"_s) + u"'"_s;
}
