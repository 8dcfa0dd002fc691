#pragma once
// Message boxes by string-table id. Every box goes through platform::RunModal, so a worker
// thread's box is shown on the interface thread and tests answer boxes without a window.
// Each returns the button pressed: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7.

#include "platform/modal.h"

#include <QString>

using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::MB_DEFBUTTON2;
using platform::MB_DEFBUTTON3;
using platform::MB_ICONERROR;
using platform::MB_ICONHAND;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONQUESTION;
using platform::MB_ICONWARNING;
using platform::MB_OK;
using platform::MB_OKCANCEL;
using platform::MB_SYSTEMMODAL;
using platform::MB_YESNO;
using platform::MB_YESNOCANCEL;

// The text of the out-of-memory box (OutOfMemoryStringId): a fixed text, so that it can be shown
// when nothing more can be loaded.
extern const char16_t OutOfMemoryBoxText[];

// The caption of the program's boxes.
QString ApplicationTitle();

// The pattern with every "%1" replaced by arg1 and every "%2" by arg2, in one pass, so that an
// inserted text is never searched again; without arg2 "%2" stays.
QString FormatStringText(const QString& pattern, const QString& arg1);
QString FormatStringText(const QString& pattern, const QString& arg1, const QString& arg2);
// The same on the string-table text of id.
QString FormatStringById(int id, const QString& arg1);
QString FormatStringById(int id, const QString& arg1, const QString& arg2);

// 59399 shows the fixed out-of-memory box; any other id its string-table text, with "%1" and
// "%2" replaced when the arguments are given.
int MessageBoxByStringId(int id, unsigned type);
int MessageBoxByStringId(int id, unsigned type, const QString& arg1);
int MessageBoxByStringId(int id, unsigned type, const QString& arg1, const QString& arg2);

int MessageBoxById(int id, unsigned type);
int MessageBoxText(const QString& text, unsigned type);
// The same boxes; the default answer is not used.
int MessageBoxTextOrDefault(const QString& text, unsigned type, int defaultAnswer);
int MessageBoxIdOrDefault(int id, unsigned type, int defaultAnswer);

// The detailed-error dialog ("CMoreErrorDialog") belongs to the transport layer, which installs
// how to show it modally with a text; until then the request is answered without a window.
using MoreErrorDialogFunction = void (*)(const QString& text);
void SetMoreErrorDialog(MoreErrorDialogFunction show);

// With the MoreErrorInfo setting on, shows "エラー番号 : <number>\r\n\r\n<detail>" (at most
// 10,240 characters) in the detailed-error dialog and waits until it is closed.
void ShowErrorNumberReport(int errorNumber, const QString& detail);
