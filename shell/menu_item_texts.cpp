/*
 * Looks up the Japanese text of a menu item by command id or by item data. GetBuiltinCommandText
 * tries the help links before its fixed table; GetPseudoItemText takes a submenu's text from the
 * caller's list or from fixed names. Both answer a number they do not know with an empty string.
 */
#include "shell/menu_item_texts.h"

#include "foundation/mailer_settings.h"
#include "shell/help_links.h"
#include "shell/main_frame.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, const char16_t*>, 11> kBuiltinCommandTexts{{
    {33850, u"移動メニューへ追加(&S)..."},
    {34666, u"メッセージを受信(&R)"},
    {34667, u"ブラウザで開く(&O)"},
    {34680, u"bbxをエディタで開く(&E)"},
    {34681, u"bbxをKorviで開く(&M)"},
    {33717, u"名前の変更(&R)"},
    {35203, u"タブバーへ追加(&A)..."},
    {35231, u"自動転送リストへ追加(&F)..."},
    {35235, u"IMAP4サーバーから再読込み(&E)"},
    {35237, u"修復(&V)"},
    {35296, u"簡易振り分け設定(&K)"},
}};

constexpr int kLastSubmenuText = 20;

}  // namespace

QString GetBuiltinCommandText(int id)
{
    if (CMainFrame::IsHelpLinkCommand(id)) {
        const std::vector<COhManeger::Link>& links = TheOhManager().Links();
        // The first help id gives index 0; an id in the help range but past the end of the list
        // gives an empty name.
        const size_t index = size_t(id - CMainFrame::ID_FIRST_HELP_LINK);
        return index < links.size() ? links[index].name : QString();
    }
    for (const auto& [command, text] : kBuiltinCommandTexts) {
        if (command == id)
            return QString::fromUtf16(text);
    }
    return {};
}

QString GetPseudoItemText(int data, const QStringList& submenuTexts)
{
    // value() returns an empty string past the end, so a short or default list is allowed.
    if (data >= 0 && data <= kLastSubmenuText)
        return submenuTexts.value(data);
    switch (data) {
    case kMoveOrCopyPseudoItem:
        // The move-or-copy submenu is named after what a plain choice in it does.
        return DefaultMoveOnMoveMenu != 0 ? QStringLiteral("移動(&M)") : QStringLiteral("コピー(&C)");
    case kBoardPseudoItem:
        return QStringLiteral("この掲示板から(&B)");
    case kNewsgroupPseudoItem:
        return QStringLiteral("このニュースグループから(&T)");
    default:
        return {};
    }
}
