// Every key of the program comes from the key table: Ctrl+G receives from Dovecot, a key file
// written on Windows replaces the defaults (F5 receives, Alt+F is taken by the table before the
// menu's mnemonic can, and the menu shows "F5"), and the one-key action lets a bare G receive.
#include "journey.h"

#include "platform/virtual_keys.h"
#include "shell/key_table.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QtEndian>

namespace {

QList<QByteArray> OneMessage(const QByteArray& to)
{
    return {"From: yamada@example.jp\r\nTo: " + to
            + "\r\nSubject: Key table\r\nDate: Mon, 14 Dec 2026 09:12:00 +0900\r\n"
              "Message-ID: <keys.1@example.jp>\r\n\r\nReceived by a key.\r\n"};
}

QByteArray KeyEntry(quint32 key, quint32 kind, quint16 modifiers, quint16 command)
{
    QByteArray bytes(536, '\0');
    qToLittleEndian<quint32>(key, bytes.data());
    qToLittleEndian<quint32>(kind, bytes.data() + 4);
    qToLittleEndian<quint16>(modifiers, bytes.data() + 8);
    qToLittleEndian<quint16>(command, bytes.data() + 10);
    return bytes;
}

class KeyTableJourney : public Journey {
protected:
    void TearDown() override
    {
        Journey::TearDown();
        // The table is the process's: the next journey starts from the defaults.
        TheAccTblManeger().ResetToDefaults();
    }

    void StartWithMail()
    {
        StartMailServers();
        ASSERT_TRUE(
            servers.servers.dovecot.WriteMailbox(servers.account.user, OneMessage(servers.account.address.toUtf8())));
        WriteMailAccount();
        StartProgram();
    }
    void ExpectReceived()
    {
        ASSERT_TRUE(user.WaitUntilIdle(u"the receive to end"_s));
        OpenFolder(u"受信"_s);
        ExpectListed({u"Key table"_s});
    }
    QAction* MenuItem(int id) const
    {
        return user.Frame()->menuBar()->findChild<QAction*>(u"command-"_s + QString::number(id));
    }
};

TEST_F(KeyTableJourney, CtrlGReceivesAndTheMenuNamesTheKey)
{
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    ASSERT_NE(MenuItem(33111), nullptr);
    EXPECT_EQ(MenuItem(33111)->text(), u"メッセージの受信(&R)\tCtrl+G"_s);
    EXPECT_TRUE(MenuItem(33111)->shortcut().isEmpty());  // the table is the only way in
    ASSERT_TRUE(user.PressKey(Qt::Key_G, Qt::ControlModifier));
    ExpectReceived();
}

TEST_F(KeyTableJourney, AKeyFileWrittenOnWindowsReplacesTheDefaults)
{
    // F5 receives, Alt+F is a new message: the file of another machine, byte for byte.
    const QByteArray entries = KeyEntry(VK_F1 + 4, 1, 0, 33111) + KeyEntry('F', 1, 0x40, 33089);
    QByteArray head(12, '\0');
    qToLittleEndian<quint32>(quint32(12 + entries.size()), head.data());
    qToLittleEndian<quint32>(2, head.data() + 4);
    qToLittleEndian<quint32>(200, head.data() + 8);
    StartMailServers();
    ASSERT_TRUE(
        servers.servers.dovecot.WriteMailbox(servers.account.user, OneMessage(servers.account.address.toUtf8())));
    ASSERT_NO_FATAL_FAILURE(WriteMailAccount());
    QFile keys(folder + u"/korvi.key"_s);
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    keys.write(head + entries);
    keys.close();
    StartProgram();
    ASSERT_NE(MenuItem(33111), nullptr);
    EXPECT_EQ(MenuItem(33111)->text(), u"メッセージの受信(&R)\tF5"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_F5));
    ExpectReceived();

    // Alt+F is the table's before it is the mnemonic of "ファイル(&F)": the file menu stays shut.
    QMenu* fileMenu = nullptr;
    for (QAction* title : user.Frame()->menuBar()->actions()) {
        if (title->text() == u"ファイル(&F)"_s)
            fileMenu = title->menu();
    }
    ASSERT_NE(fileMenu, nullptr);
    int fileMenuOpened = 0;
    QObject::connect(fileMenu, &QMenu::aboutToShow, fileMenu, [&fileMenuOpened] { ++fileMenuOpened; });
    ASSERT_TRUE(user.PressKey(Qt::Key_F, Qt::AltModifier));
    QApplication::processEvents();
    EXPECT_EQ(fileMenuOpened, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(TheAccTblManeger().FindKeyEntryByKey('F', 0x40), 1);
    // Ctrl+G is no key any more.
    EXPECT_EQ(TheAccTblManeger().FindKeyEntryByKey('G', 1), -1);
}

TEST_F(KeyTableJourney, TheOneKeyActionLetsABareKeyReceive)
{
    StartMailServers();
    ASSERT_TRUE(
        servers.servers.dovecot.WriteMailbox(servers.account.user, OneMessage(servers.account.address.toUtf8())));
    ASSERT_NO_FATAL_FAILURE(WriteMailAccount());
    WriteProfile(u"Mailer"_s, u"EnableOneKeyAction"_s, u"1"_s);
    WriteProfile(u"Mailer"_s, u"OneKeyActionType"_s, u"1"_s);
    StartProgram();
    OpenFolder(u"受信"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_G));
    ExpectReceived();
}

}  // namespace
