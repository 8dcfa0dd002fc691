/*
 * Decides whether a received message is spam, by two tests in order. The entries of the rule list
 * are matched first, and a match settles it. Only with SpamCheckAdrb on does an unmatched message
 * go on to the sender test, which asks the installed address book and can be waived for Japanese
 * text. The list is loaded from and saved to a file in the template folder.
 */
#include "rules/reject/spam_manager.h"

#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "transport/com_info.h"
#include "platform/seam.h"

using namespace Qt::StringLiterals;

namespace {

platform::Seam<SpamAddressBook> spamAddressBookSeam{"SpamAddressBook"};

// The sender's bare address goes to the address books; an empty one is known.
bool SenderKnown(const QString& from)
{
    QString address = ExtractMailAddress(from);
    // When no address can be extracted, the whole sender text is looked up instead.
    if (address.isEmpty())
        address = from;
    address = address.trimmed();
    SpamAddressBook* book = spamAddressBookSeam.Installed();
    if (address.isEmpty() || book == nullptr)
        return true;
    return book->IsKnownSender(address, SpamAllEq != 0);
}

}  // namespace

SpamAddressBook* SetSpamAddressBook(SpamAddressBook* book)
{
    return spamAddressBookSeam.Set(book);
}

bool ContainsJapaneseText(QStringView text, int runLength)
{
    runLength = std::max(runLength, 1);
    // With runLength 3, a text of five characters fails here even if all five are Japanese.
    if (text.size() < qsizetype(runLength) * 2)
        return false;
    // Every character is looked at: a two-character word is a run of two.
    int run = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 128) {
            if (++run >= runLength)
                return true;
        } else if (c != u' ' && c != u'\t') {
            // With runLength 2, "日 本" reaches a run of two, while "日a本" falls back to 0 at the
            // "a".
            run = 0;
        }
    }
    return false;
}

CSpamManager& TheSpamManager()
{
    static CSpamManager manager;
    return manager;
}

QString CSpamManager::ListPath() const
{
    return DataFolders.templateFolder + QString::fromUtf16(kSpamListFileName);
}

void CSpamManager::LoadList()
{
    ReadSpamRuleFile(ListPath(), &list);
}

bool CSpamManager::SaveList()
{
    return WriteSpamRuleFile(ListPath(), list);
}

void CSpamManager::ResetEntries(int n)
{
    list.Reset(n);
}

bool CSpamManager::InUse() const
{
    return list.InUse() || SpamCheckAdrb != 0;
}

bool CSpamManager::IsCheckOn(const CComInfo* job) const
{
    // A null job passes in mode 0 but not in mode 1; any other mode turns the check off.
    const bool modeAllows = SpmMode == 0 || (SpmMode == 1 && job != nullptr && job->options.sortReceived != 0);
    return modeAllows && InUse();
}

bool CSpamManager::IsSpam(QStringView messageText)
{
    // Held through the matching too, because a match changes the entry's hit count.
    CCriticSec lock(SpamListLock);
    if (!InUse() || messageText.isEmpty())
        return false;
    CMailManeger& mail = TheMailManager();
    const QString header = mail.GetHeaderPart(messageText, false);
    const qsizetype bodyStart = header.size() + 2;
    const QString body = bodyStart < messageText.size() ? messageText.mid(bodyStart).toString() : QString();
    std::array<QString, SpamItemCount> values;
    mail.GetFilterFields(messageText, &values);
    values[SpamItemLast] = body;
    // The result is an index, so 0 is a match as well.
    if (MatchFirstEntry(list, values) >= 0)
        return true;
    if (SpamCheckAdrb == 0)
        return false;
    if (SpamNotJa != 0) {
        // The CR LF between the fields breaks a run, so the end of one field and the start of the
        // next never add up.
        const QString joined = values[SpamItemFrom] + u"\r\n"_s + values[SpamItemTo] + u"\r\n"_s
                               + values[SpamItemSubject] + u"\r\n"_s + body;
        if (ContainsJapaneseText(joined, SpamCharsJa))
            return false;
    }
    return !SenderKnown(values[SpamItemFrom]);
}
