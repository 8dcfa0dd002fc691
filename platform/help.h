#pragma once
// The application's help, opened at a context number by the help buttons of every dialog. The
// shell installs how it opens; without it a help button does nothing.

using ApplicationHelpFunction = void (*)(int context);
void SetApplicationHelp(ApplicationHelpFunction help);
void ShowApplicationHelp(int context);
