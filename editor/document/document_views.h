#pragma once
// A view of a document: the composer's view with its editing window and header bar, the
// usual-items tree, the attachment pane, or the mail window's message view. Views register with
// their document and carry out the update hints it sends.

#include <QString>
#include <QtGlobal>

#include <cstdint>

class CTesmoDoc;

enum class DocumentViewKind { TesmoView, TesmoTree, TesmoAttach, Other };

class DocumentView {
public:
    virtual ~DocumentView() = default;
    virtual DocumentViewKind ViewKind() const = 0;
    // The hint's number and argument exactly as the sender gave them.
    virtual void OnUpdate(CTesmoDoc& doc, int hint, quintptr arg) = 0;

    // The composer's view: its frame comes forward; the caret shows again at its row and column;
    // the wrap column the editing window's width gives (0: none).
    virtual void ActivateFrame() {}
    virtual void ShowCaretAgain() {}
    virtual std::uint32_t WrapColumnFromWidth() const { return 0; }
    // The header bar takes the signature text of a switched signature.
    virtual void TakeSignatureText(const QString& /*text*/) {}
    // The window title changed.
    virtual void TitleChanged() {}
};
