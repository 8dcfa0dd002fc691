#pragma once
// The program's own desktop entries: how an argument is written into an Exec value, the user's
// applications folder, and the default handler of a MIME type such as x-scheme-handler/mailto,
// set through the desktop's xdg-mime.

#include <QString>
#include <QStringView>

namespace platform {

// The argument as it stands in an Exec value. Without a reserved character it stays as it is;
// with one it goes in double quotes, '"', '`', '$' and '\' escaped by a backslash. Every '%' is
// doubled (a lone one would read as a field code) and every backslash doubled again, since the
// value's own string escapes are undone before the quoting is read. Empty for an empty argument
// or one with a control character, which no Exec value carries.
QString DesktopExecArgument(QStringView argument);

// $XDG_DATA_HOME/applications/ (~/.local/share/applications/ when unset).
QString UserApplicationsFolder();

// Makes the entry (a file name in the applications folders) the desktop's default for the MIME
// type with xdg-mime. True only when the user's mimeapps.list then names the entry: xdg-mime
// reports success even when it could not write the list.
bool SetDefaultDesktopHandler(const QString& entryName, const QString& mimeType);

}  // namespace platform
