/*
 * Answers menu queries from tables in memory and by string work alone, without touching the disk.
 * The object is the current menu services from its construction to its destruction, so it must
 * outlive the menu calls of its test. MakeDataFolderPath and StripDataFolderPrefix are each
 * other's reverse, and MakeFolderDisplayPath works on the relative form between them.
 */
#pragma once
// The account table, the accelerator table and the folder tree as the mark and move menus see
// them: two accounts with Japanese names over a temporary data folder, and menu texts with
// their shortcut keys.

#include "mail/menu_services.h"

#include <QHash>

class FakeMenuServices : public MenuServices {
public:
    explicit FakeMenuServices(QString dataFolder) : dataFolder_(std::move(dataFolder))
    {
        previous_ = SetMenuServices(this);
    }
    ~FakeMenuServices() override { SetMenuServices(previous_); }
    // A copy would carry the same previous_ and register it a second time on destruction.
    FakeMenuServices(const FakeMenuServices&) = delete;
    FakeMenuServices& operator=(const FakeMenuServices&) = delete;

    QString MenuKeyText(int command) override { return keyTexts.value(command); }
    // Plain joining: the data folder must bring its own trailing slash.
    QString MakeDataFolderPath(const QString& relative) override { return dataFolder_ + relative; }
    // Cuts by length without comparing, so the path must lie under the data folder. With "/tmp/x/"
    // (7 characters), "/tmp/x/Account1/a.ctx" gives "Account1/a.ctx"; the data folder itself gives
    // an empty string.
    QString StripDataFolderPrefix(const QString& fullPath) override
    {
        return fullPath.size() > dataFolder_.size() ? fullPath.mid(dataFolder_.size()) : QString();
    }
    // "Account1/受信/請求書.ctx" shows as "仕事用/受信/請求書".
    QString MakeFolderDisplayPath(const QString& relative, bool cutExtension) override
    {
        QString shown = relative;
        for (auto it = accountNames.cbegin(); it != accountNames.cend(); ++it) {
            // The slash in the test keeps "Account10/a" from matching "Account1"; only the key's
            // length is cut, so the slash stays.
            if (shown.startsWith(it.key() + u'/'))
                shown = it.value() + shown.mid(it.key().size());
        }
        if (cutExtension && shown.endsWith(QStringLiteral(".ctx")))
            shown.chop(4);
        return shown;
    }
    QString SelectedFolderPath() override { return selectedFolder; }

    // Setting mark n is command 33748 + n and moving to it is 33756 + n: mark 3 has 33751 and
    // 33759. A tab parts label and shortcut; an unlisted command gives an empty text.
    QHash<int, QString> keyTexts = {
        {33749, QStringLiteral("マーク1を付ける\tCtrl+1")},
        {33750, QStringLiteral("マーク2を付ける\tCtrl+2")},
        {33751, QStringLiteral("マーク3を付ける\tCtrl+3")},
        {33752, QStringLiteral("マーク4を付ける\tCtrl+4")},
        {33753, QStringLiteral("マーク5を付ける\tCtrl+5")},
        {33754, QStringLiteral("マーク6を付ける\tCtrl+6")},
        {33755, QStringLiteral("マーク7を付ける\tCtrl+7")},
        {33756, QStringLiteral("マーク8を付ける\tCtrl+8")},
        {33757, QStringLiteral("マーク1へ移動\tAlt+1")},
        {33758, QStringLiteral("マーク2へ移動\tAlt+2")},
        {33759, QStringLiteral("マーク3へ移動\tAlt+3")},
        {33760, QStringLiteral("マーク4へ移動\tAlt+4")},
        {33761, QStringLiteral("マーク5へ移動\tAlt+5")},
        {33762, QStringLiteral("マーク6へ移動\tAlt+6")},
        {33763, QStringLiteral("マーク7へ移動\tAlt+7")},
        {33764, QStringLiteral("マーク8へ移動\tAlt+8")},
        {33765, QStringLiteral("次のマーク付きメールを表示\tCtrl+M")},
        {33766, QStringLiteral("前のマーク付きメールを表示\tCtrl+Shift+M")},
    };
    QHash<QString, QString> accountNames = {{QStringLiteral("Account1"), QStringLiteral("仕事用")},
                                            {QStringLiteral("Account2"), QStringLiteral("自宅")}};
    QString selectedFolder;

private:
    QString dataFolder_;
    MenuServices* previous_ = nullptr;
};
