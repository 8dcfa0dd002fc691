/*
 * Holds the program's main menu and three shorter menus as flat constant lists and hands each out
 * as a read-only span. An entry gives a kind, a command id, a text and an accelerator. Nesting
 * comes from order alone: a Popup opens a menu, what follows belongs to it, and the matching End
 * returns to the level above, so a reader walks the list in order and keeps track of its depth.
 * The accessors do no work and share no changing state; the lists are fixed when the program is
 * compiled.
 */
#include "resources/menu_table.h"

namespace {

using enum MenuEntryKind;

// Nine top-level menus, each a Popup with its End. The depth reaches three: 表示 opens 移動, which
// opens Idジャンプ. The two Ends after the フォーカス commands close フォーカス and then 移動. A lost End would
// put the later menus inside the current one. The ---- comments mark groups of features, not
// levels: the group on deleting and moving starts above the Popup of 編集 but ends before that
// menu's End, so a group cannot always be cut or moved as a block without upsetting the pairs.
constexpr MenuEntry kMainMenu[] = {
    {Popup, 0, u"ファイル(&F)", nullptr},
    {Command, 57600, u"新規メッセージ(&N)...", nullptr},
    {Command, 57601, u"開く(&O)...", "Ctrl+O"},
    {Command, 57602, u"閉じる(&C)", nullptr},
    {Command, 34287, u"すべてのビューを閉じる(&F)", nullptr},
    {Command, 57603, u"上書き保存(&S)", "Ctrl+S"},
    {Command, 57604, u"名前を付けて保存(&A)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    // ---- Import and export of messages
    {Command, 33114, u"インポート(&I)...", nullptr},
    {Command, 35289, u"スレッドをHTMLファイルに変換(&H)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    // ---- (end of import and export of messages)
    // ---- The composition's sending
    {Command, 33081, u"直ぐ送信", nullptr},
    {Command, 33210, u"すべて送信待ちへ(&B)", nullptr},
    // ---- (end of the composition's sending)
    {Separator, 0, nullptr, nullptr},
    {Command, 32877, u"よく使うディレクトリ&1", nullptr},
    {Command, 32878, u"よく使うディレクトリ&2", nullptr},
    {Command, 32879, u"よく使うディレクトリ&3", nullptr},
    {Command, 32880, u"よく使うディレクトリ&4", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 32791, u"ページレイアウトの設定(&Y)...", nullptr},
    {Command, 57607, u"印刷(&P)...", "Ctrl+P"},
    {Command, 57609, u"印刷プレビュー(&V)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {RecentFiles, kFirstRecentFile, nullptr, nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 57665, u"終了(&X)", nullptr},
    {End, 0, nullptr, nullptr},

    // ---- Deleting and moving messages
    {Popup, 0, u"編集(&E)", nullptr},
    {Command, 32803, u"すべてを選択(&A)", "Ctrl+A"},
    // ---- The composition's editing
    {Separator, 0, nullptr, nullptr},
    {Command, 34408, u"引用符付きコピー(&R)", "Alt+C"},
    {Command, 34407, u"引用符付き貼り付け(&H)", nullptr},
    {Command, 33021, u"選択状態で貼り付け", nullptr},
    {Command, 33023, u"クリップボードの履歴から貼り付け", nullptr},
    {Command, 33024, u"現在の履歴を貼り付け", nullptr},
    {Command, 33025, u"次の履歴を貼り付け", nullptr},
    {Command, 33026, u"前の履歴を貼り付け", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33719, u"メモ帳へコピー(&B)...", nullptr},
    {Command, 33166, u"整形(&S)", nullptr},
    {Command, 33168, u"自動整形", nullptr},
    {Command, 33169, u"整形インデント", nullptr},
    {Command, 33174, u"半角英数字前後に空白挿入モードのセット、または解除", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34394, u"件名にする(&J)", nullptr},
    {Command, 34669, u"件名をクリア(&L)", nullptr},
    {Command, 34670, u"件名をコピー(&Y)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34453, u"文字列選択開始/終了(&S)", nullptr},
    {Command, 34452, u"文字列選択終了(&N)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33221, u"アンカーの設定(&1)", nullptr},
    {Command, 33222, u"アンカー間を選択(&2)", nullptr},
    {Command, 33223, u"保存確認せずに閉じる(&W)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34400, u"外部エディタ(&X)", nullptr},
    {Command, 34430, u"HTMLエディタ(&T)", nullptr},
    {Command, 34402, u"ON : 外部エディタ自動起動", nullptr},
    {Command, 34403, u"OFF : 外部エディタ自動起動", nullptr},
    {Command, 34432, u"ON : HTMLエディタ自動起動", nullptr},
    {Command, 34433, u"OFF : HTMLエディタ自動起動", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33731, u"常用アイテムプロパティ(&P)...", nullptr},
    {Command, 33125, u"定型件名の登録(&B)...", nullptr},
    {Command, 33124, u"定型本文の登録(&T)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 57636, u"文字列の検索(&F)...", nullptr},
    {Command, 57641, u"文字列の置換(&E)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 32768, u"マーク行の設定/解除(&L)", nullptr},
    {Command, 32769, u"次のマーク行(&N)", nullptr},
    {Command, 32770, u"前のマーク行(&P)", nullptr},
    {Command, 32771, u"すべてのマーク行を解除(&C)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 32788, u"ジャンプ(&J)...", nullptr},
    {Command, 32826, u"日付(&D)", nullptr},
    {Command, 32827, u"時刻(&T)", nullptr},
    {Command, 32828, u"文字列(&S)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 32816, u"Invert Case(&I)", nullptr},
    {Command, 32817, u"Upper Case(&U)", nullptr},
    {Command, 32818, u"Lower Case(&L)", nullptr},
    {Command, 32819, u"Capitalize(&C)", nullptr},
    {Command, 32820, u"半角 → 全角(&Z)", nullptr},
    {Command, 32821, u"全角 → 半角(&H)", nullptr},
    {Command, 32822, u"ひらがな → 全角カタカナ(&K)", nullptr},
    {Command, 32825, u"全角カタカナ → ひらがな(&R)", nullptr},
    {Command, 32801, u"タブ → 空白(&S)", nullptr},
    {Command, 32802, u"空白 → タブ(&T)", nullptr},
    {Command, 32888, u"より自由な変換", nullptr},
    // ---- (end of the composition's editing)
    {Separator, 0, nullptr, nullptr},
    {Command, 33131, u"削除(&D)", nullptr},
    {Command, 34251, u"メールの移動", nullptr},
    {Command, 33126, u"再編集(&T)", nullptr},
    // ---- (end of deleting and moving messages)
    // ---- Folder commands of the folder tree
    {Separator, 0, nullptr, nullptr},
    {Command, 33128, u"新規フォルダ(&N)", nullptr},
    {Command, 33717, u"名前の変更(&R)", nullptr},
    {Command, 33716, u"フォルダプロパティ(&P)...", nullptr},
    {Command, 33850, u"移動メニューへ追加(&S)...", nullptr},
    {Command, 33184, u"ごみ箱を空にする(&E)", nullptr},
    {Command, 33115, u"コンパクション(&C)...", nullptr},
    {Command, 34343, u"現在のフォルダをコンパクション(&C)", nullptr},
    {Command, 34290, u"重複メッセージの削除(&D)", nullptr},
    // ---- (end of folder commands of the folder tree)
    // ---- The message list's marks, reply kinds, rereading and other commands
    {Separator, 0, nullptr, nullptr},
    {Popup, 0, u"マーク(&K)", nullptr},
    {Command, 33211, u"マーク1(&1)", nullptr},
    {Command, 33212, u"マーク2(&2)", nullptr},
    {Command, 33213, u"マーク3(&3)", nullptr},
    {Command, 33214, u"マーク4(&4)", nullptr},
    {Command, 33215, u"マーク5(&5)", nullptr},
    {Command, 33216, u"マーク6(&6)", nullptr},
    {Command, 33217, u"マーク7(&7)", nullptr},
    {Command, 33218, u"マーク8(&8)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33220, u"マーク解除(&0)", nullptr},
    {End, 0, nullptr, nullptr},
    {Popup, 0, u"返信アイコン(&I)", nullptr},
    {Command, 34360, u"返信済み", nullptr},
    {Command, 34361, u"転送済み", nullptr},
    {Command, 34368, u"解除", nullptr},
    {End, 0, nullptr, nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33170, u"再読込み(&Y)", nullptr},
    {Command, 33171, u"アドレス帳へ登録(&B)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33165, u"エクスポート(&B)...", nullptr},
    {Command, 33785, u"分割メッセージの再構成(&R)", nullptr},
    // ---- (end of the message list's marks, reply kinds, rereading and other commands)
    // ---- Joined messages
    {Command, 34378, u"結合してビューを開く(&M)", nullptr},
    // ---- (end of joined messages)
    // ---- Threads
    {Separator, 0, nullptr, nullptr},
    {Popup, 0, u"スレッド(&H)", nullptr},
    {Command, 34492, u"このスレッドを選択(&S)", nullptr},
    {Command, 34493, u"このスレッドの未読を無視(&K)", nullptr},
    {Command, 34494, u"このスレッドを開く(&O)", nullptr},
    {Command, 34495, u"このスレッドを閉じる(&C)", nullptr},
    {Command, 34496, u"このスレッドの先頭へ(&T)", nullptr},
    {Command, 34497, u"このスレッドの最終へ(&E)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34498, u"このスレッドを無視", nullptr},
    {Command, 34499, u"このスレッドに注目", nullptr},
    {Command, 34376, u"スレッドを切断(&X)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34676, u"ON : スレッド編集", nullptr},
    {Command, 34677, u"OFF : スレッド編集", nullptr},
    {End, 0, nullptr, nullptr},
    // ---- (end of threads)
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"表示(&V)", nullptr},
    // ---- Tab-bar commands
    {Command, 35205, u"次のタブ(&N)", nullptr},
    {Command, 35206, u"前のタブ(&P)", nullptr},
    {Command, 35204, u"タブを削除(&D)", nullptr},
    {Separator, 0, nullptr, nullptr},
    // ---- (end of tab-bar commands)
    {Popup, 0, u"最大化(&M)", nullptr},
    {Command, 33204, u"ビュー画面(&T)", nullptr},
    {Command, 33205, u"リスト画面(&L)", nullptr},
    {Command, 33207, u"横方向(&H)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34398, u"元に戻す(&R)", nullptr},
    {End, 0, nullptr, nullptr},
    // ---- The mail window beside the composers
    {Command, 33738, u"上下に２個並べて表示(&U)", nullptr},
    {Command, 33739, u"左右に２個並べて表示(&L)", nullptr},
    // ---- (end of the mail window beside the composers)
    // ---- The message list's sort orders
    {Popup, 0, u"ソート(&O)", nullptr},
    {Command, 34369, u"マーク順(&M)", nullptr},
    {Command, 34370, u"返信済み順(&R)", nullptr},
    {Command, 34371, u"転送済み順(&F)", nullptr},
    {Command, 34372, u"未返信/転送順(&U)", nullptr},
    {Command, 34500, u"未読順(&N)", nullptr},
    {Command, 34501, u"既読順(&E)", nullptr},
    {Command, 34502, u"注目スレッド順(&W)", nullptr},
    {Command, 34503, u"無視スレッド順(&I)", nullptr},
    {Command, 34504, u"添付ファイル付き順(&A)", nullptr},
    {End, 0, nullptr, nullptr},
    // ---- (end of the message list's sort orders)
    // ---- The reading view's display switches
    {Separator, 0, nullptr, nullptr},
    {Command, 33158, u"ヘッダ表示の調整(&A)", nullptr},
    {Command, 33160, u"EUCコードと解釈して表示", nullptr},
    {Command, 33715, u"HTMLメールを表示、または解除", nullptr},
    {Command, 33710, u"メール編集(&G)", nullptr},
    {Command, 33711, u"メール編集 : ヘッダ書換え許可(&H)", nullptr},
    {Command, 33722, u"サウンド再生(&L)", nullptr},
    {Command, 33721, u"サウンド停止(&O)", nullptr},
    // ---- Mail-edit switches, the mail window's folder and layout
    {Command, 34472, u"ON : メール編集", nullptr},
    {Command, 34473, u"OFF : メール編集", nullptr},
    {Command, 34478, u"ON : メール編集+ヘッダ編集", nullptr},
    {Command, 34479, u"OFF : メール編集+ヘッダ編集", nullptr},
    {Command, 34476, u"保存 : メール編集+ヘッダ編集", nullptr},
    {Command, 34477, u"復元 : メール編集+ヘッダ編集", nullptr},
    {Command, 34338, u"このフォルダを開く(&O)", nullptr},
    {Command, 34399, u"この画面レイアウトで表示", nullptr},
    {Command, 34283, u"メーラー部へ切替え", nullptr},
    // ---- (end of mail-edit switches, the mail window's folder and layout)
    // ---- (end of the reading view's display switches)
    // ---- Threads
    {Popup, 0, u"スレッド(&H)", nullptr},
    {Command, 34490, u"すべてのスレッドを開く(&O)", nullptr},
    {Command, 34491, u"すべてのスレッドを閉じる(&C)", nullptr},
    {End, 0, nullptr, nullptr},
    // ---- (end of threads)
    {Separator, 0, nullptr, nullptr},
    {Command, 33777, u"前に戻る(&P)", "Alt+Left"},
    {Command, 33776, u"次に進む(&N)", "Alt+Right"},
    // ---- Moving through messages, new mail and focus
    {Popup, 0, u"移動(&G)", nullptr},
    {Command, 33707, u"次の未読へ(&T)", nullptr},
    {Command, 33708, u"前の未読へ(&R)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33748, u"次のマークへ(&E)", nullptr},
    {Command, 33747, u"前のマークへ(&V)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Popup, 0, u"Idジャンプ(&I)", nullptr},
    {Command, 33792, u"Idジャンプ : 次へ(&N)", nullptr},
    {Command, 33793, u"Idジャンプ : 前へ(&P)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33794, u"Idジャンプ : 次の参照へ(&N)", nullptr},
    {Command, 33795, u"Idジャンプ : 前の参照へ(&P)", nullptr},
    {End, 0, nullptr, nullptr},
    {Popup, 0, u"新着メール(&W)", nullptr},
    {Command, 34437, u"先頭の新着メールへ(&T)", nullptr},
    {Command, 34438, u"最終の新着メールへ(&L)", nullptr},
    {Command, 34441, u"次の新着メールへ(&N)", nullptr},
    {Command, 34442, u"前の新着メールへ(&P)", nullptr},
    {End, 0, nullptr, nullptr},
    {Popup, 0, u"フォーカス(&F)", nullptr},
    {Command, 34456, u"フォーカス : ビュー画面へ(&V)", nullptr},
    {Command, 34457, u"フォーカス : リスト画面へ(&L)", nullptr},
    {Command, 34458, u"フォーカス : フォルダ画面へ(&F)", nullptr},
    {Command, 34459, u"フォーカス : メッセージ作成画面へ(&M)", nullptr},
    {Command, 34460, u"フォーカス : テンプレート画面へ(&T)", nullptr},
    {Command, 34461, u"フォーカス : 宛先ボックスへ(&A)", nullptr},
    {Command, 34462, u"フォーカス : 件名ボックスへ(&S)", nullptr},
    {End, 0, nullptr, nullptr},
    {End, 0, nullptr, nullptr},
    // ---- (end of moving through messages, new mail and focus)
    {Separator, 0, nullptr, nullptr},
    {Command, 32780, u"フォント(&F)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 32806, u"ルーラー(&R)", nullptr},
    {Command, 32807, u"行番号(&N)", nullptr},
    // ---- The composer's header bar
    {Command, 34684, u"宛先部レイアウト(&L)...", nullptr},
    // ---- (end of the composer's header bar)
    {End, 0, nullptr, nullptr},

    // ---- Mail commands: reply, forward, read marks, the list's order, the source
    {Popup, 0, u"メール(&L)", nullptr},
    // ---- The frame's new message
    {Command, 33089, u"新規メッセージ(&M)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    // ---- (end of the frame's new message)
    {Command, 33091, u"差出人へ返信(&E)", "Ctrl+R"},
    {Command, 33092, u"全員へ返信(&A)", nullptr},
    {Command, 33093, u"転送(&F)", nullptr},
    {Command, 33796, u"元のメールをそのまま転送", nullptr},
    {Command, 34373, u"添付ファイルとして転送(&A)", nullptr},
    {Command, 34289, u"このフォルダプロパティで新規メッセージ(&N)", nullptr},
    {Command, 34296, u"このフォルダプロパティで返信(&R)", nullptr},
    {Command, 34429, u"このフォルダプロパティで全員へ返信(&L)", nullptr},
    {Command, 34286, u"ビューを開く(&B)", nullptr},
    {Command, 34444, u"外部ビューワ(&V)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33116, u"既読にする(&K)", nullptr},
    {Command, 33117, u"未読にする(&U)", nullptr},
    {Command, 33775, u"現在選択中のメールを削除", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33191, u"スレッド表示(&T)", nullptr},
    {Command, 33782, u"新着順(&N)", nullptr},
    {Command, 33783, u"旧着順(&O)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 35294, u"ソース(&S)", nullptr},
    {End, 0, nullptr, nullptr},
    // ---- (end of mail commands)

    {Popup, 0, u"送受信(&M)", nullptr},
    {Command, 33111, u"メッセージの受信(&R)", "Ctrl+G"},
    {Command, 33175, u"選択して受信(&G)", nullptr},
    {Command, 33183, u"巡回して受信(&U)", "Ctrl+T"},
    {Command, 33192, u"定期的に受信(&J)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33090, u"待ちメッセージを送信(&S)", nullptr},
    // ---- Send and receive commands of the frame
    {Command, 34448, u"送信後受信(&A)", nullptr},
    {Command, 34449, u"送信後巡回して受信(&B)", nullptr},
    {Command, 34450, u"巡回して送受信(&C)", nullptr},
    {Command, 34280, u"巡回して送信(&E)", nullptr},
    {Command, 34446, u"このアカウントから受信(&E)...", nullptr},
    {Command, 34447, u"このアカウントの待ちメッセージを送信(&F)...", nullptr},
    // ---- (end of send and receive commands of the frame)
    {Separator, 0, nullptr, nullptr},
    // ---- News commands of the main frame
    {Command, 34292, u"マークしたメッセージを受信(&M)", nullptr},
    {Command, 34506, u"マークしたメッセージの本文を受信", nullptr},
    {Command, 34291, u"現在のアカウントのNNTPサーバーからニュースグループ一覧を取得、設定", nullptr},
    // ---- (end of news commands of the main frame)
    // ---- Newsgroup commands of the frame
    {Command, 34405, u"このニュースグループからメッセージを受信(&N)", nullptr},
    {Command, 34505, u"このニュースグループからメッセージ一覧を受信(&L)", nullptr},
    {Command, 34507, u"選択中のメッセージの本文を受信(&Y)", nullptr},
    {Command, 34511, u"投稿した記事をキャンセル(&X)", nullptr},
    // ---- (end of newsgroup commands of the frame)
    {Separator, 0, nullptr, nullptr},
    {Command, 33112, u"中止(&S)", nullptr},
    {Command, 33113, u"切断(&D)", nullptr},
    {Command, 34281, u"ダイヤルアップ接続(&C)", nullptr},
    // ---- Mode switches
    {Separator, 0, nullptr, nullptr},
    {Command, 35273, u"ログをとる(&G)", nullptr},
    {Command, 35269, u"SMTPログ(&S)", nullptr},
    {Command, 35270, u"POP3ログ(&P)", nullptr},
    {Command, 35271, u"NNTPログ(&N)", nullptr},
    {Command, 35272, u"IMAP4ログ(&I)", nullptr},
    {Command, 430, u"SOCKETログ(&O)", nullptr},
    // ---- (end of mode switches)
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"ツール(&T)", nullptr},
    {Command, 33094, u"アドレス帳(&B)...", nullptr},
    {Command, 33107, u"振り分け(&I)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 35231, u"自動転送リストへ追加(&F)...", nullptr},
    // ---- Auto-forward and IMAP4 switches, folder repair
    {Command, 35232, u"自動転送(&W)", nullptr},
    {Command, 35236, u"IMAP4オンラインモード(&O)", nullptr},
    {Command, 35237, u"フォルダの修復(&V)...", nullptr},
    // ---- (end of auto-forward and IMAP4 switches, folder repair)
    // ---- Query
    {Command, 33734, u"クエリー(&Q)...", nullptr},
    // ---- (end of query)
    // ---- Quick search
    {Command, 34374, u"クイック検索(&Q)...", nullptr},
    // ---- (end of quick search)
    {Separator, 0, nullptr, nullptr},
    {Command, 35233, u"受信せずに削除(&R)...", nullptr},
    {Command, 35282, u"受信してごみ箱へ(&T)...", nullptr},
    // ---- Spam and refusal lists from the selected message
    {Command, 35234, u"選択中のメールを受信せずに削除へ(&E)...", nullptr},
    {Command, 35283, u"選択中のメールを受信してごみ箱へ(&G)...", nullptr},
    // ---- (end of spam and refusal lists from the selected message)
    {Separator, 0, nullptr, nullptr},
    {Command, 33201, u"英文スペルチェック(&C)", nullptr},
    // ---- Plug-in commands
    {Separator, 0, nullptr, nullptr},
    {Command, 35202, u"プラグインマネージャ(&M)...", nullptr},
    // ---- (end of plug-in commands)
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"設定(&S)", nullptr},
    {Command, 33110, u"新規アカウント(&C)...", nullptr},
    {Command, 33150, u"アカウント設定(&A)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 32873, u"カスタマイズ(&C)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34790, u"標準の設定(&L)...", nullptr},
    {End, 0, nullptr, nullptr},

    // ---- The compositions' windows
    {Popup, 0, u"ウィンドウ(&W)", nullptr},
    {Command, 57650, u"重ねて表示(&C)", nullptr},
    {Command, 57651, u"上下に並べて表示(&T)", nullptr},
    {Command, 57652, u"左右に並べて表示(&V)", nullptr},
    {Command, 57649, u"アイコンの整列(&A)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 32961, u"すべてのファイルを閉じる", nullptr},
    {Command, 32962, u"すべてのファイルを保存", nullptr},
    {Separator, 0, nullptr, nullptr},
    {WindowList, kFirstWindowListCommand, nullptr, nullptr},
    {End, 0, nullptr, nullptr},
    // ---- (end of the compositions' windows)

    {Popup, 0, u"ヘルプ(&H)", nullptr},
    {Command, 57666, u"目次(&C)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 57664, u"バージョン情報(&A)...", nullptr},
    {End, 0, nullptr, nullptr},
};

// Unlike the main menu, this list starts with commands at the outermost level, with no Popup
// around them, so a reader must accept items at depth 0. ニュース is its one sub-menu, and the last
// entry closes ニュース, not the list. Command 33171 has the same id and text as in 編集 of the main
// menu: both places stand for one command, and a change of its id has to be made in both.
constexpr MenuEntry kAddressPopupMenu[] = {
    {Command, 33172, u"この宛先へメッセージ作成(&T)", nullptr},
    {Command, 34293, u"この宛先へ返信(&P)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33171, u"アドレス帳へ登録(&B)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33790, u"このIdのメッセージへ(&M)", nullptr},
    {Command, 33791, u"このIdを参照するメッセージへ(&R)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33740, u"コピー(&C)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Popup, 0, u"ニュース(&N)", nullptr},
    {Command, 34512, u"この人の発言に注目(&W)...", nullptr},
    {Command, 34513, u"この人の発言を無視(&G)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34514, u"このIdのメッセージを受信(&R)", nullptr},
    {End, 0, nullptr, nullptr},
};

// Two commands with a separator between them, all at the outermost level. There is no Popup, so
// there is no End either: an End closes a sub-menu and does not terminate a list. A reader that
// ran on until it met an End would go past these three entries, so the span's length has to stop
// it. A sub-menu added here needs both its Popup and its End.
constexpr MenuEntry kUrlPopupMenu[] = {
    {Command, 33742, u"ブラウザで開く(&O)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33743, u"コピー(&C)", nullptr},
};

// Menu 170: a composition tab's menu.
constexpr MenuEntry kWindowBarMenu[] = {
    {Command, 57602, u"閉じる(&C)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33091, u"差出人へ返信(&E)", nullptr},
    {Command, 33092, u"全員へ返信(&L)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 57603, u"上書き保存(&S)", nullptr},
    {Command, 57604, u"名前を付けて保存(&A)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33031, u"削除(&D)", nullptr},
    {Command, 33032, u"名前の変更(&F)...", nullptr},
    {Command, 33731, u"プロパティ(&P)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Popup, 0, u"登録(&R)", nullptr},
    {Command, 33033, u"ファイルリスト(&C)", nullptr},
    {End, 0, nullptr, nullptr},
};

}  // namespace

// Several commands here repeat ids of the main menu but differ in the rest. Reply 33091 and save
// 57603 have an accelerator there and null here, reply to all 33092 has the mnemonic L instead of
// A, and 33731 has the shorter text プロパティ. The id ties the entries together; text, mnemonic and
// accelerator belong to each table and have to be edited separately.
std::span<const MenuEntry> WindowBarMenuTable()
{
    // The same entries come back on every call, whatever the state of the tab. None of the values
    // in an entry says whether a command is enabled or checked, so a caller that needs such state
    // has to apply it itself. 登録 holds a single command, 33033, and still needs its own Popup and
    // End.
    return kWindowBarMenu;
}

// A reader must look at the kind before it uses the text: separators and Ends have a null text,
// and so do RecentFiles in ファイル and WindowList in ウィンドウ, which carry a named constant as their id.
// Popups, separators and Ends all have id 0, so 0 identifies no entry. Some switches come as two
// commands with an id each, such as 34402 for ON and 34403 for OFF, instead of one command that
// toggles.
std::span<const MenuEntry> MainMenuTable()
{
    // Ten commands in this list have an accelerator, written as plain text such as Alt+Left. For
    // the others the pointer is null, not an empty string, so it must be tested before use.
    // Accelerators belong to their table: Ctrl+O opens a file here but saves and closes in the
    // address book's list, and Ctrl+P prints here but shows properties there.
    return kMainMenu;
}

// Copy has the id 33740 in this menu and 33743 in the URL menu, with the same text in both, so
// entries are told apart by id and not by text. The mnemonic after the & is no key either: R
// stands at 33791 and again at 34514 inside ニュース.
std::span<const MenuEntry> AddressPopupMenuTable()
{
    // The length counts entries, not commands: 16 here, made up of nine commands, five separators,
    // one Popup and one End. It cannot serve as the number of items to show.
    return kAddressPopupMenu;
}

// The ids 33742 and 33743 occur in none of the other lists here, so a change to either does not
// touch another menu of this file. The texts are UTF-16 literals, while accelerators, where a list
// has them, are narrow strings; a new entry has to keep to these types.
std::span<const MenuEntry> UrlPopupMenuTable()
{
    // The span points at the array and copies nothing. The array and its string literals last as
    // long as the program, so a caller may keep the span or an entry's pointers, but it cannot
    // change the entries through them.
    return kUrlPopupMenu;
}
