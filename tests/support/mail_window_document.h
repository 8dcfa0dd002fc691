/*
 * Gives a message view a ViewDocument whose answers are constants: an empty, unlocked, read-only
 * document with a row table. The setters drop their arguments, so nothing a view writes changes
 * what it reads back later. The one thing recorded is how often display settings were applied,
 * which a caller reads from fontsApplied.
 */
#pragma once
// The mail window's document as a message view sees it, without an editor: what the HTML display's
// tests, screenshots and benchmark show their pages over.

#include "views/message/view_document.h"

class MailWindowDocument : public ViewDocument {
public:
    bool IsTesmoDocument() const override { return false; }
    bool IsPlainFileDocument() const override { return false; }
    std::uint32_t ModeWord() const override { return 0; }
    bool HasRowTable() const override { return true; }
    // Stays true even after SetReadOnlyWord(false), since that setter stores nothing.
    bool ReadOnlyWord() const override { return true; }
    void SetReadOnlyWord(bool) override {}
    bool IsLocked() const override { return false; }
    bool IsEditLocked(bool) const override { return false; }
    std::uint32_t TextLength() const override { return 0; }
    // Returns false and leaves the caller's string untouched, in keeping with a TextLength of 0.
    bool GetWholeText(QString&) const override { return false; }
    void SetModifiedFlag(bool) override {}
    void SetMessagePosition(std::uint32_t) override {}
    void SetHeaderRowWord(std::uint32_t) override {}
    std::uint32_t HeaderRowWord() const override { return 0; }
    int PendingInsertCount() const override { return 0; }
    int PendingDeleteCount() const override { return 0; }
    std::uint32_t WindowWrapColumn() const override { return 0; }
    void SetWindowWrapColumn(std::uint32_t) override {}
    void ReloadEditorSettings(std::uint32_t, bool) override {}
    void ApplyFolderDisplaySettings(const QString&, bool) override {}
    // Counts the call and ignores the font record, so applying the same font twice counts as two.
    void ApplyDisplaySettings(const LogFontRecord&) override { ++fontsApplied; }
    void PublishJapaneseFontFlag() override {}
    bool UsesSmoothScroll() const override { return false; }
    int AccountIndex() const override { return 0; }
    QString PathName() const override { return {}; }
    QString Title() const override { return {}; }
    std::uint32_t CharacterCode() const override { return 0; }
    std::uint32_t LineEndKind() const override { return 0; }
    QStringList AttachmentPaths() const override { return {}; }
    void SetAttachmentPaths(const QStringList&) override {}

    int fontsApplied = 0;
};
