// The editing window's right-click menus as the user opens them from the keyboard: the menu key in
// a composer with the caret on an address (the address menu), on a URL (the URL menu) and on plain
// text (the user's general menu); and the
// HTML editor's settings, which the HTML editor command opens while it has no program.
#include "editor_input_fixture.h"

#include "editor/compose/composer_input_window.h"
#include "support/modal_dialog_driver.h"
#include "support/screenshot_support.h"

#include <QMenu>
#include <QTimer>

namespace {

class CompositionMenuScreenshots : public EditorInputTest {
protected:
    // Presses the menu key at offset and shoots the menu that comes up; then closes it.
    QString ShootMenuAt(std::uint32_t offset, const QString& name)
    {
        ComposerInputNeighbours composer(*doc_);
        window_->SetInputNeighbours(&composer);
        CaretTo(offset);
        QString shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            shown = menu->objectName();
            Shoot(menu, name);
            menu->close();
        });
        poll.start(20);
        Key(Qt::Key_Menu);
        window_->SetInputNeighbours(&input_);
        return shown;
    }

    const ScopedSetting<int> clickableId_{EnableClickableMessageId, 1};
};

const QString kLetter
    = u"山田さん\r\n\r\n"
      u"資料は taro.yamada@example.co.jp までお送りください。\r\n"
      u"詳しくは https://www.example.co.jp/docs/manual.html をご覧ください。\r\n"_s;

TEST_F(CompositionMenuScreenshots, TheMenuKeyOpensTheAddressAndUrlMenus)
{
    Open(kLetter);
    window_->setFocus();
    EXPECT_EQ(ShootMenuAt(std::uint32_t(kLetter.indexOf(u"yamada")), u"editor_menu_173_address"_s), u"menu-173"_s);
    EXPECT_EQ(ShootMenuAt(std::uint32_t(kLetter.indexOf(u"docs/")), u"editor_menu_220_url"_s), u"menu-220"_s);
    // Off any link the user's own menu comes up.
    EXPECT_EQ(ShootMenuAt(std::uint32_t(kLetter.indexOf(u"資料")), u"editor_menu_general"_s), u"editor-popup"_s);
}

TEST_F(CompositionMenuScreenshots, TheHtmlEditorSettingsDialog)
{
    const ScopedSetting<int> use{UseHtmlEditor, 1};
    const ScopedSetting<QString> path{HtmlEditorPath, QString()};
    const ScopedSetting<QString> parameters{HtmlEditorParam, u"--new-window"_s};
    const ScopedSetting<int> autoStart{AutoHtmlEditor, 1};
    const ScopedSetting<int> notAutoNew{NotAutoNew, 0};
    Open(kLetter);
    ModalDialogDriver driver([](QDialog* dialog) {
        Shoot(dialog, u"html_path_dialog_321"_s);
        dialog->reject();
    });
    window_->RunCompositionCommand(HtmlEditorCommand);
    EXPECT_EQ(driver.inspected, 1);
}

}  // namespace
