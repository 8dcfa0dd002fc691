/*
 * Finds Japanese message and label texts by numeric id with a binary search over a constexpr
 * array. The order that search needs is proved while compiling, so nothing is set up at run time.
 * Both public functions go through findEntry, so they agree on which ids exist.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringTableEntry {
    int id;
    const char16_t* text;
};

// Sorted by id, one entry a line.
constexpr StringTableEntry kStringTable[] = {
    {204, u"サーバー管理者に連絡してください。"},
    {208, u"ログオンユーザー名 %1 に対応したKorvi情報がありません。サーバー管理者に連絡してください。"},
    {209, u"%1 に対応した情報がありません。または、不正です。サーバー管理者に連絡してください。"},
    {210, u"%1 に対応した情報がありません。または、不正です。サーバー管理者に連絡してください。"},
    {212, u"%1 はメールボックスとして使うことは許可されていません。サーバー管理者に連絡してください。"},
    {57695, u"ディレクトリ、またはファイルの個数が多すぎて処理できません。"},
    {59399, u"メモリ不足です。"},
    {59419, u"データファイルの読み込みでエラーが発生しました。対応するデータはデフォルト値となります。"},
    {59420, u"データファイルの書き込みでエラーが発生しました。対応するデータは保存できません。"},
    {59421, u"データファイルの内容が不正です。データは読み飛ばされます。"},
    {59547, u"はすでにコピー先に存在しますが、上書きしてよろしいですか？"},
    {59548, u"はすでに移動先に存在しますが、上書きしてよろしいですか？"},
    {59652, u"%1 がありません。"},
    {59654, u"ディスク空き容量が少なくなって来ています。空き容量をもっと増やしてご使用ください。"},
    {59655, u"ディスク空き容量が少ないため、実行できません。空き容量をもっと増やしてから、実行してください。"},
    {59679, u"このHTMLには、悪意を持って作成された場合、マシン環境を壊す可能性のあるコントロール指定が含まれています。それらを無視しますので、本ページは正しく表示されない可能性があります。\n\n出所不明の添付ファイルは、削除することをお勧めします。"},
    {59713, u"このHTMLは、危険な要素を無効化して開いています。"},
    {59768, u"フォルダを選択してください。"},
    {59804, u"タブバーから削除(&D)"},
    {59859, u"ユーザーID(&I):"},
    {59866, u"IMAP4アカウントでは、通信中には実行できません。"},
    {59883, u"Supportフォルダ中に、バックアップファイル %1 が存在します。バックアップファイルから再読込みします。成功すると修復できる可能性があります。"},
    {59953, u"接続先のサーバー証明書は信頼された機関から発行されたものではありません。\nなお、アカウント設定：基本の設定で、このチェックをパスすることもできます（非推奨）。"},
    {59961, u"Korviを管理者として実行していない場合は、本機能は無効です。"},
    {59970, u"指定の場所は、別のKorviが使用している可能性があります。別の場所を指定してください。"},
};

constexpr bool strictlyAscending()
{
    for (std::size_t i = 1; i < std::size(kStringTable); ++i) {
        // With >= rather than >, equal neighbours fail too: 209 followed by 209 is refused just as
        // 210 followed by 209 is.
        if (kStringTable[i - 1].id >= kStringTable[i].id)
            return false;
    }
    return true;
}
// The lookup is a binary search: an entry out of order or twice must not build.
static_assert(strictlyAscending(), "string table entries must be sorted by id, each id once");

const StringTableEntry* findEntry(int id)
{
    const auto* end = std::end(kStringTable);
    const auto* found = std::lower_bound(std::begin(kStringTable), end, id,
                                         [](const StringTableEntry& e, int key) { return e.id < key; });
    // lower_bound gives the first id not below the key, which need not be the key itself: 205
    // lands on 208 and is refused here. 60000 lands on end, which must be ruled out before found
    // is read.
    return found != end && found->id == id ? found : nullptr;
}

}  // namespace

QString StringTableText(int id)
{
    const StringTableEntry* entry = findEntry(id);
    // A %1 in the text comes back as it stands; filling it in is left to the caller.
    return entry ? QString::fromUtf16(entry->text) : QString();
}

bool StringTableHas(int id)
{
    return findEntry(id) != nullptr;
}
