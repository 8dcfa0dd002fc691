// Articles as the news client sees them before they are stored: an overview line made into an
// article text, and where a group's articles are stored (the folder tree's answer, or the
// default layout while no tree is installed).

#include "transport/nntp_client.h"

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"
#include "platform/seam.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- Overview line to article ----

namespace {

// The fields of an overview line; further fields are dropped.
constexpr qsizetype kOverviewFields = 9;
// An overview line carries at least these for a full header.
constexpr qsizetype kOverviewFullFields = 8;

enum OverviewField { Number = 0, Subject, From, Date, MessageId, References, Bytes, Lines, Extra };

int FieldNumber(const QList<QStringView>& fields, qsizetype index)
{
    return index < fields.size() ? fields[index].trimmed().toInt() : 0;
}

bool IsDecimal(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool IsWellFormedOverviewLine(QStringView line)
{
    const QList<QStringView> fields = line.split(u'\t');
    // A short line stands for an article whose overview the server does not have.
    if (fields.size() < kOverviewFullFields)
        return true;
    // A tab inside a field moves the ones after it: the number, the Message-ID and the two counts
    // no longer stand where they belong.
    const QStringView number = fields[Number].trimmed();
    const QStringView messageId = fields[MessageId].trimmed();
    const QStringView bytes = fields[Bytes].trimmed();
    const QStringView lines = fields[Lines].trimmed();
    return IsDecimal(number) && number.toLongLong() > 0 && messageId.startsWith(u'<') && messageId.endsWith(u'>')
           && (bytes.isEmpty() || IsDecimal(bytes)) && (lines.isEmpty() || IsDecimal(lines));
}

QString XoverLineToArticle(QStringView line, const QString& group, ArticleNumber* number, int* bytes, int* lines)
{
    QList<QStringView> fields = line.split(u'\t');
    if (line.isEmpty())
        fields.clear();
    if (fields.size() > kOverviewFields)
        fields.resize(kOverviewFields);
    if (number != nullptr)
        *number = Number < fields.size() ? fields[Number].trimmed().toLongLong() : 0;
    if (bytes != nullptr)
        *bytes = FieldNumber(fields, Bytes);
    if (lines != nullptr)
        *lines = FieldNumber(fields, Lines);

    const QString newsgroups = u"Newsgroups: "_s + group + u"\r\n"_s;
    if (fields.size() < kOverviewFullFields)
        return u"From: \r\n"_s + newsgroups + u"Subject: \r\nDate: \r\n\r\n.\r\n"_s;

    // A bare CR inside a field would end a header line early and start one the server never sent;
    // a NUL would end the field for every reader of the stored header. A field is cut where the
    // reply reader cuts a line.
    const auto field = [&](OverviewField which) {
        QString text = fields[which].left(kNntpKeptLineBytes).toString();
        text.replace(u'\r', u' ');
        text.replace(QChar(0), u' ');
        return text;
    };
    QString text = u"From: "_s + field(From) + u"\r\n"_s + newsgroups + u"Subject: "_s + field(Subject) + u"\r\n"_s
                   + u"Date: "_s + field(Date) + u"\r\n"_s + u"Lines: "_s + field(Lines) + u"\r\n"_s + u"Message-ID: "_s
                   + field(MessageId) + u"\r\n"_s;
    if (!fields[References].isEmpty())
        text += u"References: "_s + field(References) + u"\r\n"_s;
    text += u"\r\n"_s;
    if (fields.size() > Extra)
        text += field(Extra);
    text += u"\r\n.\r\n"_s;
    return text;
}

// ---- Where a group's articles go ----

namespace {

NewsViewServices DefaultViews;
platform::Seam<NewsViewServices> newsViewServicesSeam{"NewsViewServices"};

// A group name becomes a file name inside the news folder: one that would name another place
// (a separator, or the folder itself or its parent) gets no folder.
bool IsGroupFileName(const QString& group)
{
    return group != u"."_s && group != u".."_s && !group.contains(u'/') && !group.contains(QChar(0));
}

}  // namespace

NewsViewServices* SetNewsViewServices(NewsViewServices* services)
{
    return newsViewServicesSeam.Set(services);
}

NewsViewServices& NewsViews()
{
    NewsViewServices* installed = newsViewServicesSeam.Installed();
    return installed != nullptr ? *installed : DefaultViews;
}

QString NewsViewServices::MakeNewsGroupFolderPath(int accountIndex, const QString& group)
{
    return ::MakeNewsGroupFolderPath(accountIndex, group);
}

QString MakeNewsGroupFolderPath(int accountIndex, const QString& group)
{
    const QString account = TheAccountManager().GetAccountFolderPath(accountIndex);
    if (account.isEmpty())
        return {};
    const QString parent = account + NewsGroupFolderName;
    if (group.isEmpty())
        return parent;
    if (!IsGroupFileName(group))
        return {};
    return parent + u'/' + group + u".ctx"_s;
}

bool NewsViewServices::FolderExists(const QString& folderPath)
{
    return !folderPath.isEmpty() && QFileInfo(folderPath).isFile();
}

bool NewsViewServices::CreateNewsgroupFolders(int accountIndex, const QStringList& names)
{
    // The tree lists a folder's sub-folders only below a folder file of its own: without the news
    // folder's, the group folders would hold their articles out of the user's sight.
    const QString parent = MakeNewsGroupFolderPath(accountIndex, QString());
    if (parent.isEmpty() || !TheMailManager().MakeNewsGroupFolder(parent + u".ctx"_s))
        return false;
    bool all = true;
    for (const QString& name : names) {
        const QString folder = MakeNewsGroupFolderPath(accountIndex, name);
        all = !name.isEmpty() && !folder.isEmpty() && TheMailManager().MakeNewsGroupFolder(folder) && all;
    }
    return all;
}
