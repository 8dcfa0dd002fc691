/*
 * Turns a string-table id or a ready text into a modal box and returns the button pressed. An id
 * is looked up in the string table, its placeholders are filled when arguments are given, and the
 * result reaches platform::ShowMessageBox under the common caption. The out-of-memory id leaves
 * this path before the table is read. The error-number report goes another way: it fills a
 * ModalRequest whose action calls the dialog function installed beforehand.
 */
#include "foundation/message_box.h"

#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <atomic>

using namespace Qt::StringLiterals;

const char16_t OutOfMemoryBoxText[]
    = u"メモリ不足です。他のアプリケーションを終了させて、\nメモリを増やしてから再度実行してください。";

namespace {

// Atomic, so it can be installed on one thread while another is building a report; null means
// nothing is installed.
std::atomic<MoreErrorDialogFunction> moreErrorDialog{nullptr};

constexpr qsizetype MaxErrorReportLength = 10240;

int showOutOfMemoryBox()
{
    // Needs nothing from the string table: it may be shown when nothing more can be loaded.
    return platform::ShowMessageBox(QString::fromUtf16(OutOfMemoryBoxText), ApplicationTitle(),
                                    MB_ICONHAND | MB_SYSTEMMODAL);
}

// "%1" and "%2" replaced in one pass over the pattern; with arg2 absent "%2" stays as it is.
QString insertArguments(const QString& pattern, const QString& arg1, const QString* arg2)
{
    QString result;
    result.reserve(pattern.size() + arg1.size() + (arg2 ? arg2->size() : 0));
    // For example, the pattern "%1: %2" with "a%2" and "b" gives "a%2: b". A percent sign at the
    // end or before another character is copied as it stands, and "%10" gives arg1 followed by
    // "0".
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            const QChar digit = pattern[i + 1];
            if (digit == u'1') {
                result += arg1;
                ++i;
                continue;
            }
            if (digit == u'2' && arg2) {
                result += *arg2;
                ++i;
                continue;
            }
        }
        result += pattern[i];
    }
    return result;
}

}  // namespace

QString ApplicationTitle()
{
    return u"Korvi"_s;
}

QString FormatStringText(const QString& pattern, const QString& arg1)
{
    return insertArguments(pattern, arg1, nullptr);
}

QString FormatStringText(const QString& pattern, const QString& arg1, const QString& arg2)
{
    return insertArguments(pattern, arg1, &arg2);
}

QString FormatStringById(int id, const QString& arg1)
{
    return insertArguments(StringTableText(id), arg1, nullptr);
}

QString FormatStringById(int id, const QString& arg1, const QString& arg2)
{
    return insertArguments(StringTableText(id), arg1, &arg2);
}

int MessageBoxById(int id, unsigned type)
{
    if (id == OutOfMemoryStringId)
        return showOutOfMemoryBox();
    return platform::ShowMessageBox(StringTableText(id), ApplicationTitle(), type);
}

int MessageBoxByStringId(int id, unsigned type)
{
    return MessageBoxById(id, type);
}

int MessageBoxByStringId(int id, unsigned type, const QString& arg1)
{
    // Tested before FormatStringById, which would read the string table; the argument is dropped,
    // as the fixed text has no place for it.
    if (id == OutOfMemoryStringId)
        return showOutOfMemoryBox();
    return platform::ShowMessageBox(FormatStringById(id, arg1), ApplicationTitle(), type);
}

int MessageBoxByStringId(int id, unsigned type, const QString& arg1, const QString& arg2)
{
    if (id == OutOfMemoryStringId)
        return showOutOfMemoryBox();
    return platform::ShowMessageBox(FormatStringById(id, arg1, arg2), ApplicationTitle(), type);
}

int MessageBoxText(const QString& text, unsigned type)
{
    return platform::ShowMessageBox(text, ApplicationTitle(), type);
}

int MessageBoxTextOrDefault(const QString& text, unsigned type, int /*defaultAnswer*/)
{
    return MessageBoxText(text, type);
}

int MessageBoxIdOrDefault(int id, unsigned type, int /*defaultAnswer*/)
{
    return MessageBoxById(id, type);
}

void SetMoreErrorDialog(MoreErrorDialogFunction show)
{
    moreErrorDialog = show;
}

void ShowErrorNumberReport(int errorNumber, const QString& detail)
{
    if (MoreErrorInfo == 0)
        return;
    QString text = u"エラー番号 : "_s + QString::number(errorNumber) + u"\r\n\r\n"_s + detail;
    // The limit counts UTF-16 units of the whole text, heading included, so a long detail loses
    // its end while the error number stays.
    if (text.size() > MaxErrorReportLength)
        text.truncate(MaxErrorReportLength);

    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CMoreErrorDialog"_s;
    request.caption = u"詳細エラー(保守用)"_s;
    // Loaded once, so the pointer tested is also the one captured, even if another is installed
    // meanwhile.
    if (MoreErrorDialogFunction show = moreErrorDialog.load()) {
        request.run = [show, text] {
            show(text);
            return IDOK;
        };
    }
    platform::RunModal(request);
}
