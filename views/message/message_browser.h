#pragma once
// The HTML display of the message view: a text browser without a script engine whose every
// resource request goes through our own policy.

#include <QTextBrowser>

class MessageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit MessageBrowser(QWidget* parent = nullptr);
};
