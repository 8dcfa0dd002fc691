// The composer's questions before sending and its window, rendered offscreen beside the other
// windows' pictures: the long-line question and the recipient confirmation of a Japanese message,
// and a composition window holding a Japanese message with two attachments.

#include "editor/document/send_check_dialog.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/mailer_settings.h"
#include "mail/parsed_message_record.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "support/scoped_install.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// Three independent tests fill a window with fixed data, show it and hand it to Shoot under a
// picture name. The two dialog tests first require an empty list from CrampedControls and print
// its entries, joined with commas, when there are some. The composition test builds the document
// first, since the frame takes it in its constructor, then the area that the frame is added to.
TEST(SendCheckScreenshots, LongLineQuestion)
{
    CLongLineDialog dialog;
    dialog.show();
    EXPECT_TRUE(CrampedControls(&dialog).isEmpty()) << CrampedControls(&dialog).join(u", "_s).toStdString();
    Shoot(&dialog, u"long_line_dialog"_s);
}

TEST(SendCheckScreenshots, RecipientConfirmation)
{
    auto record = std::make_unique<ParsedMessageRecord>();
    record->subject = u"来週の打ち合わせについて"_s;
    record->sender = u"山田 太郎 <taro@example.jp>"_s;
    // The counts and the slots are set separately and have to agree: toCount 2 goes with to[0] and
    // to[1], ccCount 1 with cc[0].
    record->toCount = 2;
    record->to[0] = u"佐藤 花子 <hanako@example.jp>"_s;
    record->to[1] = u"鈴木 一郎 <ichiro@example.co.jp>"_s;
    record->ccCount = 1;
    record->cc[0] = u"project-team@example.jp"_s;
    CSendAdrCheckDialog dialog(*record, u"仕事"_s, false);
    dialog.show();
    EXPECT_TRUE(CrampedControls(&dialog).isEmpty()) << CrampedControls(&dialog).join(u", "_s).toStdString();
    Shoot(&dialog, u"send_adr_check_dialog"_s);
}

TEST(SendCheckScreenshots, CompositionWindowWithAttachments)
{
    // The attachment row set taller than its default, so that the labels' size lines show whole.
    const ScopedSetting<int> sizes(DispAttachSize, 1), smallIcons(SmallAttachIcon, 0),
        height(TesmoAttachViewHeightPix, 100), tree(TesmoTreeWidthPix, 115);
    // Declared before the document, the area and the frame, so it is destroyed after them.
    const ScopedInstall installedParts(SetMessageViewParts, InstallMessageViewParts());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (const auto& [name, bytes] :
         {std::pair{u"1月定例会議_資料.pdf"_s, 48 * 1024}, std::pair{u"議事録 (draft).txt"_s, 3 * 1024}}) {
        // The file object ends with its loop pass, which flushes and closes the file, so 49152 and
        // 3072 bytes are on disk before the document gets the paths.
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        paths << file.fileName();
    }

    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create(DocumentTemplate::Composition);
    ASSERT_TRUE(doc);
    ParsedMessageRecord& header = doc->HeaderSet();
    header.toCount = 2;
    header.to[0] = u"佐藤 花子 <hanako@example.jp>"_s;
    header.to[1] = u"John Smith <john.smith@example.com>"_s;
    header.subject = u"1月の定例会議について (January meeting)"_s;
    DocumentForView(*doc).SetAttachmentPaths(paths);
    const QString body
        = u"佐藤様\r\n\r\nお疲れさまです。山田です。\r\n"
          u"来週の定例会議の資料と、前回の議事録を添付いたします。\r\n"
          u"ご確認のうえ、ご意見があれば金曜日までにお知らせください。\r\n\r\n"
          u"Best regards,\r\n山田 太郎 (Taro Yamada)\r\n"_s;
    // The length counts UTF-16 units, as QString::size() does, not bytes.
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(body.utf16()), std::uint32_t(body.size()),
                                  false);

    QMdiArea area;
    area.resize(900, 560);
    area.show();
    // A QPointer turns null by itself if something else deletes the frame first.
    QPointer<CTesmoMCW> frame = new CTesmoMCW(*doc);
    ASSERT_TRUE(frame->OnCreateClient());
    frame->setWindowTitle(header.subject + u" - "_s + header.to[0]);
    area.addSubWindow(frame);
    frame->ActivateFrame();
    if (auto* window = qobject_cast<CTesmoEV*>(frame->View()->Editor()->Widget()))
        window->BindDocumentState(true);
    Pump(100);
    EXPECT_TRUE(frame->Attachments()->HasItems());
    EXPECT_GT(frame->Attachments()->height(), 0);
    Shoot(&area, u"composition_window"_s);
    // Deleted while the document it was built on still exists; if the frame is already gone,
    // data() is null and the delete does nothing.
    delete frame.data();
}
