/*
 * Keeps the toolbar button lists, the user's tools and the run history, and finds a text and an
 * image for each toolbar command. One shared manager holds the lists, which two adapters write to
 * and read from the second data file. Built-in images are numbered by a command's row in the
 * editor or mailer table. User images come in two steps: LoadToolButtonBitmaps reads the files,
 * then LoadToolbarButtonImages adds them to an image list and records where they start, which the
 * image lookups use afterwards.
 */
#include "extensions/menu_tool_manager.h"

#include "foundation/bitmap_files.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/second_data_file.h"

#include <algorithm>

// The tool rows shared by both tables. The last entry has no comma after it, because the tables
// write their own after the macro's name.
#define TOOL_BUTTONS                                                                                                  \
    {32851, u"ツール1"}, {32852, u"ツール2"}, {32853, u"ツール3"}, {32854, u"ツール4"}, {32855, u"ツール5"},          \
        {32856, u"ツール6"}, {32857, u"ツール7"}, {32858, u"ツール8"}, {32859, u"ツール9"}, {32860, u"ツール10"},     \
        {32861, u"ツール11"}, {32862, u"ツール12"}, {32863, u"ツール13"}, {32864, u"ツール14"}, {32865, u"ツール15"}, \
        {32866, u"ツール16"}, {32867, u"ツール17"}, {32868, u"ツール18"}, {32869, u"ツール19"},                       \
    {                                                                                                                 \
        32870, u"ツール20"                                                                                         \
    }

// A row's position is also its image number (see ButtonImage), so inserting or moving a row shifts
// the pictures of those behind it. Names need not be unique: 33083 and 32810 have the same one, so
// a rename applies to both.
const std::array<AvailableButton, kAvailableButtonCount> EditorAvailableButtons = {{
    {57600, u"新規"},         {57601, u"開く"},           {33081, u"直ぐ送信"},
    {33082, u"待ちへ"},       {33083, u"保存"},           {57603, u"ファイル上書き"},
    {57635, u"切り取り"},     {57634, u"コピー"},         {57637, u"貼り付け"},
    {195, u"次検索"},         {33020, u"前検索"},         {32963, u"ファイルリスト"},
    {57669, u"ヘルプ"},       {57643, u"アンドゥ"},       {57644, u"リドゥ"},
    {32804, u"追加切り取り"}, {32805, u"追加コピー"},     {32798, u"右寄せ"},
    {32959, u"左寄せ"},       {32799, u"センタリング"},   {32823, u"行の分割"},
    {32824, u"行の連結"},     {32768, u"行マーク"},       {32769, u"次のマーク行"},
    {32770, u"前のマーク行"}, {32771, u"行マーク解除"},   TOOL_BUTTONS,
    {32808, u"記録"},         {32809, u"再生"},           {32811, u"呼出し"},
    {32810, u"保存"},         {32877, u"フォルダ1"},      {32878, u"フォルダ2"},
    {32879, u"フォルダ3"},    {32880, u"フォルダ4"},      {33166, u"整形"},
    {33168, u"自動整形"},     {33169, u"整形インデント"}, {33174, u"整形空白"},
    {33182, u"保存継続"},     {33201, u"スペルチェック"}, {33718, u"メモ帳へ"},
    {33724, u"待ち継続"},     {57607, u"印刷"},           {34400, u"外部エディタ"},
    {34430, u"HTMLエディタ"}, {33150, u"アカウント設定"}, {33202, u"メーラー設定"},
    {32873, u"カスタマイズ"}, {35239, u"予約へ"},
}};

// The same rule of position and image number holds here. Some commands, such as 57607 and 33150,
// stand in both tables at different rows and so have a different image number in each.
const std::array<AvailableButton, kAvailableButtonCount> MailerAvailableButtons = {{
    {33110, u"新規アカウント"}, {33128, u"新規フォルダ"},
    {33089, u"新規"},           {33091, u"返信"},
    {33111, u"受信"},           {33175, u"選択受信"},
    {33183, u"巡回受信"},       {33192, u"定期受信"},
    {33112, u"中止"},           {33113, u"切断"},
    {33090, u"待ち送信"},       {33150, u"アカウント設定"},
    {33094, u"アドレス帳"},     {33107, u"振り分け"},
    {33158, u"ヘッダ調整"},     {33204, u"ビュー画面"},
    {33205, u"リスト画面"},     {33207, u"横方向"},
    {57669, u"ヘルプ"},         {33202, u"メーラー設定"},
    {33710, u"メッセージ編集"}, {33711, u"ヘッダ編集許可"},
    {33715, u"HTML表示"},       {33722, u"サウンド再生"},
    {33721, u"サウンド停止"},   {33734, u"クエリー"},
    {33708, u"前の未読"},       {33707, u"次の未読"},
    {33766, u"前のマーク"},     {33765, u"次のマーク"},
    {33768, u"前のマークx"},    {33767, u"次のマークx"},
    {33770, u"前のマークy"},    {33769, u"次のマークy"},
    {33777, u"前に戻る"},       {33776, u"次に進む"},
    {34280, u"巡回送信"},       {33092, u"全員へ返信"},
    {34337, u"メッセージ削除"}, TOOL_BUTTONS,
    {34375, u"スレッド編集"},   {34376, u"スレッド切断"},
    {57607, u"印刷"},           {33093, u"転送"},
    {33796, u"そのまま転送"},   {34436, u"HTML形式での送信許可"},
    {34448, u"送受信"},         {34449, u"送信後巡回受信"},
    {34450, u"巡回送受信"},     {32873, u"カスタマイズ"},
}};

#undef TOOL_BUTTONS

// Where the user's tool images start in each toolbar's image list and how many there are.
// LoadToolbarButtonImages sets them; a count of 0 makes ButtonImage fall back to the built-in
// pictures.
int MailerToolImageFirst = 0;
int MailerToolImageCount = 0;
int EditorToolImageFirst = 0;
int EditorToolImageCount = 0;

namespace {

constexpr std::array<quint32, 26> kDefaultEditorButtons
    = {57600, 57601, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 33082, 0, 33182,
       0,     33081, 0, 194,   0,     195,   0, 33202, 32873, 0, 33168, 0, 57669};
constexpr std::array<quint32, 38> kDefaultMailerButtons
    = {33128, 0,     33111, 33175, 33183, 33192, 0,     33112, 33113, 0,     33090, 0,     33089,
       33091, 33093, 0,     33094, 0,     33734, 33158, 33107, 0,     33150, 33202, 32873, 0,
       33777, 33776, 0,     33715, 0,     34337, 0,     33204, 33205, 33207, 0,     57669};

template <size_t N>
int SetButtons(std::array<quint32, kMaxToolbarButtons>& buttons, const std::array<quint32, N>& source)
{
    // A default list that outgrows the toolbar stops the build instead of writing past the array.
    // Entries behind the copied ones are not touched, so the returned count decides what is valid.
    static_assert(N <= kMaxToolbarButtons);
    std::copy(source.begin(), source.end(), buttons.begin());
    return int(N);
}

// Reads an identifier list into buttons: 32881 dropped, 57668 turned back into help when asked.
int ReadButtonList(DataFileReader& in, std::array<quint32, kMaxToolbarButtons>& buttons, bool storedHelp)
{
    // Capped at the array's size; a negative count skips the loop and gives an empty list.
    const qint32 count = std::min(in.ReadInt32(), qint32(kMaxToolbarButtons));
    int kept = 0;
    for (qint32 i = 0; i < count && in.Ok(); ++i) {
        quint32 command = quint32(in.ReadInt32());
        // Skipping without advancing kept closes the gap: stored 57600, 32881, 57668 with
        // storedHelp gives 57600 and the help command, and the result is 2.
        if (command == kOldEditorSettingsCommand)
            continue;
        if (storedHelp && command == kStoredHelpCommand)
            command = kHelpCommand;
        buttons[kept++] = command;
    }
    return kept;
}

int IndexIn(std::span<const AvailableButton> table, quint32 command)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [command](const AvailableButton& button) { return button.command == command; });
    // -1 stands for a command the table lacks, as 0 is a valid row.
    return found == table.end() ? -1 : int(found - table.begin());
}

quint32 ImageCommand(quint32 command)
{
    // The two editor settings commands borrow the picture of the mailer settings.
    return command == kEditorSettingsCommand || command == kOldEditorSettingsCommand ? kMailerSettingsCommand : command;
}

int ButtonImage(std::span<const AvailableButton> table, quint32 command, bool withUserImages, int first, int count)
{
    const quint32 mapped = ImageCommand(command);
    const int index = IndexIn(table, mapped);
    // An unknown command gets the number just behind the table's last row, not -1, so callers
    // receive a non-negative number in either case.
    const int image = index < 0 ? int(table.size()) : index;
    // A user image needs the caller's wish, the setting and at least one loaded bitmap; if one is
    // absent the built-in number stands.
    if (!withUserImages || !UseCustomButton || TheMenuToolManager().toolBitmaps.empty())
        return image;
    if (mapped >= kFirstUserToolCommand && mapped <= kLastButtonToolCommand) {
        const int offset = int(mapped - kFirstUserToolCommand);
        // The third tool command has offset 2 and gets first + 2 if at least three images were
        // added; with two it keeps its built-in picture.
        if (offset < count)
            return first + offset;
    }
    return image;
}

// Stateless adapter for the section with run history, tools and editor buttons; measuring uses a
// static function and leaves the manager alone.
class ToolsSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheMenuToolManager().WriteToolsSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheMenuToolManager().ReadSection(data); }
    qsizetype Measure(QByteArrayView data) const override
    {
        return CMenuToolManeger::GetToolsSectionSize(data, data.size());
    }
};

// The mailer's button list is a section of its own, apart from the editor's list, which is stored
// with the tools.
class MailerButtonsSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheMenuToolManager().WriteMailerButtons(out); }
    qsizetype Read(QByteArrayView data) override { return TheMenuToolManager().ReadMailerButtons(data); }
    qsizetype Measure(QByteArrayView data) const override
    {
        return CMenuToolManeger::GetMailerButtonsSize(data, data.size());
    }
};

QByteArrayView Within(QByteArrayView bytes, qsizetype length)
{
    // Keeps a negative or too large length from reaching first(), which requires one within the
    // view.
    return bytes.first(std::clamp<qsizetype>(length, 0, bytes.size()));
}

}  // namespace

bool IsUserToolCommand(quint32 command)
{
    // Tool commands lie in two separate ranges, and only those of the first can have a button
    // image of the user's.
    return (command >= kFirstUserToolCommand && command <= kLastButtonToolCommand)
           || (command >= kFirstMoreUserToolCommand && command <= kLastUserToolCommand);
}

int UserToolNumber(quint32 command)
{
    if (command >= kFirstUserToolCommand && command <= kLastButtonToolCommand)
        return int(command - kFirstUserToolCommand) + 1;
    // The second range goes on counting where the first ends. If the first held 20 commands, the
    // difference of its ends would be 19, and the first command here would get 0 + 19 + 2 = 21.
    // The 2 covers the inclusive end and the numbering from 1.
    if (command >= kFirstMoreUserToolCommand && command <= kLastUserToolCommand)
        return int(command - kFirstMoreUserToolCommand) + int(kLastButtonToolCommand - kFirstUserToolCommand) + 2;
    return 0;
}

QString RenamedButton(const QString& nameText, const QString& builtIn)
{
    const QString lineEnd = QStringLiteral("\r\n");
    const QString key = builtIn + u'=';
    qsizetype at = -1;
    // The key must begin the text or follow a line end, so a longer name that merely ends in the
    // same characters does not match. For the built-in name "A" and the text "A=New\r\n", at is 2
    // and end is 5, which gives "New".
    if (nameText.startsWith(key))
        at = key.size();
    else if (const qsizetype line = nameText.indexOf(lineEnd + key); line >= 0)
        at = line + lineEnd.size() + key.size();
    if (at < 0)
        return builtIn;
    const qsizetype end = nameText.indexOf(lineEnd, at);
    // A last line without its line end is not a name yet.
    if (end < 0)
        return builtIn;
    const qsizetype length = end - at;
    // An empty or overlong name is ignored as a whole, not cut, and the button keeps its built-in
    // name.
    if (length < 1 || length > kMaxButtonNameLength)
        return builtIn;
    return nameText.mid(at, length);
}

std::span<const quint32> DefaultEditorButtons()
{
    return kDefaultEditorButtons;
}

std::span<const quint32> DefaultMailerButtons()
{
    return kDefaultMailerButtons;
}

CMenuToolManeger::CMenuToolManeger() : editorButtonIds(EditorAvailableButtons), mailerButtonIds(MailerAvailableButtons)
{
    // The defaults stand until a section is read, which replaces the list and its count.
    editorButtonCount = SetButtons(editorButtons, kDefaultEditorButtons);
    mailerButtonCount = SetButtons(mailerButtons, kDefaultMailerButtons);
}

QString CMenuToolManeger::GetToolMenuText(quint32 command) const
{
    const int number = UserToolNumber(command);
    if (number == 0)
        return QString();
    // Tool numbers count the tools of the menu; separators between them have none.
    int seen = 0;
    // The clamp keeps the search inside the tools array whatever toolCount holds.
    for (int i = 0; i < std::clamp(toolCount, 0, kMaxUserTools); ++i) {
        const UserToolRecord& tool = tools[size_t(i)];
        // The order of the two tests matters: a separator ends the condition before seen is
        // raised. With a tool, a separator and a tool, number 2 finds the third record.
        if (tool.kind == UserToolRecord::Separator || ++seen != number)
            continue;
        if (!tool.title.isEmpty())
            return tool.title;
        // The tool was found but has no title, so it gets the numbered text below, as does a
        // number beyond the last tool.
        break;
    }
    return QString::fromUtf16(kUnnamedToolText) + QString::number(number);
}

QString CMenuToolManeger::GetButtonText(int index, bool raw) const
{
    // The index is a row of the button table, not a command; FindToolbarButtonIndex turns one into
    // the other.
    if (index < 0 || index >= int(editorButtonIds.size()))
        return QString();
    const QString builtIn = QString::fromUtf16(editorButtonIds[size_t(index)].name);
    return raw ? builtIn : RenamedButton(editorNameText, builtIn);
}

QString CMenuToolManeger::GetMailerButtonText(int index, bool raw) const
{
    if (index < 0 || index >= int(mailerButtonIds.size()))
        return QString();
    const QString builtIn = QString::fromUtf16(mailerButtonIds[size_t(index)].name);
    return raw ? builtIn : RenamedButton(mailerNameText, builtIn);
}

void CMenuToolManeger::LoadToolButtonBitmaps()
{
    // Cleared before the setting is looked at, so turning custom buttons off also drops bitmaps
    // loaded earlier.
    toolBitmaps.clear();
    if (!UseCustomButton)
        return;
    for (int n = 1; n <= kMaxToolBitmaps; ++n) {
        QByteArray bitmap = ReadBitmapFileBytes(DataFolders.templateFolder + QStringLiteral("utbt") + QString::number(n)
                                                + QStringLiteral(".bmp"));
        // The first missing or unusable file ends the loading, since a bitmap's place in the list
        // tells which tool it belongs to. With files 1, 2 and 4 present, two are loaded; going on
        // would give tool 3 the picture of tool 4.
        if (bitmap.isEmpty() || !SplitBitmapFile(bitmap))
            return;
        toolBitmaps.push_back(std::move(bitmap));
    }
}

void CMenuToolManeger::LoadButtonNames()
{
    // Both texts are emptied first, so a file that is gone or refused leaves the built-in names in
    // force.
    mailerNameText.clear();
    editorNameText.clear();
    // A byte-order mark may come first; it is not one of the characters counted.
    const qint64 most = qint64(kMaxButtonNameFileChars + 1) * qint64(sizeof(char16_t));
    const auto read = [most](const char16_t* name, QString& into) {
        const QString path = DataFolders.templateFolder + QString::fromUtf16(name);
        // A missing file counts as success, because renaming is optional and the other file should
        // still be read.
        if (!FileExists(path))
            return true;
        bool ok = false;
        QString text = ReadUnicodeTextFile(path, most, &ok, true);
        // The byte limit has room for one extra character, the mark, so the length is checked
        // again on the decoded text.
        if (!ok || text.size() > kMaxButtonNameFileChars)
            return false;
        into = text;
        return true;
    };
    // A mailer file that exists but cannot be read or is too long also keeps the editor's file
    // from being read.
    if (read(kMailerButtonNameFile, mailerNameText))
        read(kEditorButtonNameFile, editorNameText);
}

qsizetype CMenuToolManeger::WriteToolsSection(DataFileWriter& out) const
{
    const qsizetype start = out.Size();
    // The order of the fields here is the file format and has to match ReadSection. The counts are
    // used as they are, so they must lie within their arrays.
    out.WriteInt32(runHistoryCount);
    for (int i = 0; i < runHistoryCount; ++i) {
        const RunCommandRecord& run = runHistory[i];
        out.WriteString(run.command);
        out.WriteString(run.parameters);
        out.WriteString(run.folder);
        out.WriteInt32(qint32(run.dosCommand));
        out.WriteInt32(qint32(run.redirect));
        out.WriteInt32(qint32(run.minimized));
    }
    out.WriteInt32(toolCount);
    for (int i = 0; i < toolCount; ++i) {
        const UserToolRecord& tool = tools[i];
        out.WriteInt32(qint32(tool.kind));
        out.WriteString(tool.title);
        out.WriteString(tool.command);
        out.WriteString(tool.parameters);
        out.WriteString(tool.folder);
        out.WriteInt32(qint32(tool.dosCommand));
        out.WriteInt32(qint32(tool.redirect));
        out.WriteInt32(qint32(tool.minimized));
        out.WriteInt32(qint32(tool.askParameters));
    }
    out.WriteInt32(editorButtonCount);
    // Help is stored under another identifier, which ReadSection turns back; changing one side
    // alone would lose the button's meaning on the next load.
    for (int i = 0; i < editorButtonCount; ++i)
        out.WriteInt32(qint32(editorButtons[i] == kHelpCommand ? kStoredHelpCommand : editorButtons[i]));
    return out.Size() - start;
}

qsizetype CMenuToolManeger::GetToolsSectionSize(QByteArrayView bytes, qsizetype length)
{
    // Measures with the same limits for tools and buttons that ReadSection applies, without
    // touching the manager.
    return MeasureUserToolsSection(Within(bytes, length), kMaxUserTools, kMaxToolbarButtons);
}

qsizetype CMenuToolManeger::ReadSection(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    // Clamped before use as a loop bound. Records behind the new count keep their old contents, so
    // code must go by the count.
    runHistoryCount = std::clamp(in.ReadInt32(), 0, kMaxRunHistory);
    for (int i = 0; i < runHistoryCount; ++i) {
        RunCommandRecord& run = runHistory[i];
        run.command = in.ReadString();
        run.parameters = in.ReadString();
        run.folder = in.ReadString();
        run.dosCommand = quint32(in.ReadInt32());
        run.redirect = quint32(in.ReadInt32());
        run.minimized = quint32(in.ReadInt32());
    }
    toolCount = std::clamp(in.ReadInt32(), 0, kMaxUserTools);
    for (int i = 0; i < toolCount; ++i) {
        UserToolRecord& tool = tools[i];
        tool.kind = quint32(in.ReadInt32());
        tool.title = in.ReadString();
        tool.command = in.ReadString();
        tool.parameters = in.ReadString();
        tool.folder = in.ReadString();
        tool.dosCommand = quint32(in.ReadInt32());
        tool.redirect = quint32(in.ReadInt32());
        tool.minimized = quint32(in.ReadInt32());
        tool.askParameters = quint32(in.ReadInt32());
    }
    // The true asks for the stored help identifier to be turned back, the counterpart of the
    // writer's replacement.
    editorButtonCount = ReadButtonList(in, editorButtons, true);
    return in.Position();
}

qsizetype CMenuToolManeger::WriteMailerButtons(DataFileWriter& out) const
{
    const qsizetype start = out.Size();
    // Identifiers are written unchanged, help included, unlike the editor's list.
    out.WriteInt32(mailerButtonCount);
    for (int i = 0; i < mailerButtonCount; ++i)
        out.WriteInt32(qint32(mailerButtons[i]));
    return out.Size() - start;
}

qsizetype CMenuToolManeger::ReadMailerButtons(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    // False, because the writer replaces nothing here; the old editor settings command is still
    // dropped, so the count may come out smaller than the stored one.
    mailerButtonCount = ReadButtonList(in, mailerButtons, false);
    return in.Position();
}

qsizetype CMenuToolManeger::GetMailerButtonsSize(QByteArrayView bytes, qsizetype length)
{
    return MeasureIdentifierList(Within(bytes, length), kMaxToolbarButtons);
}

CMenuToolManeger& TheMenuToolManager()
{
    static CMenuToolManeger manager;
    return manager;
}

int GetEditorButtonImage(quint32 command, bool withUserImages)
{
    // Each toolbar has its own image list, so the editor's start and count go with the editor's
    // table and must not be mixed with the mailer's.
    return ButtonImage(EditorAvailableButtons, command, withUserImages, EditorToolImageFirst, EditorToolImageCount);
}

int GetMailerButtonImage(quint32 command, bool withUserImages)
{
    return ButtonImage(MailerAvailableButtons, command, withUserImages, MailerToolImageFirst, MailerToolImageCount);
}

int FindToolbarButtonIndex(quint32 command, bool mailer)
{
    // Searches for the command as given, without the mapping the image lookups use, and returns -1
    // if it has no row.
    return IndexIn(mailer ? std::span<const AvailableButton>(MailerAvailableButtons)
                          : std::span<const AvailableButton>(EditorAvailableButtons),
                   command);
}

int FindToolbarCommandImage(quint32 command, bool& inEditorTable)
{
    // These commands get no image here, although the tools do have rows in both tables.
    if (IsUserToolCommand(command) || command == kNewAccountCommand)
        return -1;
    const quint32 mapped = ImageCommand(command);
    // The editor's table goes first, so a command in both, such as 57607, gives the editor's row.
    // The flag tells the caller which image set the index belongs to and is left unset when the
    // result is -1.
    if (const int index = IndexIn(EditorAvailableButtons, mapped); index >= 0) {
        inEditorTable = true;
        return index;
    }
    if (const int index = IndexIn(MailerAvailableButtons, mapped); index >= 0) {
        inEditorTable = false;
        return index;
    }
    return -1;
}

void LoadToolbarButtonImages(ToolbarImageList& imageList, bool forMailer)
{
    int& first = forMailer ? MailerToolImageFirst : EditorToolImageFirst;
    int& count = forMailer ? MailerToolImageCount : EditorToolImageCount;
    // Reset before the setting is checked, so that positions from an earlier image list are not
    // used with this one.
    first = 0;
    count = 0;
    if (!UseCustomButton)
        return;
    for (const QByteArray& bitmap : TheMenuToolManager().toolBitmaps) {
        const int index = imageList.AddBitmap(bitmap);
        // Stopping at the first failure keeps the images in step with the tool numbers, as
        // ButtonImage adds the tool's offset to first.
        if (index < 0)
            break;
        if (count == 0)
            first = index;
        ++count;
    }
}

void InstallMenuToolDataFileSections()
{
    // Static for the same reason as the manager: the registered addresses have to outlive this
    // call.
    static ToolsSection tools;
    static MailerButtonsSection mailerButtons;
    InstallDataFileASection(SecondFileSection::UserTools, &tools);
    InstallDataFileASection(SecondFileSection::MailerButtons, &mailerButtons);
}
