// A new message filled from a folder's settings for new messages: its address lists, From,
// fixed subject, fixed body and signature, and the folder's font for editing.

#include "editor/document/tesmo_doc.h"
#include "views/message/update_hints.h"

#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/folder_properties.h"
#include "mail/folder_views.h"
#include "resources/string_ids.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "platform/seam.h"

#include <QDir>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

FolderPropertyNeighbours DefaultFolderPropertyNeighbours;
platform::Seam<FolderPropertyNeighbours> folderPropertyNeighboursSeam{"FolderPropertyNeighbours",
                                                                      &DefaultFolderPropertyNeighbours};

// Which account stands in when the folder names no font or signature: the one the user works
// with now, or the one the program starts with.
enum class FallbackAccount { Current, Default };

// Put only before a signature the folder names itself: it ends the body's last line and leaves one
// blank line. An account's own signature text is appended as it comes.
constexpr char16_t SignatureSeparator[] = u"\r\n\r\n";

// The folder's font wins, then the font of the chosen account; if neither is found, the document
// keeps the display settings it has.
void ApplyEditingFont(CTesmoDoc& doc, const QString& folder, FallbackAccount fallback)
{
    if (EnableCustomFontForEditting == 0)
        return;
    // A copy of the font in use, so the document changes only through ApplyDisplaySettings.
    LogFontRecord font = doc.Layout().font;
    if (!folder.isEmpty() && TheFolderPropertyManager().ReadCustomFont(folder, font) != 0) {
        doc.ApplyDisplaySettings(font);
        return;
    }
    const int found
        = fallback == FallbackAccount::Current ? GetCurrentAccountFont(&font) : GetDefaultAccountFont(&font);
    if (found)
        doc.ApplyDisplaySettings(font);
}

// Unlike MergeList, this drops what the target held: an empty source leaves a count of 0. Slots
// past the new count keep their old strings, so readers must go by the count.
void ReplaceList(const FolderPropertyRecord::AddressList& source, QString* target, int& targetCount)
{
    const int count = std::clamp(source.count, 0, ParsedMessageRecord::kMaxAddresses);
    for (int i = 0; i < count; ++i)
        target[i] = source.entries[i];
    targetCount = count;
}

// An entry with no address to extract stands for itself. Otherwise all such entries would yield an
// empty string and pass for duplicates of one another.
QString AddressOf(const QString& entry)
{
    const QString address = ExtractMailAddress(entry);
    return address.isEmpty() ? entry : address;
}

// A first entry equal to the clear marker empties the list; the other entries are added unless
// the list already holds their address, as long as there is room.
void MergeList(const FolderPropertyRecord::AddressList& source, QString* target, int& targetCount)
{
    const int count = std::clamp(source.count, 0, FolderPropertyRecord::kMaxAddresses);
    int first = 0;
    // The marker itself must be non-empty, or a blank first entry would equal it and wipe the
    // list.
    if (count > 0 && !DollarCut.isEmpty() && source.entries[0].compare(DollarCut, Qt::CaseInsensitive) == 0) {
        targetCount = 0;
        first = 1;
    }
    for (int i = first; i < count && targetCount < ParsedMessageRecord::kMaxAddresses; ++i) {
        const QString& entry = source.entries[i];
        if (entry.isEmpty())
            continue;
        const QString address = AddressOf(entry);
        // The range grows with targetCount, so repeats within the source are caught too: with one
        // address held, a source of that address in other capitals and a new one given twice ends
        // with a count of 2.
        const bool present = std::any_of(target, target + targetCount, [&address](const QString& held) {
            return AddressOf(held).compare(address, Qt::CaseInsensitive) == 0;
        });
        // The whole entry is stored, not just the address used for comparing, so a display name
        // survives.
        if (!present)
            target[targetCount++] = entry;
    }
}

// Reply-To and To are replaced, while Cc and Bcc are merged into what the header already holds.
// The order of the From steps matters: the folder's own sender is set after the caller's and so
// overrides it.
void FillFromProperties(CTesmoDoc& doc, const FolderPropertyRecord& properties, const QString& from,
                        FallbackAccount fallback)
{
    FolderPropertyNeighbours& neighbours = TheFolderPropertyNeighbours();
    ParsedMessageRecord& header = doc.HeaderSet();
    const FolderPropertyRecord::AddressLists& lists = properties.newLists;
    ReplaceList(lists.replyTo, header.replyTo, header.replyToCount);
    ReplaceList(lists.to, header.to, header.toCount);
    if (!from.isEmpty())
        doc.SetEditFromAddress(from);
    MergeList(lists.cc, header.cc, header.ccCount);
    MergeList(lists.bcc, header.bcc, header.bccCount);
    if (!properties.newFrom.isEmpty())
        doc.SetEditFromAddress(properties.newFrom);
    if (!properties.fixedSubject.isEmpty())
        header.subject = neighbours.FixedSubjectContent(properties.fixedSubject);

    QString signature;
    const QString& signatureName = properties.newSignature;
    // An empty name means the account's signature, the DollarEmpty marker means none at all, and
    // any other name is looked up.
    if (signatureName.isEmpty()) {
        signature = fallback == FallbackAccount::Current ? GetCurrentAccountSignatureText(true)
                                                         : GetDefaultAccountSignatureText(true);
    } else if (DollarEmpty.isEmpty() || signatureName.compare(DollarEmpty, Qt::CaseInsensitive) != 0) {
        signature = QString::fromUtf16(SignatureSeparator) + neighbours.SignatureContent(signatureName);
    }
    neighbours.ShowSignatureName(doc, signatureName);

    QString text;
    if (!properties.fixedBody.isEmpty())
        text = neighbours.FixedBodyContent(properties.fixedBody);
    text += signature;
    if (!text.isEmpty()) {
        // The hint carries a bare pointer, so the length in UTF-16 units has to be set first. The
        // pointer is good only while the local text lives, so a view must take the characters
        // before the call returns.
        doc.SetPendingInsertCount(std::uint32_t(text.size()));
        doc.UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(text.utf16()));
    }
    doc.UpdateAllViews(UpdateHintRelayout);
}

}  // namespace

QString FolderPropertyNeighbours::FixedSubjectContent(const QString&)
{
    return {};
}

QString FolderPropertyNeighbours::FixedBodyContent(const QString&)
{
    return {};
}

QString FolderPropertyNeighbours::SignatureContent(const QString& name)
{
    return AccountServices().ReadSignatureContent(name);
}

FolderPropertyNeighbours* SetFolderPropertyNeighbours(FolderPropertyNeighbours* neighbours)
{
    return folderPropertyNeighboursSeam.Set(neighbours);
}

FolderPropertyNeighbours& TheFolderPropertyNeighbours()
{
    return *folderPropertyNeighboursSeam.Get();
}

// Returns 1 when properties were found and filled in, else 0 without a message. The font is
// applied before that lookup, so it can change even when the result is 0. Without folder views the
// path is empty and the default account's font is used.
int CTesmoDoc::InitNewMessageFromFolder(const QString& from)
{
    const FolderViews* views = GetFolderViews();
    const QString folder = views ? views->SelectedFolderPath() : QString();
    ApplyEditingFont(*this, folder, FallbackAccount::Default);
    const std::unique_ptr<FolderPropertyRecord> properties
        = TheFolderPropertyManager().FindEffectiveProperties(kFolderPropertyNew);
    if (!properties)
        return 0;
    FillFromProperties(*this, *properties, from, FallbackAccount::Default);
    return 1;
}

// Works on a named folder with the current account as fallback, and warns when no properties are
// found. The empty sender passed on means that only the folder's own From setting can change the
// sender.
int CTesmoDoc::ApplyFolderProperties(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    ApplyEditingFont(*this, folder, FallbackAccount::Current);
    const std::unique_ptr<FolderPropertyRecord> properties
        = TheFolderPropertyManager().FindEffectiveProperties(kFolderPropertyNew, folder);
    if (!properties) {
        MessageBoxByStringId(NoFolderPropertiesStringId, MB_OK | MB_ICONWARNING, QDir::toNativeSeparators(folder));
        return 0;
    }
    FillFromProperties(*this, *properties, QString(), FallbackAccount::Current);
    return 1;
}
