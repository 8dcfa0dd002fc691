#pragma once
// The registration of the template store's texts from the program: 33125 "定型件名の登録(&B)..."
// and 33124 "定型本文の登録(&T)...", and the folder property page's template buttons. After OK the
// titles go back into the store, its index is saved at once and the composers' usual-items panes
// list them again.

#include <QString>
#include <QStringList>

class CTesmoApp;
class QWidget;

inline constexpr int kRegisterBodiesCommand = 33124;
inline constexpr int kRegisterSubjectsCommand = 33125;

// The registration dialog of one of the folder page's template lists (FolderTemplateList) on
// titles, showing selected first; true on OK, with titles and selected as the dialog left them.
// The forward-header dialog is opened without its quote mark, which is an account's setting.
bool EditTemplateList(int list, QStringList& titles, QString& selected, QWidget* parent);

// 33124 and 33125: the dialog of fixed bodies or subjects on the store's titles.
void RunRegisterTemplatesCommand(CTesmoApp& app, int command);
