#pragma once
// CEdPreviewView: the print preview of a view's pages, in a window of its own with the preview
// tool bar (print, page and zoom steps, close). Its print button is off where printing from the
// preview cannot reach a printer of its frame (inside a separate composition window).
#include <QDialog>
#include <QPrintPreviewWidget>
#include <functional>

class QPrinter;
class QPushButton;
class QLabel;

class CEdPreviewView : public QPrintPreviewWidget {
    Q_OBJECT
public:
    explicit CEdPreviewView(QPrinter* printer, QWidget* parent = nullptr);
};

class EdPreviewWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int PrintButtonId = 57607;
    static constexpr int NextPageId = 57635;
    static constexpr int PreviousPageId = 57636;
    static constexpr int ZoomInId = 57639;
    static constexpr int ZoomOutId = 57640;
    static constexpr int CloseId = 2;

    // paint draws every page on the printer it is given; print runs the print command.
    EdPreviewWindow(QPrinter* printer, std::function<void(QPrinter*)> paint, std::function<void()> print,
                    bool printPossible, QWidget* parent = nullptr);

    CEdPreviewView* View() const { return m_view; }
    QPushButton* PrintButton() const { return m_print; }

private:
    void ShowPageNumber();

    CEdPreviewView* m_view = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_page = nullptr;
};
