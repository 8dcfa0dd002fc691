// The folder tree's count labels and icon-set files: the label texts with their marks, the
// label's rectangle, the labels a paint of the tree takes (unread, below, kept by the trash), and
// icon-set files of the two sizes, a wrong size and pieces whose headers claim more than they hold.

#include "folder_tree_fixture.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

namespace folder_tree_test {
namespace {

TEST(CountLabelText, MarksCountsAndTheMarkOfMailBelow)
{
    const struct {
        const char16_t* marks;
        int count;
        bool below;
        const char16_t* label;
    } cases[] = {
        {u"()+", 12, false, u"(12)"}, {u"()+", 12, true, u"(12+)"}, {u"()+", 0, true, u"(+)"}, {u"()+", 0, false, u""},
        {u"()+", -1, false, u""},     {u"[]*", 5, true, u"[5*]"},   {u"()", 5, false, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeUnreadCountLabel(QString::fromUtf16(c.marks), c.count, c.below), QString::fromUtf16(c.label))
            << QString::fromUtf16(c.marks).toStdString() << " " << c.count << " " << c.below;
    EXPECT_EQ(MakeKeptCountLabel(u"()+", 3), u"(3)"_s);
    EXPECT_EQ(MakeKeptCountLabel(u"()+", 0), QString());
}

TEST(CountLabelRect, RunsToTheRowsEndOrTwentyPixelsPastANameWiderThanTheRow)
{
    const QRect name(40, 18, 60, 18);  // right edge 99
    EXPECT_EQ(CFolderTree::CountLabelRect(name, QRect(0, 18, 200, 18)), QRect(QPoint(100, 18), QPoint(199, 35)));
    // The row ends inside the name: a label of 20 pixels after it.
    const QRect narrow = CFolderTree::CountLabelRect(name, QRect(0, 18, 80, 18));
    EXPECT_EQ(narrow.left(), 100);
    EXPECT_EQ(narrow.width(), 20);
}

class TreeCounts : public FolderTreeFixture {
protected:
    // The label a paint of the tree leaves on the folder's item.
    QString PaintedLabel(int account, const QString& relative)
    {
        tree->resize(400, 600);
        (void)tree->viewport()->grab();
        HTREEITEM item = Item(account, relative);
        return item ? item->countLabel : u"<no item>"_s;
    }
};

TEST_F(TreeCounts, APaintLabelsUnreadFoldersFoldersWithUnreadBelowAndWhatTheTrashKeeps)
{
    ScopedSetting<int> bold(EnTreeBold, 1);
    ScopedSetting<int> below(ConsiderSubFolderUnread, 1);
    ScopedSetting<int> trash(EnableTrashMark, 0);
    MakeFolder(0, u"個人"_s, 12, 3);
    MakeFolder(0, u"趣味"_s, 0, 2);
    MakeFolderFile(FolderPath(0, u"ごみ箱"_s), 0, 4);
    Open();
    EXPECT_EQ(PaintedLabel(0, u"個人"_s), u"(12)"_s);
    EXPECT_EQ(Item(0, u"個人"_s)->countColor, UnreadCountColor);
    EXPECT_TRUE(Item(0, u"個人"_s)->bold);
    EXPECT_EQ(PaintedLabel(0, u"趣味"_s), QString());
    EXPECT_FALSE(Item(0, u"趣味"_s)->bold);
    // Without the trash's mark the trash shows its unread count like any folder: none here.
    EXPECT_EQ(PaintedLabel(0, u"ごみ箱"_s), QString());

    // Unread mail two levels below 仕事, none in it.
    MakeFolder(0, u"仕事/予定/来週"_s, 2, 0);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事/予定/来週"_s));
    EXPECT_EQ(PaintedLabel(0, u"仕事"_s), u"(+)"_s);
    MakeFolder(0, u"仕事"_s, 12, 0);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事"_s));
    EXPECT_EQ(PaintedLabel(0, u"仕事"_s), u"(12+)"_s);

    // With the mark the trash counts its kept records, in the trash's colour.
    EnableTrashMark = 1;
    EXPECT_EQ(PaintedLabel(0, u"ごみ箱"_s), u"(4)"_s);
    EXPECT_EQ(Item(0, u"ごみ箱"_s)->countColor, TrashCountColor);
}

TEST_F(TreeCounts, ACountNoticeChangesTheLabelAndOnlyRepaintsTheItem)
{
    MakeFolder(0, u"個人"_s, 2, 0);
    Open();
    EXPECT_EQ(PaintedLabel(0, u"個人"_s), u"(2)"_s);
    tree->UpdateItemCountLabel(FolderPath(0, u"個人"_s), 7);
    EXPECT_EQ(Item(0, u"個人"_s)->countLabel, u"(7)"_s);
    tree->UpdateFolderCountLabel(FolderPath(0, u"ごみ箱"_s), 3);
    EXPECT_EQ(Item(0, u"ごみ箱"_s)->countLabel, u"(3)"_s);
    EXPECT_EQ(Item(0, u"ごみ箱"_s)->countColor, TrashCountColor);
    ScopedSetting<int> off(DispFolderUnreadCount, 0);
    tree->UpdateItemCountLabel(FolderPath(0, u"個人"_s), 9);
    EXPECT_EQ(Item(0, u"個人"_s)->countLabel, u"(7)"_s);
}

TEST_F(TreeCounts, TheKeptKindsAreNamedInsideTheirAccountWithCase)
{
    for (const int account : kAccounts) {
        EXPECT_EQ(CFolderTree::IsOutboxOrDraftsPath(FolderPath(account, u"送信/待ち"_s)), 1);
        EXPECT_EQ(CFolderTree::IsOutboxOrDraftsPath(FolderPath(account, u"送信/草稿"_s)), 1);
        EXPECT_EQ(CFolderTree::IsOutboxOrDraftsPath(FolderPath(account, u"送信"_s)), 0);
        EXPECT_EQ(CFolderTree::IsTrashFolderPath(FolderPath(account, u"ごみ箱"_s)), 1);
        EXPECT_EQ(CFolderTree::IsTrashFolderPath(FolderPath(account, u"仕事/ごみ箱"_s)), 0);
    }
    EXPECT_EQ(CFolderTree::IsTrashFolderPath(u"/elsewhere/ごみ箱.ctx"_s), 0);
}

TEST_F(TreeCounts, SiblingFolderFilesAreThoseOfThePathsOwnDirectory)
{
    MakeFolder(0, u"仕事/予定/来週"_s);
    QStringList files;
    const int count = CFolderTree::ListSiblingFolderFiles(FolderPath(0, u"仕事/予定"_s), &files);
    EXPECT_EQ(count, files.size());
    EXPECT_TRUE(files.contains(FolderPath(0, u"仕事/予定"_s)));
    for (const QString& file : files)
        EXPECT_EQ(QFileInfo(file).path(), QFileInfo(FolderPath(0, u"仕事/予定"_s)).path()) << file.toStdString();
}

// ---- icon-set files ----

// One bitmap file of 16 x 16 pixels: 4 bits (246 bytes) or 8 bits (1334 bytes) a pixel.
QByteArray IconPiece(int bits, QRgb colour)
{
    const int colours = 1 << bits;
    const int stride = (16 * bits + 31) / 32 * 4;
    const int offset = 54 + 4 * colours;
    QByteArray bytes(offset + stride * 16, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(bytes.size()), p + 2);
    qToLittleEndian<quint32>(quint32(offset), p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(16, p + 18);
    qToLittleEndian<qint32>(16, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(quint16(bits), p + 28);
    // Palette entry 1 is the colour; every pixel uses it.
    p[54 + 4] = char(qBlue(colour));
    p[54 + 5] = char(qGreen(colour));
    p[54 + 6] = char(qRed(colour));
    for (int i = offset; i < bytes.size(); ++i)
        p[i] = bits == 4 ? char(0x11) : char(1);
    return bytes;
}

QByteArray IconSet(int bits)
{
    QByteArray bytes;
    for (int n = 0; n < 8; ++n)
        bytes += IconPiece(bits, qRgb(10 * n, 0, 200));
    return bytes;
}

TEST(IconSetFile, TheTwoSizesLoadEightPicturesAndOtherSizesNone)
{
    const QByteArray small = IconSet(4);
    const QByteArray large = IconSet(8);
    ASSERT_EQ(small.size(), CFolderTree::kIconSetSmallBytes);
    ASSERT_EQ(large.size(), CFolderTree::kIconSetLargeBytes);
    for (const QByteArray& file : {small, large}) {
        const std::vector<QImage> images = SplitIconSetFile(file);
        ASSERT_EQ(images.size(), 8u);
        EXPECT_EQ(images[7].pixelColor(3, 3), QColor(70, 0, 200));
    }
    EXPECT_TRUE(SplitIconSetFile(small + '\0').empty());  // 1969 bytes
    EXPECT_TRUE(SplitIconSetFile(small.chopped(1)).empty());
}

TEST(IconSetFile, APieceClaimingMorePixelsThanItHoldsIsRefused)
{
    const QByteArray good = IconSet(4);
    const struct {
        const char* what;
        int offset;
        quint32 value;
    } claims[] = {
        {"width 200", 18, 200},      {"height 64", 22, 64}, {"pixels far on", 10, 240},
        {"palette of 256", 46, 256}, {"compressed", 30, 2}, {"no BM", 0, 0x4141},
    };
    for (const auto& claim : claims) {
        for (const int piece : {0, 7}) {
            QByteArray bytes = good;
            char* at = bytes.data() + piece * 246 + claim.offset;
            if (claim.offset == 0)
                qToLittleEndian<quint16>(quint16(claim.value), at);
            else
                qToLittleEndian<quint32>(claim.value, at);
            EXPECT_TRUE(SplitIconSetFile(bytes).empty()) << claim.what << ", piece " << piece;
        }
    }
}

TEST_F(TreeCounts, AnIconSetFileTakesThePlaceOfTheSetsFilesAndABadOneEndsTheSets)
{
    ScopedSetting<int> custom(UseCustomIcon, 1);
    ScopedSetting<int> unreadIcons(UseUnreadIcon, 1);
    ScopedSetting<int> fromFile(EnGCIconFile, 1);
    QDir().mkpath(DataFolders.templateFolder);
    const auto write = [](int n, const QByteArray& bytes) {
        QFile file(DataFolders.templateFolder + u"gcicon%1.bmg"_s.arg(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(1, IconSet(4));
    write(2, IconSet(8));
    write(3, IconSet(4) + '\0');
    write(4, IconSet(4));
    Open();
    const std::vector<QImage>& images = tree->ImageList();
    ASSERT_GT(images.size(), size_t(CFolderTree::kFirstCustomIconImage + 16));
    EXPECT_EQ(images[size_t(CFolderTree::kFirstCustomIconImage + 15)].pixelColor(3, 3), QColor(70, 0, 200));
    // Set 3 is 1969 bytes: sets 3 and 4 are not loaded, and the account frames follow set 2.
    EXPECT_EQ(tree->AccountFrameFirstImage(), CFolderTree::kFirstCustomIconImage + 16);
}

}  // namespace
}  // namespace folder_tree_test
