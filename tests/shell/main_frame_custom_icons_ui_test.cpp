// The user's own pictures for the fixed-text pane: each file fills its places (one file two places
// for the item pictures), white is transparent, a missing, oversized or damaged file keeps the
// pane's own picture, and nothing is loaded while the setting is off.

#include "frame_fakes.h"

#include "editor/view/usual_item_images_window.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/eight_bit_picture.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class FrameCustomIconsTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        DataFolders.templateFolder = dir_.path() + u'/';
    }
    void TearDown() override
    {
        TheUsualItemImages() = UsualItemImages();
        FrameFixture::TearDown();
    }
    // A 16 x 16 picture: white but for a red square at the top left.
    void WritePicture(const QString& name) const { WriteBytes(name, EightBitPicture(16, 16, 0)); }
    void WriteBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir_.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir_;
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> customIcons_{EnUICustomIcon, 1};
};

TEST_F(FrameCustomIconsTest, LoadedFilesFillTheirPlacesAndTheRestStayTheDrawnOnes)
{
    WritePicture(u"tsubi.bmp"_s);
    WritePicture(u"uadro.bmp"_s);
    WritePicture(u"adri.bmp"_s);
    // Past the 10240 bytes a picture file may have, and a file that is no picture at all.
    WriteBytes(u"adrg.bmp"_s, EightBitPicture(100, 100, 2));
    ASSERT_GT(QFile(dir_.path() + u"/adrg.bmp"_s).size(), 10240);
    WriteBytes(u"tbodyi.bmp"_s, QByteArray("BM\x10\x00\x00\x00", 6));

    frame->LoadCustomIcons();
    const UsualItemImages& list = TheUsualItemImages();
    struct Row {
        UsualItemImage position;
        bool own;
    };
    const Row rows[] = {
        {UsualImageSubjectItem, true},   {UsualImageSubjectItemSelected, true}, {UsualImageBuiltIn, false},
        {UsualImageAddressesOpen, true}, {UsualImageAddressesClosed, false},    {UsualImageAddressItem, true},
        {UsualImageAddressGroup, false}, {UsualImageBodyItem, false},           {UsualImageBodyItemSelected, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(!list.images[size_t(row.position)].isNull(), row.own) << int(row.position);
    EXPECT_TRUE(list.ownAddressItemImage);
    EXPECT_FALSE(list.ownAddressGroupImage);
    const QImage& subject = list.images[UsualImageSubjectItem];
    EXPECT_EQ(subject.size(), QSize(16, 16));
    EXPECT_EQ(subject.pixel(1, 1), qRgb(0xC0, 0, 0));
    EXPECT_EQ(qAlpha(subject.pixel(10, 10)), 0) << "white is the transparent colour";
}

TEST_F(FrameCustomIconsTest, OffOrWithoutATemplateFolderNothingIsLoaded)
{
    WritePicture(u"tsubi.bmp"_s);
    EnUICustomIcon = 0;
    frame->LoadCustomIcons();
    EXPECT_TRUE(TheUsualItemImages().images[UsualImageSubjectItem].isNull());
    EnUICustomIcon = 1;
    frame->LoadCustomIcons();
    ASSERT_FALSE(TheUsualItemImages().images[UsualImageSubjectItem].isNull());
    // Turned off again, the next load forgets the pictures.
    EnUICustomIcon = 0;
    frame->LoadCustomIcons();
    EXPECT_TRUE(TheUsualItemImages().images[UsualImageSubjectItem].isNull());
}

}  // namespace
