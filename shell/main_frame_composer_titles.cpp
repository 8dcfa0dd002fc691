// The titles of the compositions the frame opens: by subject, or by kind and a running number.

#include "shell/main_frame.h"

#include "editor/document/tesmo_doc.h"
#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"
#include "shell/mail_command_targets.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kTitleEllipsis[] = u"...";
// The document joins " - From: " and its sender to the title: one in the subject would look like it.
constexpr char16_t kSubjectFromJoint[] = u" - From: ";
// Same length as the joint it replaces, so the swap does not change the length of a title already
// cut to the limit.
constexpr char16_t kSubjectFromJointShown[] = u" _ From: ";
// Indexed directly by the title kind, so the order here must follow the kinds' values.
constexpr const char16_t* kTitleWords[] = {u"新規", u"返信", u"転送", u"編集", u"ビュー"};

}  // namespace

// A subject title returns before the counters are touched, so only titles made from a kind use up
// a number.
void CMainFrame::MakeComposerTitle(QString* title, int kind, const QString& subject)
{
    if (!subject.isEmpty()) {
        QString shown = SubjectTypeForEdit != 0 ? FormatSubjectTag(subject, SubjectTypeForEdit) : subject;
        // The dots come on top of the limit: with ViewTitleLen 20, a subject of 25 characters is
        // cut to 20 and then gets three more. A negative setting counts as 0.
        const qsizetype limit = std::max(ViewTitleLen, 0);
        if (shown.size() > limit)
            shown = TruncateString(shown, limit) + QString::fromUtf16(kTitleEllipsis);
        shown.replace(QString::fromUtf16(kSubjectFromJoint), QString::fromUtf16(kSubjectFromJointShown));
        *title = shown;
        return;
    }
    // An unknown kind yields an empty title, which SetComposerTitle takes as the sign to leave the
    // document's title alone.
    if (kind < 0 || size_t(kind) >= composerTitleCounters_.size()) {
        title->clear();
        return;
    }
    *title = QString::fromUtf16(kTitleWords[kind]) + QString::number(composerTitleCounters_[size_t(kind)]++);
}

void CMainFrame::SetComposerTitle(CTesmoDoc* doc, int kind, const QString* subject, int refreshTabs)
{
    if (!doc)
        return;
    // Views go by subject whatever the setting. An empty subject still ends in the numbered title.
    const bool bySubject = subject && (kind == TitleView || SubjectTitleForOther != 0);
    QString title;
    MakeComposerTitle(&title, kind, bySubject ? *subject : QString());
    MailCommandTargets& targets = InstalledMailCommandTargets();
    if (!title.isEmpty())
        targets.SetComposerTitle(doc, kind, title);
    if (refreshTabs)
        targets.UpdateTabBarSelection();
}
