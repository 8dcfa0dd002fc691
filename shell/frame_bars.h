#pragma once
// What the main frame asks of the compositions, and the fonts it makes for the mail window's
// views. Each default is what the frame does while no composition is there.

#include <QFont>

class CTesmoDoc;
class QMdiSubWindow;
class QWidget;

// The fonts of the mail window's folder tree, message list, reading view and attachment pane.
struct MailWindowFonts {
    QFont view;
    QFont viewBold;
    QFont dialog;
    QFont list;
    QFont listBold;
    QFont templatePane;  // the composition's fixed-text tree
    QFont interfaceFont;
};

// The display operations of the composition views (CTesmoView) that the re-layout broadcasts call.
enum class ViewRelayout { A, B, C };

class CompositionServices {
public:
    virtual ~CompositionServices() = default;
    // The MDI child's document belongs to the composition template.
    virtual bool IsCompositionFrame(const QMdiSubWindow* child)
    {
        (void)child;
        return false;
    }
    virtual bool IsComposerView(const QWidget* view)
    {
        (void)view;
        return false;
    }
    virtual CTesmoDoc* DocumentOf(const QMdiSubWindow* child)
    {
        (void)child;
        return nullptr;
    }
    // The child's active view (the one that holds the editing window); the child's own widget
    // unless the composition's window says otherwise.
    virtual QWidget* ActiveViewOf(const QMdiSubWindow* child);
    // The character-code word (1 SJIS, 2 JIS, 3 EUC) and line-end word (1 CRLF, 2 CR, 3 LF) of a
    // document opened as a plain file; false for every other document.
    virtual bool PlainFileCodes(CTesmoDoc* doc, int* charCode, int* lineEnd)
    {
        (void)doc;
        (void)charCode;
        (void)lineEnd;
        return false;
    }
    // Sends the update hint to every composition document.
    virtual void UpdateAllCompositions(int hint) { (void)hint; }
    // Runs the display operation on every composition view but except, and on the mail window's
    // message view when asked.
    virtual void RelayoutViews(ViewRelayout operation, QWidget* except, bool messageViewToo)
    {
        (void)operation;
        (void)except;
        (void)messageViewToo;
    }
    // Every open composition lets go of the work file of an external editor now switched off.
    virtual void ApplyToAllComposerDocuments() {}
    // The composition's editor counts its characters again.
    virtual void RefreshCharCount(QWidget* view) { (void)view; }
    // The mouse wheel over a composition: lines (negative: upward) scrolled in its view when it
    // is in edit mode.
    virtual void ScrollComposerView(QWidget* view, int lines) { (void)view, (void)lines; }
    virtual bool IsComposerViewInEditMode(QWidget* view)
    {
        (void)view;
        return false;
    }
    // After print preview the composition gets its edit mode back.
    virtual void RestoreEditMode(QWidget* view) { (void)view; }
};

// Returns the previous one; with none installed the frame uses the neutral defaults.
CompositionServices* SetCompositionServices(CompositionServices* services);
CompositionServices& InstalledCompositionServices();
