#include "resources/menu_table.h"

namespace {

using enum MenuEntryKind;

constexpr MenuEntry kMainMenu[] = {
    {Popup, 0, u"ファイル(&F)", nullptr},
    {Command, 57600, u"新規メッセージ(&N)...", nullptr},
    {Command, 57601, u"開く(&O)...", "Ctrl+O"},
    {Command, 57602, u"閉じる(&C)", nullptr},
    {Command, 57603, u"上書き保存(&S)", "Ctrl+S"},
    {Command, 57604, u"名前を付けて保存(&A)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    // ---- The composition's sending
    {Command, 33081, u"直ぐ送信", nullptr},
    // ---- (end of the composition's sending)
    {Separator, 0, nullptr, nullptr},
    {Command, 32877, u"よく使うディレクトリ&1", nullptr},
    {Command, 32878, u"よく使うディレクトリ&2", nullptr},
    {Command, 32879, u"よく使うディレクトリ&3", nullptr},
    {Command, 32880, u"よく使うディレクトリ&4", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 57607, u"印刷(&P)...", "Ctrl+P"},
    {Command, 57609, u"印刷プレビュー(&V)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {RecentFiles, kFirstRecentFile, nullptr, nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 57665, u"終了(&X)", nullptr},
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"表示(&V)", nullptr},
    {Popup, 0, u"最大化(&M)", nullptr},
    {Command, 33204, u"ビュー画面(&T)", nullptr},
    {Command, 33205, u"リスト画面(&L)", nullptr},
    {Command, 33207, u"横方向(&H)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 34398, u"元に戻す(&R)", nullptr},
    {End, 0, nullptr, nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33777, u"前に戻る(&P)", "Alt+Left"},
    {Command, 33776, u"次に進む(&N)", "Alt+Right"},
    {Separator, 0, nullptr, nullptr},
    {Command, 32806, u"ルーラー(&R)", nullptr},
    {Command, 32807, u"行番号(&N)", nullptr},
    // ---- The composer's header bar
    {Command, 34684, u"宛先部レイアウト(&L)...", nullptr},
    // ---- (end of the composer's header bar)
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"送受信(&M)", nullptr},
    {Command, 33111, u"メッセージの受信(&R)", "Ctrl+G"},
    {Command, 33175, u"選択して受信(&G)", nullptr},
    {Command, 33183, u"巡回して受信(&U)", "Ctrl+T"},
    {Command, 33192, u"定期的に受信(&J)...", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 33090, u"待ちメッセージを送信(&S)", nullptr},
    {Separator, 0, nullptr, nullptr},
    // ---- News commands of the main frame
    {Command, 34292, u"マークしたメッセージを受信(&M)", nullptr},
    {Command, 34506, u"マークしたメッセージの本文を受信", nullptr},
    {Command, 34291, u"現在のアカウントのNNTPサーバーからニュースグループ一覧を取得、設定", nullptr},
    // ---- (end of news commands of the main frame)
    {Separator, 0, nullptr, nullptr},
    {Command, 33112, u"中止(&S)", nullptr},
    {Command, 33113, u"切断(&D)", nullptr},
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"ツール(&T)", nullptr},
    {Command, 35231, u"自動転送リストへ追加(&F)...", nullptr},
    // ---- Quick search
    {Command, 34374, u"クイック検索(&Q)...", nullptr},
    // ---- (end of quick search)
    {Separator, 0, nullptr, nullptr},
    {Command, 35233, u"受信せずに削除(&R)...", nullptr},
    {Command, 35282, u"受信してごみ箱へ(&T)...", nullptr},
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"設定(&S)", nullptr},
    {Command, 33110, u"新規アカウント(&C)...", nullptr},
    {Command, 33150, u"アカウント設定(&A)...", nullptr},
    {End, 0, nullptr, nullptr},

    {Popup, 0, u"ヘルプ(&H)", nullptr},
    {Command, 57666, u"目次(&C)", nullptr},
    {Separator, 0, nullptr, nullptr},
    {Command, 57664, u"バージョン情報(&A)...", nullptr},
    {End, 0, nullptr, nullptr},
};

}  // namespace

std::span<const MenuEntry> MainMenuTable()
{
    return kMainMenu;
}
