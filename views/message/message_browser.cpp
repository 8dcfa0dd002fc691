#include "views/message/message_browser.h"

MessageBrowser::MessageBrowser(QWidget* parent) : QTextBrowser(parent) {}
