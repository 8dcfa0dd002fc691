/*
 * Makes, fills and tears down a document, and gives out its text, lock state and account-dependent
 * flags. Create runs the constructor and then InitDocument, which allocates the buffer, row tables
 * and undo stores before it applies the settings, mode and account. Text changes go into the
 * buffer first and then through SetTextLength, which keeps the length and the last character
 * position in step. Settings, fonts and the frame are reached through the replaceable
 * DocumentNeighbours.
 */
#include "editor/document/tesmo_doc.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "transport/account_table.h"
#include "platform/seam.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

DocumentNeighbours defaultNeighbours;
platform::Seam<DocumentNeighbours> documentNeighboursSeam{"DocumentNeighbours", &defaultNeighbours};

// The editing primitives of a document without a window: the text buffer, its length and last
// character, and the rebind hint when the block moves.
class DocumentBufferEdits : public TextEditPrimitives {
public:
    // The document owns this object, so the reference stays valid for as long as the object lives.
    explicit DocumentBufferEdits(CTesmoDoc& doc) : m_doc(doc) {}

    const CPsbManeger& Text() const override { return m_doc.Text(); }
    std::uint32_t TextLength() const override { return m_doc.TextLength(); }

    bool InsertText(std::uint32_t position, const char16_t* text, std::uint32_t count, bool /*moveCaret*/) override
    {
        // The insertion works on a copy of the length, which is stored only on success, so a
        // refused insertion leaves the document's length as it was.
        std::uint32_t length = m_doc.TextLength();
        if (!InsertIntoBuffer(m_doc.Text(), length, position, text, count, &m_doc))
            return false;
        m_doc.SetTextLength(length);
        return true;
    }

    void DeleteText(std::uint32_t position, std::uint32_t count, bool /*moveCaret*/) override
    {
        std::uint32_t length = m_doc.TextLength();
        DeleteFromBuffer(m_doc.Text(), length, position, count);
        m_doc.SetTextLength(length);
    }

    CTesmoRD& UndoStore() override { return m_doc.UndoStore(); }
    CTesmoRD& RedoStore() override { return m_doc.RedoStore(); }

private:
    CTesmoDoc& m_doc;
};

}  // namespace

DocumentNeighbours* SetDocumentNeighbours(DocumentNeighbours* neighbours)
{
    return documentNeighboursSeam.Set(neighbours);
}

DocumentNeighbours& TheDocumentNeighbours()
{
    return *documentNeighboursSeam.Get();
}

std::int32_t LastCharacterPosition(const CPsbManeger& text, std::uint32_t length)
{
    if (length == 0)
        return -1;
    // Text "ab" gives 1, "ab" with CR LF gives 4 - 2 = 2, and a lone LF gives 0.
    if (length >= 2) {
        const char16_t before = text.CharAt(length - 2);
        const char16_t last = text.CharAt(length - 1);
        if ((before == u'\r' && last == u'\n') || (QChar::isHighSurrogate(before) && QChar::isLowSurrogate(last)))
            return std::int32_t(length - 2);
    }
    return std::int32_t(length - 1);
}

void ClearHeaderSet(ParsedMessageRecord& record)
{
    record.Clear();
    record.attachmentEncoding = EncodeType;
}

std::unique_ptr<CTesmoDoc> CTesmoDoc::Create(DocumentTemplate kind, TextBlockReallocate reallocate)
{
    std::unique_ptr<CTesmoDoc> doc;
    try {
        doc.reset(new CTesmoDoc(kind, reallocate));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // On failure the half-made document is destroyed here; its destructor copes, because row
    // tables not yet allocated are null and std::free ignores null.
    if (!doc->InitDocument())
        return nullptr;
    return doc;
}

CTesmoDoc::CTesmoDoc(DocumentTemplate kind, TextBlockReallocate reallocate)
    : m_template(kind), m_reallocate(reallocate ? reallocate : &std::realloc), m_text(reallocate)
{
    m_bufferEdits = std::make_unique<DocumentBufferEdits>(*this);
    if (kind == DocumentTemplate::MailWindow)
        m_title = QString::fromUtf16(MailWindowTitle);
}

bool CTesmoDoc::InitDocument()
{
    DocumentNeighbours& neighbours = TheDocumentNeighbours();
    // The request is taken before the first step that can fail, so a failed creation uses it up as
    // well.
    const DocumentOpenRequest request = neighbours.TakeOpenRequest();
    m_plainFileSource = request.plainFileSource;

    if (!m_text.Initialise())
        return false;
    m_textLength = 0;
    m_lastCharPosition = -1;
    m_rowCount = 0;
    // The tables are still empty here, so this first call has to allocate; RowsEnough counts as a
    // failure too.
    if (EnsureRowCapacity(0) != RowsGrown)
        return false;
    try {
        m_undo = std::make_unique<CTesmoRD>(UndoDataCapacity);
        m_redo = std::make_unique<CTesmoRD>(UndoDataCapacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    markedStringCount = 0;
    markedLineCount = 0;

    LoadEditorSettings(true);
    m_tagJumpPosition = -1;
    parentFolderPath.clear();
    parentRecordNumber = 0;
    replyKind = 0;

    // Any mode other than binary becomes text mode.
    m_mode = request.mode == DocumentModeBinary ? DocumentModeBinary : DocumentModeText;
    m_modeOption = request.modeOption;
    // This follows LoadEditorSettings so that the fixed 16 columns replace whatever wrap column
    // the settings gave.
    if (m_mode == DocumentModeBinary)
        m_layout.wrapColumn = BinaryModeWrapColumn;
    m_characterCode = FileCodeUnicode;
    m_lineEndKind = FileLineEndCrLf;
    m_overwriteInViewMode = 0;

    CAccountManeger& accounts = TheAccountManager();
    const int handed = request.accountIndex;
    // The range is tested before the account is looked up; -1, an index out of range or an unused
    // account falls back to ActiveAccountIndex.
    m_accountIndex
        = handed >= 0 && handed < kMaxAccounts && accounts.IsAccountUsed(handed) ? handed : ActiveAccountIndex;
    // The order counts: the set is emptied first, then takes the sender, and the HTML flag is set
    // from the account index chosen above.
    ClearHeaderSet(m_header);
    m_header.sender = accounts.MakeFromAddress(m_accountIndex);
    RefreshHtmlFlag();

    // A document with a plain-file source starts write-protected.
    if (m_plainFileSource)
        m_plainFileMark = 1;
    if (neighbours.CustomFontSwitch()) {
        // A 12 point font at 96 pixels per inch gives -(12 * 96 / 72) = -16; in a Windows font
        // record a negative height means character height, not cell height. With the switch off,
        // m_viewFont stays null.
        LogFontRecord font = neighbours.ConfiguredCustomFont();
        // The configured height is in points; the view measures in screen pixels.
        font.height = -(font.height * neighbours.ScreenPixelsPerInch() / 72);
        m_viewFont = std::make_unique<LogFontRecord>(font);
    }
    return true;
}

CTesmoDoc::~CTesmoDoc()
{
    // The tables go back through std::free, so a reallocation function passed to Create has to
    // return memory that std::free accepts.
    std::free(m_rowStarts);
    std::free(m_rowFlags);
    TheDocumentNeighbours().ForgetDocument(*this);
}

void CTesmoDoc::UpdateLastCharPosition()
{
    m_lastCharPosition = LastCharacterPosition(m_text, m_textLength);
}

void CTesmoDoc::SetTextLength(std::uint32_t length)
{
    // Two units of the buffer stay free behind the text: with a capacity of 1000 the length stops
    // at 998. The buffer has to be initialised first, as the subtraction is unsigned.
    m_textLength = std::min(length, m_text.Capacity() - 2);
    UpdateLastCharPosition();
}

TextEditPrimitives& CTesmoDoc::BufferEdits()
{
    return *m_bufferEdits;
}

bool CTesmoDoc::GetWholeText(QString& out) const
{
    out = QString(qsizetype(m_textLength), Qt::Uninitialized);
    m_text.ReadChars(reinterpret_cast<char16_t*>(out.data()), 0, m_textLength);
    // The result is the modified flag, not success; the text is copied out either way.
    return IsModified();
}

QString CTesmoDoc::GetText(std::uint32_t from, std::uint32_t count) const
{
    // The start is cut first so that the subtraction below cannot wrap. With length 10, from 8 and
    // count 5 give 2 units, and from 12 gives an empty string.
    from = std::min(from, m_textLength);
    count = std::min(count, m_textLength - from);
    QString text(qsizetype(count), Qt::Uninitialized);
    m_text.ReadChars(reinterpret_cast<char16_t*>(text.data()), from, count);
    return text;
}

QString CTesmoDoc::GetTailText(std::uint32_t n) const
{
    // Asking for more than the text holds gives nothing rather than the whole text: with length 5,
    // n = 5 returns all of it and n = 6 an empty string.
    if (n == 0 || n > m_textLength)
        return {};
    return GetText(m_textLength - n, n);
}

int CTesmoDoc::RecordEdit(CTesmoRD& store, std::uint32_t kind, std::uint32_t position, std::uint32_t length,
                          bool clearRedo)
{
    // The redo store goes along only with clearRedo; otherwise null is passed in its place.
    return RecordEditInStore(store, clearRedo ? m_redo.get() : nullptr, kind, position, length, m_text, m_textLength);
}

bool CTesmoDoc::IsEditLocked(bool beep) const
{
    // ViewMode decides which field counts: while it is on, only the overwrite switch lifts the
    // lock and the plain-file mark is not looked at; while it is off, only the mark locks.
    const bool locked = ViewMode ? m_overwriteInViewMode == 0 : m_plainFileMark != 0;
    if (locked && beep && IsTesmoDocument())
        platform::RefusalBeep();
    return locked;
}

bool CTesmoDoc::IsLockedFileDocument() const
{
    // No beep, because this only asks about the state and refuses no edit.
    return IsPlainFileDocument() && IsEditLocked(false);
}

bool CTesmoDoc::UseSmoothScroll() const
{
    // Smooth scrolling is for text that is only read: the mail window or a locked plain file.
    return SmoothScroll != 0 && (!IsTesmoDocument() || IsLockedFileDocument());
}

bool CTesmoDoc::IsNewsDocument() const
{
    return TheAccountManager().HasAccountFlag(m_accountIndex, kFlagNews);
}

std::uint32_t CTesmoDoc::GetEditModeOption() const
{
    // The option has a meaning in text mode only, so binary documents report 0.
    return m_mode == DocumentModeText ? m_modeOption : 0;
}

void CTesmoDoc::SetFileCode(std::uint32_t code, std::uint32_t lineEnd)
{
    // Only the pair is noted; the text in the buffer is not converted and the modified flag is not
    // touched.
    m_characterCode = code;
    m_lineEndKind = lineEnd;
}

void CTesmoDoc::RefreshHtmlFlag()
{
    // Only this one bit follows the account and the other flags stay, so call it again whenever
    // m_accountIndex changes.
    if (TheAccountManager().HasAccountFlag(m_accountIndex, kFlagAllowHtml))
        m_header.flags |= ParsedMessageRecord::kHtmlSendingFlag;
    else
        m_header.flags &= ~ParsedMessageRecord::kHtmlSendingFlag;
}
