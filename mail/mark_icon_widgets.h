#pragma once
// The small icon button that marks a setting as one of the mark tools: a button with the program's
// mark icon drawn at 10 x 10 pixels in its top-left corner.

#include <QPushButton>

class CMarkIcon : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kIconResourceId = 376;
    static constexpr int kIconSide = 10;

    explicit CMarkIcon(QWidget* parent = nullptr);
    void DrawItem(QPainter& painter);
    // Without a text the button is the icon and a small margin.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
