#pragma once
// The mail layer's part of opening links and HTML files: the disarmed copy, the copy of an HTML
// attachment that refers to its siblings and the executable-link question. The main frame derives
// from it and adds the plug-ins, the status bar and the beep.

#include "foundation/desktop_opening.h"

class MailOpeningServices : public OpeningServices {
public:
    QString MakeSafeHtmlCopy(const QString& path, bool* failed) override;
    QString CopyReferencingHtmlToWork(const QString& path) override;
    bool ConfirmExecutableLink(const QString& target) override;
};
