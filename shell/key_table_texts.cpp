/*
 * Turns command numbers and key assignments into the texts shown in menus and key lists. Fixed
 * rows cover the extended commands, while FillMenuCommandTables reads the two menu bars given to
 * SetMenus into tables of command and label. The lookup methods take a label from a table or a
 * live menu item, and most can append the text of the command's preferred key after a tab.
 * ApplyKeyTexts and RefreshToolMenuKeyTexts write such texts back into the items. SetMenus has to
 * come before FillMenuCommandTables, and lookups in the menu tables find nothing until both have
 * run.
 */
#include "shell/key_table.h"

#include "extensions/macro_flags.h"
#include "foundation/frame_settings.h"
#include "foundation/system_helpers.h"
#include "mail/mark_manager.h"
#include "platform/virtual_keys.h"
#include "resources/string_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <array>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// One fixed row: a command number and its label. The label must be null-terminated, since
// ToRecords measures it by its terminator.
struct ExtCommandRow {
    quint16 command;
    const char16_t* text;
};

// Labels of the composer's extended commands for the Japanese interface. 34377 and 34397 also
// stand in kMailExtRows, and GetAnyCommandText asks this table first, so its wording wins there.
constexpr ExtCommandRow kComposerExtRows[] = {
    {32790, u"検索文字列入力"},
    {32850, u"次を検索"},
    {32792, u"前を検索"},
    {32920, u"ポップアップメニュー"},
    {33021, u"選択状態で貼り付け"},
    {33023, u"履歴から貼り付け"},
    {33024, u"現在の履歴貼り付け"},
    {33025, u"次の履歴貼り付け"},
    {33026, u"前の履歴貼り付け"},
    {33031, u"ファイル : 削除"},
    {33032, u"ファイル : 名前の変更"},
    {33033, u"登録 : ファイルリスト"},
    {33065, u"上書き許可"},
    {34464, u"保存 : 自動整形ON/OFF"},
    {34465, u"復元 : 自動整形ON/OFF"},
    {34466, u"ON : 自動整形"},
    {34467, u"OFF : 自動整形"},
    {33168, u"設定 : 自動整形"},
    {33169, u"設定 : 整形インデント"},
    {33174, u"設定 : 半角英数前後に空白挿入"},
    {33221, u"アンカーの設定"},
    {33222, u"アンカー間を選択"},
    {33223, u"保存確認せずに閉じる"},
    {34273, u"クリップボードをクリア"},
    {34283, u"メーラー部へ切替え"},
    {34377, u"コンテキストメニュー"},
    {34394, u"件名にする"},
    {34669, u"件名をクリア"},
    {34670, u"件名をコピー"},
    {34397, u"表示 : 拡張メニューバー"},
    {34402, u"ON : 外部エディタ自動起動"},
    {34403, u"OFF : 外部エディタ自動起動"},
    {34432, u"ON : HTMLエディタ自動起動"},
    {34433, u"OFF : HTMLエディタ自動起動"},
    {34453, u"文字列選択開始"},
    {34452, u"文字列選択終了"},
    {34459, u"フォーカス : メッセージ作成画面へ"},
    {34460, u"フォーカス : テンプレート画面へ"},
    {34461, u"フォーカス : 宛先ボックスへ"},
    {34462, u"フォーカス : 件名ボックスへ"},
    {32834, u"外部ツールの実行"},
    {32969, u"拡張メニュー1"},
    {32970, u"拡張メニュー2"},
    {32971, u"拡張メニュー3"},
    {32972, u"拡張メニュー4"},
    {32973, u"拡張メニュー5"},
    {32974, u"拡張メニュー6"},
    {32975, u"拡張メニュー7"},
    {32976, u"拡張メニュー8"},
    {32977, u"拡張メニュー9"},
    {32978, u"拡張メニュー10"},
    {32979, u"拡張メニュー11"},
    {32980, u"拡張メニュー12"},
    {32981, u"拡張メニュー13"},
    {32982, u"拡張メニュー14"},
    {32983, u"拡張メニュー15"},
    {32984, u"拡張メニュー16"},
    {32985, u"拡張メニュー17"},
    {32986, u"拡張メニュー18"},
    {32987, u"拡張メニュー19"},
    {32988, u"拡張メニュー20"},
};

// Labels of the mail window's extended commands. GetEntryText addresses them by row, so the order
// here is the order a caller sees when it counts through the rows. The labels of 33211 to 33218
// are only starting values, which GetEntryText hands to the mark manager.
constexpr ExtCommandRow kMailExtRows[] = {
    {33211, u"マーク1(&1)"},
    {33212, u"マーク2(&2)"},
    {33213, u"マーク3(&3)"},
    {33214, u"マーク4(&4)"},
    {33215, u"マーク5(&5)"},
    {33216, u"マーク6(&6)"},
    {33217, u"マーク7(&7)"},
    {33218, u"マーク8(&8)"},
    {33220, u"マーク解除(&0)"},
    {33171, u"アドレス帳へ登録(&B)..."},
    {35234, u"迷惑メール...追加 受信せずに削除(&M)..."},
    {35283, u"迷惑メール...追加 受信してごみ箱へ(&T)..."},
    {33131, u"削除(&D)"},
    {33775, u"メールの削除(&D)"},
    {33170, u"再読込み(&Y)"},
    {33184, u"ごみ箱を空にする(&E)"},
    {33703, u"メールを読む : 次へ(&N)"},
    {33704, u"メールを読む : 前へ(&P)"},
    {33705, u"メールを読む : 次の未読へ(&A)"},
    {33706, u"メールを読む : 前の未読へ(&B)"},
    {34454, u"メールを読む : 次の頁へ(&A)"},
    {34455, u"メールを読む : 前の頁へ(&B)"},
    {33707, u"次の未読へ(&T)"},
    {33708, u"前の未読へ(&R)"},
    {33771, u"次のメールへ(&N)"},
    {33772, u"前のメールへ(&P)"},
    {33773, u"先頭のメールへ(&T)"},
    {33774, u"最後のメールへ(&E)"},
    {34443, u"メールを読む : 次の新着へ(&A)"},
    {34440, u"メールを読む : 前の新着へ(&B)"},
    {34437, u"先頭の新着メールへ(&T)"},
    {34438, u"最終の新着メールへ(&L)"},
    {34441, u"次の新着メールへ(&N)"},
    {34442, u"前の新着メールへ(&P)"},
    {33792, u"Idジャンプ : 次へ(&N)"},
    {33793, u"Idジャンプ : 前へ(&P)"},
    {33794, u"Idジャンプ : 次の参照へ(&N)"},
    {33795, u"Idジャンプ : 前の参照へ(&P)"},
    {33711, u"メール編集 : ヘッダ書換え許可(&H)"},
    {33715, u"HTMLメールを表示(&T)"},
    {33112, u"中止(&S)"},
    {33113, u"切断(&D)"},
    {33796, u"そのまま転送(&T)"},
    {34373, u"添付ファイルとして転送(&A)"},
    {34380, u"そのまま転送形式で待ちへ(&T)"},
    {34251, u"移動(&M)"},
    {34274, u"設定 : 定期的に受信(&T)"},
    {34275, u"解除 : 定期的に受信(&F)"},
    {34276, u"有効 : ダイヤルアップ接続指定(&E)"},
    {34277, u"無効 : ダイヤルアップ接続指定(&D)"},
    {34278, u"有効 : 自動切断指定(&E)"},
    {34279, u"無効 : 自動切断指定(&D)"},
    {34448, u"送受信(&C)"},
    {34449, u"送信後巡回して受信(&R)"},
    {34450, u"巡回して送受信(&T)"},
    {34280, u"巡回して送信(&E)"},
    {34281, u"ダイヤルアップ接続(&C)"},
    {34446, u"このアカウントから受信(&R)"},
    {34447, u"このアカウントの待ちメッセージを送信(&S)"},
    {34286, u"ビューを開く(&B)"},
    {34378, u"結合してビューを開く(&M)"},
    {34444, u"外部ビューワ(&V)"},
    {34289, u"このフォルダプロパティで新規メッセージ(&N)"},
    {34296, u"このフォルダプロパティで返信(&R)"},
    {34429, u"このフォルダプロパティで全員へ返信(&A)"},
    {34294, u"この宛先へメッセージ作成(&N)"},
    {34295, u"この宛先へ返信(&P)"},
    {34338, u"このフォルダを開く(&O)"},
    {34339, u"未読メッセージをすべて選択(&U)"},
    {34381, u"未読メッセージを１個選択(&O)"},
    {34340, u"既読メッセージをすべて選択(&R)"},
    {34341, u"メッセージをすべて選択(&M)"},
    {34342, u"選択中のメッセージを削除(&D)"},
    {34343, u"現在のフォルダをコンパクション(&C)"},
    {34377, u"コンテキストメニュー(&C)"},
    {34397, u"表示 : 拡張メニューバー"},
    {34399, u"この画面レイアウトで表示"},
    {34436, u"HTML形式での送信許可"},
    {34434, u"ON : HTML形式での送信許可"},
    {34435, u"OFF : HTML形式での送信許可"},
    {34445, u"Korvi最小化"},
    {34456, u"フォーカス : ビュー画面へ"},
    {34457, u"フォーカス : リスト画面へ"},
    {34458, u"フォーカス : フォルダ画面へ"},
    {34468, u"保存 : 検索条件"},
    {34469, u"復元 : 検索条件"},
    {34470, u"保存 : クエリー条件"},
    {34471, u"復元 : クエリー条件"},
    {34472, u"ON : メール編集"},
    {34473, u"OFF : メール編集"},
    {34478, u"ON : メール編集+ヘッダ編集"},
    {34479, u"OFF : メール編集+ヘッダ編集"},
    {34476, u"保存 : メール編集+ヘッダ編集"},
    {34477, u"復元 : メール編集+ヘッダ編集"},
    {34676, u"ON : スレッド編集"},
    {34677, u"OFF : スレッド編集"},
    {34678, u"保存 : スレッド編集"},
    {34679, u"復元 : スレッド編集"},
    {34486, u"振り分け設定(&R)..."},
    {34487, u"フィルタ設定(&F)..."},
    {34492, u"このスレッドを選択(&S)"},
    {34493, u"このスレッドの未読を無視(&K)"},
    {34494, u"このスレッドを開く(&O)"},
    {34495, u"このスレッドを閉じる(&C)"},
    {34496, u"このスレッドの先頭へ(&T)"},
    {34497, u"このスレッドの最終へ(&E)"},
    {35205, u"次のアカウント/フォルダタブへ(&N)"},
    {35206, u"前のアカウント/フォルダタブへ(&P)"},
    {35207, u"アカウント/フォルダタブ0(固定)表示(&0)"},
    {35208, u"アカウント/フォルダタブ1表示(&1)"},
    {35209, u"アカウント/フォルダタブ2表示(&2)"},
    {35210, u"アカウント/フォルダタブ3表示(&3)"},
    {35211, u"アカウント/フォルダタブ4表示(&4)"},
    {35212, u"アカウント/フォルダタブ5表示(&5)"},
    {35213, u"アカウント/フォルダタブ6表示(&6)"},
    {35214, u"アカウント/フォルダタブ7表示(&7)"},
    {35215, u"アカウント/フォルダタブ8表示(&8)"},
    {35216, u"アカウント/フォルダタブ9表示(&9)"},
    {35217, u"アカウント/フォルダタブ10表示(&10)"},
    {35218, u"アカウント/フォルダタブ11表示(&11)"},
    {35219, u"アカウント/フォルダタブ12表示(&12)"},
    {35220, u"アカウント/フォルダタブ13表示(&13)"},
    {35221, u"アカウント/フォルダタブ14表示(&14)"},
    {35222, u"アカウント/フォルダタブ15表示(&15)"},
    {35223, u"アカウント/フォルダタブ16表示(&16)"},
    {35224, u"アカウント/フォルダタブ17表示(&17)"},
    {35225, u"アカウント/フォルダタブ18表示(&18)"},
    {35226, u"アカウント/フォルダタブ19表示(&19)"},
    {35227, u"アカウント/フォルダタブ20表示(&20)"},
};

// Used instead of kComposerExtRows when EnglishUiSwitch is 1. A command without a row here has an
// empty text in that table, and GetAnyCommandText then goes on to the mail rows.
constexpr ExtCommandRow kEnglishComposerExtRows[]
    = {{32790, u"Find What"}, {32850, u"Find Next"}, {32792, u"Find Previous"}, {32920, u"Popup Menu"}};

// The characters whose keys depend on the keyboard layout, in the order of the key list.
constexpr char16_t kLayoutCharacters[] = u"<>[]@\\";
// Leaves out the terminating null that the literal adds to kLayoutCharacters; the two must change
// together.
constexpr int kLayoutKeyCount = 6;
constexpr int kLayoutSlot = 36 + 12 + 3;  // after letters, digits, F-keys, Insert, Delete, BackSp

// The mark commands form one unbroken run: 33749 to 33756 go to the next message of marks 0 to 7,
// 33757 to 33764 to the previous one, then 33765 and 33766 stand for all marks. The range tests
// and the subtractions below depend on this layout.
constexpr int kFirstMarkNextCommand = 33749;
constexpr int kFirstMarkPreviousCommand = 33757;
constexpr int kAllMarksNextCommand = 33765;
constexpr int kAllMarksPreviousCommand = 33766;
constexpr int kMacroRecordCommand = 32808;
// The composer menu item after which FillMenuCommandTables inserts the user tools; without that
// item in the menu the table gets no tool rows.
constexpr int kComposerToolsAfter = 34430;
constexpr int kAllMarksStringId = 59639;
constexpr int kUserToolStringId = 59443;

// Converts fixed rows to the record form that the menu tables use, so that RecordText can search
// both. A label longer than the record's buffer is cut.
std::vector<CommandNameRecord> ToRecords(std::span<const ExtCommandRow> rows)
{
    std::vector<CommandNameRecord> records(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        records[i].command = rows[i].command;
        const QStringView text(rows[i].text);
        // At most kTextLength - 1 units are copied, so the last element of the value-initialised
        // record stays zero and ends the text.
        std::copy_n(text.utf16(), std::min<qsizetype>(text.size(), CommandNameRecord::kTextLength - 1),
                    records[i].text);
    }
    return records;
}

// Searches from the front, so the first record of a command wins. An unknown command and a record
// without a label both give an empty string, which callers take as "ask elsewhere".
QString RecordText(std::span<const CommandNameRecord> table, quint32 command)
{
    for (const CommandNameRecord& record : table) {
        if (record.command == command)
            return QString::fromUtf16(record.text);
    }
    return {};
}

// Stores only the label: "Open\tCtrl+O" becomes "Open". Keys are looked up afresh when a text is
// made, so a key kept here would go stale.
void SetRecordText(CommandNameRecord& record, QStringView text)
{
    // Clearing the whole buffer first both ends the new label and removes the tail of a longer
    // one, as when RefreshToolCommandNames renames a record.
    std::fill(std::begin(record.text), std::end(record.text), u'\0');
    const QStringView label = text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
    std::copy_n(label.utf16(), std::min<qsizetype>(label.size(), CommandNameRecord::kTextLength - 1), record.text);
}

QString WithoutMnemonic(const QString& text)
{
    // StripMenuMnemonic hands back the mnemonic character through this reference; it is not needed
    // here.
    char mnemonic = 0;
    return StripMenuMnemonic(text, mnemonic);
}

// The composer's own cut: before the "(&" in Japanese, every "&" removed in English.
QString ComposerWithoutMnemonic(const QString& text)
{
    if (EnglishUiSwitch == 1)
        return QString(text).remove(u'&');
    // Everything from the bracket on is dropped, not just the mnemonic: "登録(&B)..." becomes "登録"
    // and loses its dots too. The bound i + 1 keeps the look at the following character inside the
    // text, and an empty text passes through unchanged.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'(' && (text[i + 1] == u'&' || text[i + 1] == QChar(0x1E)))
            return text.left(i);
    }
    return text;
}

// The text of the key preferred for the command, empty when it has none. Callers pass extended as
// 0 for commands of the menus and 1 for those of the extended rows.
QString KeyPart(const CAccTblManeger& table, quint32 command, int extended)
{
    const int index = table.FindPreferredKeyEntry(command, extended);
    if (index < 0)
        return {};
    return MakeAccelKeyText(table.Entries()[index]);
}

// Replaces whatever key part the text has. "Open\tCtrl+O" with "Ctrl+P" gives "Open\tCtrl+P"; with
// an empty key it gives plain "Open", which is how a removed key disappears from a menu item.
QString WithKey(const QString& text, const QString& key)
{
    const QString label = text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
    return key.isEmpty() ? label : label + u'\t' + key;
}

// The codes are written in a fixed order, and the array size has to equal their number: 26 letters
// + 10 digits + 12 function keys + 3 editing keys + 6 layout keys + 9 navigation keys and Enter +
// 10 keypad digits + 6 others = 82. An added key needs a larger size here and in
// AssignableKeyCodes, or the writes run past the end.
std::array<quint32, 82> MakeAssignableKeyCodes()
{
    std::array<quint32, 82> codes{};
    int at = 0;
    for (quint32 c = 'A'; c <= 'Z'; ++c)
        codes[at++] = c;
    for (quint32 c = '0'; c <= '9'; ++c)
        codes[at++] = c;
    for (quint32 c = VK_F1; c <= VK_F12; ++c)
        codes[at++] = c;
    codes[at++] = VK_INSERT;
    codes[at++] = VK_DELETE;
    codes[at++] = VK_BACK;
    for (const quint32 code : LayoutKeyCodes())
        codes[at++] = code;
    for (const quint32 code : {VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN})
        codes[at++] = code;
    for (quint32 c = VK_NUMPAD0; c <= VK_NUMPAD9; ++c)
        codes[at++] = c;
    for (const quint32 code : {VK_MULTIPLY, VK_ADD, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE, VK_SPACE})
        codes[at++] = code;
    return codes;
}

std::array<quint32, kLayoutKeyCount> MakeLayoutKeyCodes()
{
    std::array<quint32, kLayoutKeyCount> codes{};
    // VkKeyScanW returns the virtual key in the low byte and the shift state in the high byte;
    // only the key is kept. On a US layout "@" is Shift+2 and gives 0x0232, so the code stored is
    // 0x32, the key "2".
    for (int i = 0; i < kLayoutKeyCount; ++i)
        codes[i] = quint32(VkKeyScanW(kLayoutCharacters[i]) & 0xFF);
    return codes;
}

// Every command item of a menu bar in menu order, with its text.
void CollectMenuItems(const QMenu& menu, std::vector<std::pair<quint16, QString>>& items)
{
    for (QAction* action : menu.actions()) {
        // A submenu contributes its items at its own place, which keeps the menu order; the action
        // that opens it is not listed itself.
        if (QMenu* sub = action->menu()) {
            CollectMenuItems(*sub, items);
            continue;
        }
        const int id = action->data().toInt();
        // An action without a number reads as 0 and is left out. The upper bound makes the
        // narrowing to quint16 lossless.
        if (id > 0 && id <= 0xFFFF && !action->isSeparator())
            items.emplace_back(quint16(id), action->text());
    }
}

// Top-level actions that open no menu are passed over, and a null bar gives an empty list.
std::vector<std::pair<quint16, QString>> MenuItems(const QMenuBar* bar)
{
    std::vector<std::pair<quint16, QString>> items;
    if (!bar)
        return items;
    for (QAction* action : bar->actions()) {
        if (QMenu* menu = action->menu())
            CollectMenuItems(*menu, items);
    }
    return items;
}

// Relies on each command's action having the object name "command-" plus its number and being a
// descendant of the bar. Gives null when there is no bar or no such item.
QAction* FindItem(const QMenuBar* bar, quint32 command)
{
    return bar ? bar->findChild<QAction*>(u"command-"_s + QString::number(command)) : nullptr;
}

}  // namespace

std::span<const quint32> LayoutKeyCodes()
{
    // Worked out on the first call and kept, so the span stays valid, but a keyboard layout chosen
    // later does not change the codes.
    static const std::array<quint32, kLayoutKeyCount> codes = MakeLayoutKeyCodes();
    return codes;
}

std::span<const quint32> AssignableKeyCodes()
{
    static const std::array<quint32, 82> codes = MakeAssignableKeyCodes();
    return codes;
}

// Writes the modifiers in a fixed order, Alt first, then Ctrl, then Shift, followed by the key:
// all three with A give "Alt+Ctrl+Shift+A". A key with no name here leaves only the modifiers,
// such as "Ctrl+".
QString MakeAccelKeyText(const KeyAssignment& entry)
{
    QString text;
    if (entry.modifiers & CAccTblManeger::kAltHeld)
        text += u"Alt+"_s;
    // Alt is already written, so it is masked out; otherwise Alt together with Ctrl or Shift would
    // match no case.
    switch (entry.modifiers & ~CAccTblManeger::kAltHeld) {
    case CAccTblManeger::kCtrlHeld:
        text += u"Ctrl+"_s;
        break;
    case CAccTblManeger::kShiftHeld:
        text += u"Shift+"_s;
        break;
    case CAccTblManeger::kCtrlHeld | CAccTblManeger::kShiftHeld:
        text += u"Ctrl+Shift+"_s;
        break;
    default:
        break;
    }
    const quint32 key = entry.key & 0xFFFF;
    const auto layout = LayoutKeyCodes();
    // Letters and digits are tested before the layout keys, because a layout character can share
    // its key with a digit. On a US layout the code of "@" is therefore shown as "2".
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return text + QChar(char16_t(key));
    // The position in the code list is also the position in kLayoutCharacters. If two characters
    // share a key, the earlier one is shown.
    if (const auto at = std::ranges::find(layout, key); at != layout.end())
        return text + QChar(kLayoutCharacters[at - layout.begin()]);
    if (key >= VK_F1 && key <= VK_F12)
        return text + u'F' + QString::number(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return text + u"テンキー "_s + QString::number(key - VK_NUMPAD0);
    switch (key) {
    case VK_INSERT:
        return text + u"Insert"_s;
    case VK_DELETE:
        return text + u"Delete"_s;
    case VK_BACK:
        return text + u"BackSp"_s;
    case VK_HOME:
        return text + u"Home"_s;
    case VK_END:
        return text + u"End"_s;
    case VK_PRIOR:
        return text + u"PageUp"_s;
    case VK_NEXT:
        return text + u"PageDown"_s;
    case VK_LEFT:
        return text + u"←"_s;
    case VK_RIGHT:
        return text + u"→"_s;
    case VK_UP:
        return text + u"↑"_s;
    case VK_DOWN:
        return text + u"↓"_s;
    case VK_SPACE:
        return text + u"Space"_s;
    case VK_RETURN:
        return text + u"Enter"_s;
    case VK_MULTIPLY:
        return text + u"テンキー *"_s;
    case VK_ADD:
        return text + u"テンキー +"_s;
    case VK_SUBTRACT:
        return text + u"テンキー -"_s;
    case VK_DECIMAL:
        return text + u"テンキー ."_s;
    case VK_DIVIDE:
        return text + u"テンキー /"_s;
    default:
        return text;
    }
}

// Looks the entry up by index in the shared key table. An index out of range empties out and
// returns 0; otherwise the result is the text's length in UTF-16 units.
int MakeAccelKeyText(int index, QString& out)
{
    const auto entries = TheAccTblManeger().Entries();
    out = index >= 0 && index < int(entries.size()) ? MakeAccelKeyText(entries[index]) : QString();
    return int(out.size());
}

// The tool numbers lie in two separate blocks, 20 and 30 long. The gap between them holds other
// commands, such as 32969 to 32988 of kComposerExtRows, so a single range test would be wrong.
int IsToolCommandId(quint32 command)
{
    return (command >= 32851 && command <= 32870) || (command >= 32989 && command <= 33018) ? 1 : 0;
}

// Joins the two blocks into one count from 1 to 50: 32870 gives 20, 32989 gives 21 and 33018 gives
// 29 + 21 = 50. Any other command gives 0.
int GetToolNumber(quint32 command)
{
    if (command >= 32851 && command <= 32870)
        return int(command - 32851) + 1;
    if (command >= 32989 && command <= 33018)
        return int(command - 32989) + 21;
    return 0;
}

int IsMarkNavigationCommand(quint32 command)
{
    return command >= quint32(kFirstMarkNextCommand) && command <= quint32(kAllMarksPreviousCommand) ? 1 : 0;
}

// These four commands lie just past the range of IsMarkNavigationCommand, so GetMarkCommandText
// does not name them.
QString GetMarkCommandPlaceholderText(quint32 command)
{
    switch (command) {
    case 33767:
        return u"次のマークxへ"_s;
    case 33768:
        return u"前のマークxへ"_s;
    case 33769:
        return u"次のマークyへ"_s;
    case 33770:
        return u"前のマークyへ"_s;
    default:
        return {};
    }
}

QString GetRecordMenuText(bool keepMnemonic)
{
    const bool english = EnglishUiSwitch == 1;
    QString text;
    if (TheMacroRecordingFlags().recording)
        text = english ? u"&Stop Recording"_s : u"操作の記録終了(&R)"_s;
    else
        text = english ? u"&Start Recording"_s : u"操作の記録開始(&R)"_s;
    if (keepMnemonic)
        return text;
    // The cut is tied to the literals above: the English ones begin with "&", one character, and
    // the Japanese ones end in "(&R)", four. A literal with its mnemonic elsewhere would lose the
    // wrong part.
    return english ? text.mid(1) : text.chopped(4);
}

// The records are built once and live until the program ends, so the returned span may be kept.
std::span<const CommandNameRecord> CAccTblManeger::MailExtCommands() const
{
    static const std::vector<CommandNameRecord> records = ToRecords(kMailExtRows);
    return records;
}

std::span<const CommandNameRecord> CAccTblManeger::ComposerExtCommands() const
{
    // Both languages are built and kept, so each call follows the current value of
    // EnglishUiSwitch, and spans returned earlier stay valid.
    static const std::vector<CommandNameRecord> japanese = ToRecords(kComposerExtRows);
    static const std::vector<CommandNameRecord> english = ToRecords(kEnglishComposerExtRows);
    return EnglishUiSwitch == 1 ? std::span<const CommandNameRecord>(english) : japanese;
}

// Reads the label from the composer menu table, so it is empty for a command outside that menu and
// before FillMenuCommandTables has run.
QString CAccTblManeger::GetCommandText(quint32 command, bool keepMnemonic) const
{
    const QString text = RecordText(composerMenuCommands_, command);
    return keepMnemonic ? text : ComposerWithoutMnemonic(text);
}

QString CAccTblManeger::GetCommandTextWithKey(quint32 command, bool withKey) const
{
    const QString text = RecordText(ComposerExtCommands(), command);
    return withKey && !text.isEmpty() ? WithKey(text, KeyPart(*this, command, 1)) : text;
}

QString CAccTblManeger::GetCommandDisplayText(quint32 command, bool keepMnemonic) const
{
    // The mail menu table holds the mark commands with empty labels, so their text has to be
    // composed here instead of looked up.
    if (IsMarkNavigationCommand(command))
        return GetMarkCommandText(command, keepMnemonic, true);
    const QString text = RecordText(mailMenuCommands_, command);
    return keepMnemonic ? text : WithoutMnemonic(text);
}

QString CAccTblManeger::GetEntryText(int row, bool keepMnemonic) const
{
    const auto table = MailExtCommands();
    // A caller can count rows upwards from 0, but an empty result may also come from a row past
    // the end.
    if (row < 0 || row >= int(table.size()))
        return {};
    QString text = QString::fromUtf16(table[row].text);
    const int command = table[row].command;
    // The eight mark commands map to marks 0 to 7, so 33213 asks for mark 2. The text goes in
    // holding the table's label. 33220, which clears the mark, lies outside the range and keeps
    // its label.
    if (command >= 33211 && command <= 33218)
        TheMarkManager().GetMarkName(command - 33211, text);
    return keepMnemonic ? text : WithoutMnemonic(text);
}

QString CAccTblManeger::GetCommandTextWithKey2(quint32 command, bool keepMnemonic, bool withKey) const
{
    const auto table = MailExtCommands();
    for (int row = 0; row < int(table.size()); ++row) {
        if (table[row].command != command)
            continue;
        // Goes through GetEntryText instead of using the record directly, so that the mark
        // commands get the mark manager's names.
        const QString text = GetEntryText(row, keepMnemonic);
        return withKey && !text.isEmpty() ? WithKey(text, KeyPart(*this, command, 1)) : text;
    }
    return {};
}

// Reads the label from the live menu item, cut at the tab and to the length a record can hold, so
// the result matches what SetRecordText would store for the same item.
QString CAccTblManeger::MenuItemText(const QMenuBar* bar, quint32 command) const
{
    const QAction* item = FindItem(bar, command);
    if (!item)
        return {};
    const QString text = item->text();
    const qsizetype tab = text.indexOf(u'\t');
    return text.left(std::min<qsizetype>(tab < 0 ? text.size() : tab, CommandNameRecord::kTextLength - 1));
}

// With fromTable the label comes from the table as last filled, otherwise from the menu as it
// stands now. An unknown command stays empty instead of turning into a lone key.
QString CAccTblManeger::GetComposerMenuTextWithKey(quint32 command, bool fromTable) const
{
    const QString text = fromTable ? RecordText(composerMenuCommands_, command) : MenuItemText(composerMenu_, command);
    return text.isEmpty() ? text : WithKey(text, KeyPart(*this, command, 0));
}

QString CAccTblManeger::GetMailMenuTextWithKey(quint32 command, bool withPrefix, bool fromTable) const
{
    // Mark commands get no key part, and their text is limited to 60 characters. withPrefix has an
    // effect only for them.
    if (IsMarkNavigationCommand(command))
        return GetMarkCommandText(command, true, withPrefix).left(60);
    const QString text = fromTable ? RecordText(mailMenuCommands_, command) : MenuItemText(mailMenu_, command);
    return text.isEmpty() ? text : WithKey(text, KeyPart(*this, command, 0));
}

QString CAccTblManeger::GetMarkCommandText(quint32 command, bool keepMnemonic, bool withPrefix) const
{
    QString prefix;
    QString name;
    // Each range ends where the next one starts, so the subtraction gives a mark from 0 to 7:
    // 33759 is 33759 - 33757 = 2, the previous message of mark 2.
    if (command >= quint32(kFirstMarkNextCommand) && command < quint32(kFirstMarkPreviousCommand)) {
        prefix = u"次のマークへ : "_s;
        TheMarkManager().GetMarkName(int(command) - kFirstMarkNextCommand, name);
    } else if (command >= quint32(kFirstMarkPreviousCommand) && command < quint32(kAllMarksNextCommand)) {
        prefix = u"前のマークへ : "_s;
        TheMarkManager().GetMarkName(int(command) - kFirstMarkPreviousCommand, name);
    } else if (command == quint32(kAllMarksNextCommand)) {
        prefix = u"次のマークへ : "_s;
        name = StringTableText(kAllMarksStringId);
    } else if (command == quint32(kAllMarksPreviousCommand)) {
        prefix = u"前のマークへ : "_s;
        name = StringTableText(kAllMarksStringId);
    } else {
        return {};
    }
    // Only the name can carry a mnemonic, so it is stripped before the prefix is joined on.
    if (!keepMnemonic)
        name = WithoutMnemonic(name);
    return withPrefix ? prefix + name : name;
}

// Tries the mail menu, the composer menu, the composer's extended rows and the mail window's
// extended rows, and stops at the first text. For a command known in several places this order
// decides the wording.
QString CAccTblManeger::GetAnyCommandText(quint32 command) const
{
    QString text = GetMailMenuTextWithKey(command, true, true);
    if (text.isEmpty())
        text = GetComposerMenuTextWithKey(command, true);
    if (text.isEmpty())
        text = GetCommandTextWithKey(command, true);
    if (text.isEmpty())
        text = GetCommandTextWithKey2(command, true, true);
    // The label of the recording command depends on whether a recording is running, so the stored
    // label is replaced by the current one. mid(tab) starts at the tab itself and so keeps the key
    // part whole.
    if (command == kMacroRecordCommand && !text.isEmpty()) {
        const qsizetype tab = text.indexOf(u'\t');
        text = GetRecordMenuText(true) + (tab < 0 ? QString() : text.mid(tab));
    }
    return text;
}

// Gives a bracketed description such as "[コマンド : ...]" without mnemonic or key. It is empty for an
// index out of range and for an entry whose command has no text in any table.
QString CAccTblManeger::GetEntryDescription(int index) const
{
    if (index < 0 || index >= count_)
        return {};
    const KeyAssignment& entry = entries_[index];
    QString text;
    QString label;
    if (entry.kind == kMacroKey) {
        text = QString::fromUtf16(entry.macroName);
        label = u"マクロ : "_s;
    } else {
        // The first text that is not empty wins, composer before mail window, unlike
        // GetAnyCommandText, which starts with the mail menu. All four candidates are made before
        // the loop starts.
        for (const QString& candidate :
             {GetCommandText(entry.command, false), GetCommandTextWithKey(entry.command, false),
              GetCommandDisplayText(entry.command, false), GetCommandTextWithKey2(entry.command, false, false)}) {
            if (!candidate.isEmpty()) {
                text = candidate;
                break;
            }
        }
        label = entry.kind == kMenuCommandKey ? u"コマンド : "_s : u"拡張コマンド : "_s;
    }
    return text.isEmpty() ? QString() : u'[' + label + text + u']';
}

// Only takes up the bars; the command tables keep their old contents until FillMenuCommandTables
// runs. Both arguments may be the same bar, which SetMenuKeyTexts allows for.
void CAccTblManeger::SetMenus(QMenuBar* mailMenu, QMenuBar* composerMenu)
{
    mailMenu_ = mailMenu;
    composerMenu_ = composerMenu;
}

void CAccTblManeger::FillMenuCommandTables()
{
    composerMenuCommands_.clear();
    for (const auto& [command, text] : MenuItems(composerMenu_)) {
        // The recent files and the favourite folders are no commands to bind.
        if (command == 57616 || command == 32877 || IsToolCommandId(command))
            continue;
        CommandNameRecord record;
        record.command = command;
        SetRecordText(record, text);
        composerMenuCommands_.push_back(record);
        // All 50 tool commands are added here whether or not the menu shows them, so that each can
        // be given a key. That is why the loop skips tool items it meets in the menu: they would
        // be listed twice.
        if (command == kComposerToolsAfter) {
            for (quint32 tool = 32851; tool <= 33018; ++tool) {
                if (!IsToolCommandId(tool))
                    continue;
                CommandNameRecord toolRecord;
                toolRecord.command = quint16(tool);
                composerMenuCommands_.push_back(toolRecord);
            }
        }
    }
    // The tool records were added without a label, so this has to follow the composer loop.
    RefreshToolCommandNames();
    mailMenuCommands_.clear();
    for (const auto& [command, text] : MenuItems(mailMenu_)) {
        if (command == 57616 || command == 32877)
            continue;
        // Each mark's own next and previous commands stand for the two mark menus.
        if (command == 33748 || command == 33747) {
            // 33748 is replaced by 33749 to 33756 and 33765, and 33747 by 33757 to 33764 and
            // 33766. Their labels stay empty because GetMarkCommandText composes them on request,
            // so a renamed mark needs no refill of the table.
            const int first = command == 33748 ? kFirstMarkNextCommand : kFirstMarkPreviousCommand;
            for (int mark = 0; mark < 8; ++mark)
                mailMenuCommands_.push_back(CommandNameRecord{quint16(first + mark), {}});
            mailMenuCommands_.push_back(
                CommandNameRecord{quint16(command == 33748 ? kAllMarksNextCommand : kAllMarksPreviousCommand), {}});
            continue;
        }
        CommandNameRecord record;
        record.command = command;
        SetRecordText(record, text);
        mailMenuCommands_.push_back(record);
    }
}

void CAccTblManeger::RefreshToolCommandNames()
{
    // The last character of the string is dropped to make room for the tool number, so the string
    // must not be empty.
    const QString toolName = StringTableText(kUserToolStringId).chopped(1);
    for (CommandNameRecord& record : composerMenuCommands_) {
        if (!IsToolCommandId(record.command))
            continue;
        // A tool present in the menu takes its label from there; the others get the general name
        // with their number, 1 to 50. This may run again by itself after the menu has changed.
        QString text = MenuItemText(composerMenu_, record.command);
        if (text.isEmpty())
            text = toolName + QString::number(GetToolNumber(record.command));
        SetRecordText(record, text);
    }
}

void CAccTblManeger::ApplyKeyTexts(QMenuBar& bar) const
{
    // Every item, so that a key deleted from the table leaves its item too.
    for (QAction* item : bar.findChildren<QAction*>()) {
        // The search also finds actions that are not commands; the object name tells them apart.
        if (!item->objectName().startsWith(u"command-"_s))
            continue;
        const int command = item->data().toInt();
        // Mark items keep the text they have, since mark commands are shown without a key.
        if (command <= 0 || IsMarkNavigationCommand(quint32(command)))
            continue;
        const QString text = WithKey(item->text(), KeyPart(*this, quint32(command), 0));
        // Unchanged items are left alone, because setting a text makes the action report a change.
        if (text != item->text())
            item->setText(text);
    }
}

void CAccTblManeger::SetMenuKeyTexts(bool ownerDraw)
{
    // The menus draw their own key column (the frame's menu style), so the owner-drawn choice
    // changes nothing of the texts.
    (void)ownerDraw;
    // When both pointers name the same bar, it is handled once, as the mail menu.
    if (composerMenu_ && composerMenu_ != mailMenu_)
        ApplyKeyTexts(*composerMenu_);
    if (mailMenu_)
        ApplyKeyTexts(*mailMenu_);
}

// Rewrites only tool items that have an entry in the key table. An item whose last key was removed
// is not reached here; ApplyKeyTexts clears that one.
void CAccTblManeger::RefreshToolMenuKeyTexts()
{
    for (const KeyAssignment& entry : Entries()) {
        if (entry.kind != kMenuCommandKey || !IsToolCommandId(entry.command))
            continue;
        if (QAction* item = FindItem(composerMenu_, entry.command)) {
            // Passing false takes the label from the menu item itself, so a tool renamed in the
            // menu keeps its new name even if the table still has the old one. Several entries for
            // one tool give the same text, that of the preferred key.
            if (const QString text = GetComposerMenuTextWithKey(entry.command, false); !text.isEmpty())
                item->setText(text);
        }
    }
}
