#include "shell/popup_manager.h"

#include "foundation/mailer_settings.h"
#include "mail/move_manager.h"
#include "mail/move_menu_widgets.h"
#include "resources/menu_table.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned Separator = CPopupManeger::kSeparator;

// The list's menu as a first start has it.
constexpr unsigned kDefaultListIds[] = {
    33091,     33092,     Separator, CPopupManeger::kMoveSubmenuCommand,
    Separator, 33093,     34373,     Separator,
    33126,     Separator, 34486,     33171,
    35234,     35283,     Separator, 33131,
    Separator, 33116,     33117,     Separator,
    33170,
};

// The text windows' menu as a first start has it: undo, redo, cut, copy, paste.
constexpr unsigned kDefaultEditorIds[] = {57643, 57644, Separator, 57635, 57634, 57637};

// The mail window's commands without an item on the menu bar, as the key table names them.
struct ExtendedCommandText {
    unsigned command;
    const char16_t* text;
};
constexpr ExtendedCommandText kExtendedCommandTexts[] = {
    {57643, u"アンドゥ(&U)"},
    {57644, u"リドゥ(&R)"},
    {57635, u"切り取り(&T)"},
    {57634, u"コピー(&C)"},
    {57637, u"貼り付け(&P)"},
    {33126, u"再編集(&E)"},
    {34373, u"添付ファイルとして転送(&A)"},
    {34486, u"振り分け設定(&R)..."},
    {35234, u"迷惑メール...追加 受信せずに削除(&M)..."},
    {35283, u"迷惑メール...追加 受信してごみ箱へ(&T)..."},
};

}  // namespace

QString MailCommandDisplayText(unsigned command)
{
    for (const MenuEntry& entry : MainMenuTable()) {
        if (entry.kind == MenuEntryKind::Command && unsigned(entry.id) == command && entry.text)
            return QString::fromUtf16(entry.text);
    }
    for (const ExtendedCommandText& entry : kExtendedCommandTexts) {
        if (entry.command == command)
            return QString::fromUtf16(entry.text);
    }
    return {};
}

CPopupManeger::CPopupManeger()
{
    ResetListDefaults();
    ResetEditorDefaults();
}

CPopupManeger::~CPopupManeger()
{
    // A menu built without a parent is this manager's own.
    if (menu_ && menu_->parent() == nullptr)
        delete menu_;
}

int CPopupManeger::ResetListDefaults()
{
    listIds.assign(std::begin(kDefaultListIds), std::end(kDefaultListIds));
    return int(listIds.size());
}

int CPopupManeger::ResetEditorDefaults()
{
    editorIds.assign(std::begin(kDefaultEditorIds), std::end(kDefaultEditorIds));
    return int(editorIds.size());
}

QMenu* CPopupManeger::BuildPopupMenu(QWidget* parent)
{
    delete menu_;
    menu_ = new QMenu(parent);
    menu_->setObjectName(u"editor-popup"_s);
    for (const unsigned id : editorIds) {
        if (id == kSeparator)
            menu_->addSeparator();
        else
            menu_->addAction(MailCommandDisplayText(id))->setObjectName(QString::number(id));
    }
    return menu_;
}

QMenu* CPopupManeger::BuildListPopupMenu(QWidget* parent)
{
    delete menu_;
    menu_ = new QMenu(parent);
    menu_->setObjectName(u"list-popup"_s);
    for (const unsigned id : listIds) {
        if (id == kSeparator) {
            menu_->addSeparator();
        } else if (id == kMoveSubmenuCommand) {
            CMoveManeger& moves = TheMoveManager();
            moves.BuildMenu();
            QMenu* submenu = MakeMoveMenu(moves, menu_).release();
            submenu->setTitle(DefaultMoveOnMoveMenu != 0 ? u"移動(&M)"_s : u"コピー(&C)"_s);
            menu_->addMenu(submenu)->setObjectName(QString::number(id));
        } else {
            menu_->addAction(MailCommandDisplayText(id))->setObjectName(QString::number(id));
        }
    }
    return menu_;
}

int CPopupManeger::TrackPopup(int x, int y, QWidget* owner, bool listMenu)
{
    if (!menu_)
        return 0;
    (void)owner;
    tracking_ = listMenu ? kListMenu : kEditorMenu;
    const QAction* chosen = menu_->exec(QPoint(x, y));
    tracking_ = kIdle;
    return chosen ? chosen->objectName().toInt() : 0;
}

CPopupManeger& ThePopupManager()
{
    static CPopupManeger manager;
    return manager;
}
