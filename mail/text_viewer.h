#pragma once
// Opening a file with the desktop's program for plain text: the program is the default handler of
// the MIME type that the extension stands for, started with the file's path as its single
// argument and no shell in between. An HTML file with active content is only handed over after
// the user agrees.
//
// Settings read: TextFileNormalExt, WarningSecurity2.

#include <QString>

// The full path of the program the desktop opens files of the extension ("txt" or ".txt") with;
// empty when the extension names no known type or the type has no usable handler.
QString FindExecutableForExtension(const QString& extension);

// Opens the file with the program for TextFileNormalExt; nothing happens without one. With
// WarningSecurity2 on, an HTML file that holds OBJECT, APPLET or SCRIPT elements is opened only
// when the user answers Yes to message 59681.
void OpenWithTextViewer(const QString& path);
