#pragma once
// The HTML display of the message view: a text browser without a script engine whose every
// resource request goes through our own policy. A page may use files of its own folder (the
// work folder, or the attachment folder of its message) and images given inline as data: URLs;
// everything else (web addresses of any scheme, local files elsewhere, stylesheets and CSS url()
// outside the folder) is refused and written to the policy log, so showing a received page never
// makes a request nor reads a file the sender chose. A clicked link is handed to the desktop's
// opener; the browser itself never leaves the page.

#include <QStringList>
#include <QTextBrowser>

class MessageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit MessageBrowser(QWidget* parent = nullptr);

    // Shows "about:blank" (any letter case) as an empty page, or a "file://" page; any other
    // address is refused and leaves an empty page. False when nothing was shown from a file.
    bool Navigate(const QString& url);
    // The address last navigated to, as given.
    QString NavigatedUrl() const { return m_navigatedUrl; }
    // The folder whose files the shown page may use; empty for a blank page.
    QString PageFolder() const { return m_pageFolder; }

    // One line per resource request: "loaded <path>", "inline <scheme>" or "refused <url>".
    const QStringList& PolicyLog() const { return m_policyLog; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void showBlank();
    void refuse(const QUrl& url);
    // The canonical path of a file inside the page folder, or empty.
    QString fileInsidePageFolder(const QString& path) const;
    void openLink(const QUrl& link);

    QString m_navigatedUrl;
    QString m_pageFolder;  // canonical, without a final '/'
    QStringList m_policyLog;
};

// The browser control of the message view goes by this name where the view speaks of it.
using CWebBrowser2 = MessageBrowser;
