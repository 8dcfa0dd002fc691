#pragma once
// The HTML export of the list's threads: every thread of the shown folder becomes a page of its
// own in a new folder "Source/html<n>" of the data folder, with an index page linking to every
// message. Three files of the template folder give the pages' head, foot and a stand-in for "@".

#include "mail/html_text.h"

#include <QString>

#include <vector>

class CMainFrame;
class CRegList;

// The menu command's id.
inline constexpr int kExportThreadsAsHtmlCommand = 35289;

// The template files of the pages.
inline constexpr char16_t kThreadPageHeadFile[] = u"qvhhead.txt";
inline constexpr char16_t kThreadPageFootFile[] = u"qvhfoot.txt";
inline constexpr char16_t kThreadPageAtFile[] = u"qvhrep.txt";
// The index page of an export folder.
inline constexpr char16_t kThreadIndexPageFile[] = u"qvhindex.html";

// The head and foot of a page when the template file is missing or empty.
QString BuiltInThreadPageHead();
QString BuiltInThreadPageFoot();
// A template file's text (UTF-16, its byte-order mark dropped, at most 100 kB); empty when it is
// missing.
QString ReadThreadPageTemplate(const QString& fileName);
// The page's file name for thread n: "qvh<n>.html".
QString ThreadPageFileName(int n);
// Writes a page: UTF-16 little-endian with a byte-order mark, as the pages name no charset a
// browser could read UTF-16 by. False when it cannot be written.
bool WriteThreadPage(const QString& path, const QString& text);

// What the export reads of the list's selection: the selected rows in list order, their list
// texts (indentation and thread line) and their messages as the reading view shows them. The
// program installs it on the mail window's list.
class ListThreadExportSource final : public ThreadExportSource {
public:
    int SelectedMessageCount() const override;
    QString SelectedListText(int i) const override;
    QString SelectedDisplayText(int i) const override;

private:
    // The rows counted last, so that each text need not walk the selection again.
    mutable std::vector<int> items_;
};

// The command: asks first; refusals show their message or beep. The files written, or -1 when
// nothing was written.
int RunThreadHtmlExport(CMainFrame& frame, CRegList* list);
