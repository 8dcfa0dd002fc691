#pragma once
// Qt's own texts (the standard buttons, the file dialogs, the text fields' context menus) in the
// program's language: Debian's Japanese catalogue of Qt unless the interface is English. The
// catalogue stays installed on the application until removed.

// Installs Qt's Japanese catalogue, or with english removes it. False when the catalogue was wanted
// but could not be read (Qt's texts stay English).
bool InstallQtTranslations(bool english);
void RemoveQtTranslations();
