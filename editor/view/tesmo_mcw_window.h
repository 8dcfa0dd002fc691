#pragma once
// The window of one composition or file document: an MDI child that holds the document's view
// (header bar and editing window) above its attachment pane, beside the tree pane.

#include <QMdiSubWindow>

class CTesmoDoc;
class CTesmoView;

class CTesmoMCW : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CTesmoMCW(CTesmoDoc& doc, QWidget* parent = nullptr);
    ~CTesmoMCW() override;
    CTesmoMCW(const CTesmoMCW&) = delete;
    CTesmoMCW& operator=(const CTesmoMCW&) = delete;

    // Makes the panes; false when one of them could not be made.
    bool OnCreateClient();

    CTesmoDoc& Document() const { return m_doc; }
    CTesmoView* View() const { return m_view; }

private:
    CTesmoDoc& m_doc;
    CTesmoView* m_view = nullptr;
};
