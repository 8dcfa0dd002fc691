#pragma once
// The tree pane at the left of a composition or file document's window. It holds no items yet;
// it keeps its place and width in the window.

#include <QTreeView>

class CTesmoTree : public QTreeView {
    Q_OBJECT
public:
    explicit CTesmoTree(QWidget* parent = nullptr);
};
