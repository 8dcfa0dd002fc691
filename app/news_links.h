#pragma once
// A news URL handed to the frame (a link, the command line, a later start): the newsgroup's folder
// in the folder tree is selected.

#include <QString>

class CFolderTree;
class CMainFrame;
class CTesmoApp;

// The first news account in tree order whose folder of the group exists: its root, then the
// folder selected (a failed selection beeps); 1 when found. A group name with path characters
// names no folder.
int SelectNewsGroupFolder(CFolderTree& tree, const QString& group);
// A new account for a news link's server no account serves: the slot it got becomes a news
// account of that server (while still blank) and its settings open.
void CreateNewsAccountForServer(CMainFrame& frame, const QString& server, int port);

// "news:group", "news://server[:port]/group", "news:article": the group's folder of the first news
// account in the folder tree that has it (with a server, of that server's account; an unknown
// server is offered as a new account), or the article by its Message-Id; true when shown.
bool OpenNewsUrl(CTesmoApp& app, const QString& url);
