/*
 * Decides how a jump widens its search: first the open list, then the current account's other
 * folders, then the other accounts, stopping at the first stage that selects a message. The Run
 * functions hold only this order and its conditions; a JumpSearcher does the searching and moves
 * the selection, and a JumpSettings copy supplies the state. The remaining functions are plain
 * text helpers for Ids, joined messages and the new-mail position.
 */
#include "shell/navigation_rules.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

JumpOutcome SelectedOr(bool selected, JumpOutcome otherwise)
{
    return selected ? JumpOutcome::Selected : otherwise;
}

// The found folder is shown and searched from its edge.
JumpOutcome ShowFolderAndSelect(JumpSearcher& searcher, const QString& path)
{
    if (!searcher.SelectFolder(path))
        return JumpOutcome::Refused;
    return SelectedOr(searcher.SelectInList(true), JumpOutcome::Refused);
}

// The account stage: its root selected, then its first folder with a match.
JumpOutcome SelectInAccount(JumpSearcher& searcher, int account)
{
    // A negative account means that the account search found none. The root has to be selected
    // before FindFolder, which searches the current account; when no folder matches after that,
    // the account is not switched back here.
    if (account < 0 || !searcher.SelectAccountRoot(account))
        return JumpOutcome::Refused;
    const QString path = searcher.FindFolder(true);
    if (path.isEmpty())
        return JumpOutcome::Refused;
    return ShowFolderAndSelect(searcher, path);
}

// A cross-account unread jump changes the current account, which a running transfer may rely on:
// it goes ahead only when the user allowed it and no tour switches accounts by itself.
bool UnreadJumpMayLeaveAccount(const JumpSettings& settings)
{
    if (settings.communicating == 0)
        return true;
    return settings.enJumpUnreadOnCom != 0 && settings.acForTourReceiving == 0 && settings.acForTourSending == 0
           && settings.acForTimerReceiving == 0;
}

}  // namespace

JumpSettings CurrentJumpSettings()
{
    JumpSettings settings;
    settings.jumpRound = JumpRound;
    settings.enUnreadRound = EnUnreadRound;
    settings.enJumpUnreadOnCom = EnJumpUnreadOnCom;
    settings.acForTourReceiving = AcForTourReceiving;
    settings.acForTourSending = AcForTourSending;
    settings.acForTimerReceiving = AcForTimerReceiving;
    // The flag is read once into the copy, so a jump works with one value even if a transfer
    // starts or ends meanwhile.
    settings.communicating = CommunicatingFlag.load();
    return settings;
}

JumpOutcome RunUnreadJump(JumpSearcher& searcher, int scope, bool wrapFlag, const JumpSettings& settings)
{
    if (searcher.SelectInList(false))
        return JumpOutcome::Selected;
    const bool round = settings.jumpRound != 0;
    // With round off the second search is not run at all; with it on, the list is searched again
    // from its edge.
    if (scope == kJumpScopeFolder)
        return SelectedOr(round && searcher.SelectInList(true), JumpOutcome::Refused);
    // The Space-reading jump wraps within the folder before it leaves it.
    const bool readingRound = round && settings.enUnreadRound != 0 && wrapFlag;
    if (readingRound && searcher.SelectInList(true))
        return JumpOutcome::Selected;
    QString path = searcher.FindFolder(false);
    // In the all-accounts scope the ordinary round setting does not wrap the folders, because a
    // wrap could find a match here and keep the jump from reaching the next account. With
    // jumpRound 1 and enUnreadRound 0, scope 1 searches again from the first folder, while scope 2
    // goes on to FindAccount.
    if (path.isEmpty()
        && ((scope != kJumpScopeAllAccounts && round) || (scope == kJumpScopeAllAccounts && readingRound)))
        path = searcher.FindFolder(true);
    if (!path.isEmpty())
        return ShowFolderAndSelect(searcher, path);
    if (scope != kJumpScopeAllAccounts || !UnreadJumpMayLeaveAccount(settings))
        return JumpOutcome::Refused;
    return SelectInAccount(searcher, searcher.FindAccount(false));
}

JumpOutcome RunMarkJump(JumpSearcher& searcher, int scope, const JumpSettings& settings)
{
    if (searcher.SelectInList(false))
        return JumpOutcome::Selected;
    const bool round = settings.jumpRound != 0;
    if (scope == kJumpScopeFolder)
        return SelectedOr(round && searcher.SelectInList(true), JumpOutcome::Refused);
    QString path = searcher.FindFolder(false);
    if (path.isEmpty() && scope != kJumpScopeAllAccounts && round)
        path = searcher.FindFolder(true);
    if (!path.isEmpty())
        return ShowFolderAndSelect(searcher, path);
    // Stricter than the unread jump: a mark jump leaves the account only when nothing is
    // communicating, and no setting lifts this.
    if (scope != kJumpScopeAllAccounts || settings.communicating != 0)
        return JumpOutcome::Refused;
    return SelectInAccount(searcher, searcher.FindAccount(false));
}

JumpOutcome RunIdJump(JumpSearcher& searcher, int scope, bool fromStart, const JumpSettings& settings)
{
    // Reading the cancel flag clears it, so it is taken once after the search and before the
    // result is looked at: a match found while Esc was held still counts as cancelled.
    const bool found = searcher.SelectInList(fromStart);
    if (searcher.TakeSearchCancel())
        return JumpOutcome::Cancelled;
    if (found)
        return JumpOutcome::Selected;
    // The Id jump does not wrap and ends without a beep in the folder scope, where the unread and
    // mark jumps answer Refused.
    if (scope == kJumpScopeFolder)
        return JumpOutcome::Silent;
    const QString path = searcher.FindFolder(fromStart);
    if (searcher.TakeSearchCancel())
        return JumpOutcome::Cancelled;
    if (!path.isEmpty())
        return ShowFolderAndSelect(searcher, path);
    if (scope != kJumpScopeAllAccounts || settings.communicating != 0)
        return JumpOutcome::Refused;
    const int account = searcher.FindAccount(fromStart);
    if (searcher.TakeSearchCancel())
        return JumpOutcome::Cancelled;
    // SelectInAccount runs further searches, so its outcome is kept until the flag has been read
    // once more.
    const JumpOutcome outcome = SelectInAccount(searcher, account);
    return searcher.TakeSearchCancel() ? JumpOutcome::Cancelled : outcome;
}

QString MakeJumpId(const QString& selection)
{
    // A selection may run over a folded header line: the Id is what remains without the breaks.
    QString id = selection;
    id.remove(u'\r');
    id.remove(u'\n');
    id = id.trimmed();
    // The length is tested after trimming and before the brackets are added: "ab" with blanks
    // around it gives an empty Id, "a@b" gives "<a@b>".
    if (id.size() < kMinJumpIdLength)
        return {};
    if (!id.startsWith(u'<'))
        id.prepend(u'<');
    if (!id.endsWith(u'>'))
        id.append(u'>');
    return id;
}

QString ExpandCombiSeparator(const QString& separator, int number, int total)
{
    QString text = separator;
    // For message 2 of 5, "$c/$T$n" becomes "2/5" and a line break. The inserted digits hold no
    // "$", so an earlier replacement cannot create a mark for a later one.
    text.replace(u"$c"_s, QString::number(number), Qt::CaseInsensitive);
    text.replace(u"$t"_s, QString::number(total), Qt::CaseInsensitive);
    text.replace(u"$n"_s, kCrLf, Qt::CaseInsensitive);
    return text;
}

void AppendJoinedMessage(QString* joined, const QString& viewText, int number, int total, const QString& separator)
{
    joined->append(viewText);
    // Only a message with another after it is closed with a line break, and a text that already
    // ends in CR LF does not get a second one.
    if (number < total && joined->size() > 1 && !joined->endsWith(kCrLf))
        joined->append(kCrLf);
    if (!separator.isEmpty())
        joined->append(ExpandCombiSeparator(separator, number, total) + kCrLf);
}

void AppendPrintedMessage(QString* joined, const QString& viewText, int number, int total)
{
    joined->append(viewText);
    // The last message ends the text as it is; between "A" and "B" stand CR LF, a form feed and
    // another CR LF.
    if (number >= total)
        return;
    if (!joined->endsWith(kCrLf))
        joined->append(kCrLf);
    joined->append(QChar(u'\f'));
    joined->append(kCrLf);
}

QString NewMailPositionText(int position, int count)
{
    return u"新着 "_s + QString::number(position) + u'/' + QString::number(count);
}
