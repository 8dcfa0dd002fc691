/*
 * Brings the editor settings, the display font and signature texts into a document and tells its
 * views. Loading replaces m_layout as a whole, after which the font and the wrap column are put
 * back or chosen anew. Views learn of a change through UpdateAllViews hints; for text changes the
 * pending count must be set before the hint, because the pointer or position passed along carries
 * no length.
 */
#include "editor/document/tesmo_doc.h"
#include "views/message/update_hints.h"

#include "foundation/device_units.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_properties.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

int SettingsChangingFlag = 0;

namespace {
void SendSettingsHint(CTesmoDoc& doc, int fontChanged)
{
    // The flag is up only while the views handle the hint. They get the address of a parameter,
    // valid until this function returns.
    SettingsChangingFlag = 1;
    doc.UpdateAllViews(UpdateHintSettings, reinterpret_cast<quintptr>(&fontChanged));
    SettingsChangingFlag = 0;
}
}  // namespace

void CTesmoDoc::LoadEditorSettings(bool newDocument)
{
    const EditorLayoutSettings settings = TheDocumentNeighbours().EditorSettings();
    const LogFontRecord font = m_layout.font;
    m_layout = settings;
    // An open document keeps its font; only a new one takes the editor font.
    if (!newDocument)
        m_layout.font = font;
}

void CTesmoDoc::ReloadEditorSettings(std::uint32_t wrapColumn, bool keepFont)
{
    const LogFontRecord oldFont = m_layout.font;
    LoadEditorSettings(false);
    // The later assignment wins: with 80 from the settings, 100 from the window and an argument of
    // 72 the result is 72; with an argument of 0 it is 100.
    if (m_windowWrapColumn)
        m_layout.wrapColumn = m_windowWrapColumn;
    if (wrapColumn)
        m_layout.wrapColumn = wrapColumn;
    int fontChanged = 0;
    const bool mailWindowCustomFont = !IsTesmoDocument() && TheDocumentNeighbours().CustomFontSwitch();
    if (!keepFont && !mailWindowCustomFont) {
        m_layout.font = TheDocumentNeighbours().EditorSettings().font;
        fontChanged = IsSameFont(oldFont, m_layout.font, false) ? 0 : 1;
    }
    SendSettingsHint(*this, fontChanged);
}

void CTesmoDoc::ResetEditorSettings()
{
    LoadEditorSettings(false);
    UpdateAllViews(UpdateHintReset);
}

void CTesmoDoc::ApplyDisplaySettings(const LogFontRecord& font)
{
    if (IsSameFont(font, m_layout.font, false))
        return;
    m_layout.font = font;
    SendSettingsHint(*this, 1);

    const bool follows
        = IsTesmoDocument() ? IsPlainFileDocument() && EnableEditViewReturning : EnableMailViewReturning != 0;
    const DocumentView* view = follows ? FindTesmoView() : nullptr;
    const std::uint32_t wrap = view ? view->WrapColumnFromWidth() : 0;
    // A width of 0 means no view or nothing to follow. An unchanged width is skipped, which spares
    // the views a second hint.
    if (wrap != 0 && wrap != m_windowWrapColumn) {
        m_windowWrapColumn = wrap;
        ReloadEditorSettings(0, true);
    }
}

void CTesmoDoc::ApplyFolderDisplaySettings(const QString& folder, bool useDefault)
{
    LogFontRecord font = TheDocumentNeighbours().EditorSettings().font;
    if (!useDefault)
        TheFolderPropertyManager().ReadCustomFont(folder, font);
    else
        GetDefaultAccountFont(&font);
    ApplyDisplaySettings(font);
}

void CTesmoDoc::PublishJapaneseFontFlag() const
{
    TheDocumentNeighbours().PublishJapaneseFontFlag(m_shiftJisFont != 0);
}

void CTesmoDoc::SetSignatureText(const QString& name)
{
    if (!IsTesmoDocument())
        return;
    const QString text = AccountServices().ReadSignatureContent(name);
    for (DocumentView* view : m_views)
        view->TakeSignatureText(text);
}

void CTesmoDoc::InsertDefaultSignature()
{
    const QString signature = GetDefaultAccountSignatureText(true);
    if (!signature.isEmpty()) {
        m_pendingInsertCount = std::uint32_t(signature.size());
        UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(signature.utf16()));
    }
    UpdateAllViews(UpdateHintRelayout);
}

void CTesmoDoc::ReplaceTrailingText(const QString& oldText, const QString& newText)
{
    // The length is compared first, so GetTailText is not asked for more than the document holds.
    if (!oldText.isEmpty() && std::uint32_t(oldText.size()) <= m_textLength
        && GetTailText(std::uint32_t(oldText.size())) == oldText) {
        m_pendingDeleteCount = std::uint32_t(oldText.size());
        // The hint carries the start of the cut: 100 units of text with an old tail of 12 gives
        // 88.
        UpdateAllViews(UpdateHintDeletePending, m_textLength - m_pendingDeleteCount);
    }
    const std::uint32_t n = std::uint32_t(newText.size());
    // Skipped when the text already ends with newText, so a repeated call does not append it
    // twice.
    if (!newText.isEmpty() && !(n <= m_textLength && GetTailText(n) == newText)) {
        m_pendingInsertCount = n;
        UpdateAllViews(UpdateHintAppendPending, reinterpret_cast<quintptr>(newText.utf16()));
    }
}
