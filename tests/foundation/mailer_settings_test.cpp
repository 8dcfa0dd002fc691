#include "foundation/mailer_settings.h"
#include "foundation/mailer_settings_catalogue.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(MailerSettingsCatalogue, EveryKeyOnceAndIntegersStartAtTheirDefaults)
{
    QSet<QString> keys;
    int readOnly = 0;
    for (const MailerSetting& setting : MailerSettingsCatalogue()) {
        EXPECT_FALSE(keys.contains(QString::fromLatin1(setting.key))) << setting.key;
        keys.insert(QString::fromLatin1(setting.key).toLower());
        readOnly += setting.written ? 0 : 1;
    }
    EXPECT_EQ(keys.size(), 827);
    EXPECT_EQ(readOnly, 127);
    EXPECT_EQ(MaxAttachmentFileMB, 30);
    EXPECT_EQ(EnImap4MflagBit, -1);
    EXPECT_EQ(QueryBackColor, 0xFFFFFF);
}
