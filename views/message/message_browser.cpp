#include "views/message/message_browser.h"

#include "foundation/desktop_opening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kFileScheme = u"file://";

// Link schemes that the desktop's opener may be given; a script address is never handed on.
bool IsOpenableLinkScheme(const QString& scheme)
{
    static constexpr QStringView kSchemes[] = {u"http", u"https", u"ftp", u"mailto", u"news", u"file"};
    for (const QStringView allowed : kSchemes)
        if (scheme.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

MessageBrowser::MessageBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Links never navigate the browser: they go to the opener.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MessageBrowser::openLink);
}

bool MessageBrowser::Navigate(const QString& url)
{
    m_navigatedUrl = url;
    if (url.compare(u"about:blank"_s, Qt::CaseInsensitive) == 0 || !url.startsWith(kFileScheme, Qt::CaseInsensitive)) {
        if (url.compare(u"about:blank"_s, Qt::CaseInsensitive) != 0)
            refuse(QUrl(url));
        showBlank();
        return false;
    }
    const QString path = url.sliced(kFileScheme.size());
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        showBlank();
        return false;
    }
    const QByteArray bytes = file.readAll();
    m_pageFolder = QFileInfo(path).canonicalPath();
    m_policyLog << u"loaded "_s + QFileInfo(path).canonicalFilePath();

    // The page's own declaration (or byte-order mark) names its charset; without one it is read
    // as UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(bytes);

    // Relative references resolve against the page's folder; the resources they name still pass
    // through loadResource.
    document()->clear();
    document()->setBaseUrl(QUrl::fromLocalFile(m_pageFolder + u'/'));
    setHtml(html);
    document()->setBaseUrl(QUrl::fromLocalFile(m_pageFolder + u'/'));
    return true;
}

void MessageBrowser::showBlank()
{
    m_pageFolder.clear();
    document()->clear();
    setHtml(QString());
}

QVariant MessageBrowser::loadResource(int type, const QUrl& name)
{
    QUrl url = name;
    if (url.isRelative() && !m_pageFolder.isEmpty())
        url = QUrl::fromLocalFile(m_pageFolder + u'/').resolved(name);

    // An inline image carries its bytes in the address: no request, nothing read. Returning no
    // value lets the document decode it.
    if (url.scheme().compare(u"data"_s, Qt::CaseInsensitive) == 0 && type == QTextDocument::ImageResource) {
        m_policyLog << u"inline data"_s;
        return {};
    }
    const QString inside = url.isLocalFile() ? fileInsidePageFolder(url.toLocalFile()) : QString();
    if (inside.isEmpty()) {
        refuse(name);
        // A value, though empty: with none the document would read a local file on its own.
        return QVariant(QByteArray());
    }
    QFile file(inside);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(name);
        return QVariant(QByteArray());
    }
    m_policyLog << u"loaded "_s + inside;
    return file.readAll();
}

void MessageBrowser::refuse(const QUrl& url)
{
    const QString line = u"refused "_s + url.toString();
    m_policyLog << line;
    qInfo().noquote() << "HTML display:" << line;
}

QString MessageBrowser::fileInsidePageFolder(const QString& path) const
{
    if (m_pageFolder.isEmpty())
        return {};
    // The canonical path has every symbolic link and ".." resolved, so a link inside the folder
    // that points out of it is outside.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    return canonical.startsWith(m_pageFolder + u'/') ? canonical : QString();
}

void MessageBrowser::openLink(const QUrl& link)
{
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        scrollToAnchor(link.fragment());
        return;
    }
    QUrl url = link;
    if (url.isRelative() && !m_pageFolder.isEmpty())
        url = QUrl::fromLocalFile(m_pageFolder + u'/').resolved(link);
    if (!IsOpenableLinkScheme(url.scheme())) {
        refuse(link);
        return;
    }
    OpenLinkTarget(url.toString());
}
