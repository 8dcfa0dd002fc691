#pragma once
// CEdTBCtrl: one of the header bar's flat buttons, a tool bar that holds a single button with the
// program's own picture. A right-button press on it goes to the header bar as a screen point: on
// the address fields' buttons it opens that field's picker in replace mode.

#include <QPoint>
#include <QToolBar>

#include <functional>

class QAction;

class CEdTBCtrl : public QToolBar {
    Q_OBJECT
public:
    explicit CEdTBCtrl(QWidget* parent = nullptr);

    // The one button of the bar.
    QAction* Button() const { return m_button; }
    void SetButton(QAction* button);

    // Where a right-button press goes, in screen coordinates (the header bar's handler).
    using RightButtonHandler = std::function<void(CEdTBCtrl& control, QPoint screenPoint)>;
    void SetRightButtonHandler(RightButtonHandler handler) { m_rightButton = std::move(handler); }

    // WM_RBUTTONDOWN: the point of the control turned into screen coordinates and handed on.
    void OnRButtonDown(QPoint point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* m_button = nullptr;
    RightButtonHandler m_rightButton;
};
