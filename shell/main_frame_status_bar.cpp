// The status bar's panes.

#include "shell/main_frame.h"

namespace {
QString CountdownText;
}

void CMainFrame::SetCountdownPaneText(const QString& text, int post)
{
    (void)post;
    CountdownText = text;
}

QString CMainFrame::CountdownPaneText() const
{
    return CountdownText;
}
