#pragma once
// A news URL handed to the frame (a link, the command line, a later start): the newsgroup's folder
// in the folder tree is selected.

#include <QString>

class CTesmoApp;

// "news:group", "news://server[:port]/group": the group's folder of the first news account in the
// folder tree that has it (with a server, of that server's account) is selected; true when one was.
bool OpenNewsUrl(CTesmoApp& app, const QString& url);
