#pragma once
// The texts of the tool bars' buttons, the mail window's and a composition frame's alike: a
// button's name (a user tool's menu text, else the built-in name as the user renamed it) and its
// tip, which for the remembered-folder buttons is the folder itself. The tips are asked for when
// they show, so that a folder set since the bar was filled shows as it is now.

#include <QString>
#include <QtGlobal>

class QToolBar;

// The main frame's remembered folders: commands for the first through the fourth.
inline constexpr int FrequentFolderFirstCommand = 32877;
inline constexpr int FrequentFolderLastCommand = 32880;

// A menu text longer than this is shortened to its head, "..." and its tail.
inline constexpr int kNumberMenuTextLongest = 30;
inline constexpr int kNumberMenuTextHead = 3;
inline constexpr int kNumberMenuTextTail = 24;
// From this length on only the head and "..." are kept.
inline constexpr int kNumberMenuTextHeadOnly = 261;
// Numbers from this one on are shown as 0.
inline constexpr int kNumberMenuTextFirstZero = 10;

// The text of a numbered menu item: "&n " before the (shortened) text; no prefix for number 0.
QString MakeNumberMenuText(const QString& text, int number);

// The name a button of the mailer's (the editor's) bar carries.
QString ToolBarButtonText(quint32 command, bool mailer);
// The tip of the button: the user tool's menu text for tools 1-20, the remembered folder
// (shortened, no number) for the folder buttons when that folder is set, else its name.
QString ToolBarTipText(quint32 command, bool mailer);

// The bar's buttons ask ToolBarTipText for their tips each time one shows; their actions carry the
// command as data.
void AskToolBarTipsWhenShown(QToolBar* bar, bool mailer);
