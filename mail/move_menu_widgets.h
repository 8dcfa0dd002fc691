#pragma once
// The move menu as a window: the pop-up built from CMoveManeger's items, its commands carried by
// the actions (command ids as object names).

#include <QMenu>
#include <memory>

class CMoveManeger;

// The pop-up of the menu as last built, with the groups' submenus.
std::unique_ptr<QMenu> MakeMoveMenu(const CMoveManeger& manager, QWidget* parent = nullptr);
