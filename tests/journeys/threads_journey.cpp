// Threads in the list: the inbox holds the list's corpus (2,000 messages, one thread 40 deep);
// the icon column's header clicked round to the thread display shows the threads the Python
// reference computed for the same folder, the deep thread with its tree lines; after a restart
// the threads come back from the thread file, which the program reads without searching again.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "support/list_corpus.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QImage>

namespace {

class Threads : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString& path) {
            inbox = path;
            ASSERT_EQ(list_corpus::Store(kData + u"list-corpus.mbox"_s, inbox), kMessages);
            QFile expected(kData + u"list-corpus-threads.tsv"_s);
            ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
            for (const QByteArray& line : expected.readAll().split('\n')) {
                const QList<QByteArray> cells = line.split('\t');
                if (cells.size() == 2)
                    threads.emplace_back(QString::fromUtf8(cells[0]), cells[1].toInt());
            }
            ASSERT_EQ(threads.size(), size_t(kMessages));
        }));
    }

    // Every row's message and depth, top to bottom, against the reference's.
    void ExpectReferenceThreads() const
    {
        const CRegList* list = TheRegList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetRowCount(), kMessages);
        for (int row = 0; row < kMessages; ++row) {
            const int item = list->RowToItem(row);
            ASSERT_EQ(list->Items()[item].messageId, threads[size_t(row)].first) << "row " << row;
            ASSERT_EQ(list->GetItemDepth(item), threads[size_t(row)].second) << "row " << row;
        }
    }

    // The row of the deep thread's message at depth.
    int DeepThreadRow(int depth) const
    {
        int head = -1;
        for (int row = 0; row < kMessages; ++row) {
            if (threads[size_t(row)].second == 0)
                head = row;
            if (threads[size_t(row)].second == kDeepest)
                return head + depth;
        }
        return -1;
    }

    static constexpr int kMessages = 2000;
    static constexpr int kDeepest = 40;
    inline static const QString kData = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../views/data")) + u'/';
    QString inbox;
    std::vector<std::pair<QString, int>> threads;
};

TEST_F(Threads, TheIconColumnTurnsToThreadsWithTreeLinesAndTheThreadFileServesTheRestart)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    CRegList* list = TheRegList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(user.WaitFor([list] { return list->GetRowCount() == kMessages; }, u"the inbox's 2,000 rows"_s));

    // Newest first, oldest first, threads.
    // The icon column has no title: its header is clicked where it shows.
    QHeaderView* header = list->header();
    const QPoint iconHeader(
        header->sectionViewportPosition(CRegList::kIconColumn) + header->sectionSize(CRegList::kIconColumn) / 2,
        header->height() / 2);
    for (int click = 0; click < 3 && ThreadViewFlag == 0; ++click) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, iconHeader);
        QApplication::processEvents();
    }
    ASSERT_EQ(ThreadViewFlag, 1);
    ExpectReferenceThreads();
    const QString threadFile = GetThreadInfoPath(inbox);
    ASSERT_TRUE(QFileInfo::exists(threadFile)) << "the search wrote the thread file";

    // The deep thread's rows: each reply shows the corner of its level, nothing at the levels
    // above (no sibling follows in a chain).
    const int row = DeepThreadRow(8);
    list->scrollTo(list->ListModel()->index(row, CRegList::kSubjectColumn), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    const QImage picture = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cell = list->visualRect(list->ListModel()->index(row, CRegList::kSubjectColumn));
    const QColor lineColour(0x80, 0x80, 0x80);
    const int x8 = cell.left() + 7 * ThreadLineWidthPix + ThreadLineWidthPix / 2;
    const int arm = cell.top() + cell.height() / 2 - 1;
    EXPECT_EQ(picture.pixelColor(x8, cell.top() + 2), lineColour) << "the corner's upright";
    EXPECT_EQ(picture.pixelColor(x8 + ThreadLineWidthPix / 2 - 1, arm), lineColour) << "the corner's arm";
    EXPECT_NE(picture.pixelColor(x8, cell.bottom() - 1), lineColour) << "the corner ends at its arm";
    EXPECT_NE(picture.pixelColor(x8 - ThreadLineWidthPix, cell.top() + 2), lineColour) << "no line a level up";
    user.Screenshot(u"thread_lines"_s);

    // The thread display and the file outlive the program; the restart reads the file.
    const QByteArray fileBytes = [&threadFile] {
        QFile file(threadFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QDateTime written = QFileInfo(threadFile).lastModified();
    CloseProgram();
    StartProgram();
    OpenFolder(u"受信"_s);
    list = TheRegList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(user.WaitFor([] { return TheRegList()->GetRowCount() == kMessages; }, u"the rows after the restart"_s));
    ASSERT_EQ(ThreadViewFlag, 1);
    ExpectReferenceThreads();
    EXPECT_EQ(QFileInfo(threadFile).lastModified(), written) << "loaded, not searched and written again";
    QFile file(threadFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fileBytes);

    // Without tree lines a reply's subject is indented by its depth behind a corner instead.
    list->scrollTo(list->ListModel()->index(DeepThreadRow(3), CRegList::kSubjectColumn),
                   QAbstractItemView::PositionAtCenter);
    EnThreadLine = 0;
    list->viewport()->update();
    EXPECT_TRUE(user.ShownSubjects().filter(QString(6, u' ') + u"└"_s).size() > 0)
        << user.ShownSubjects().join(u'\n').toStdString();
    user.Screenshot(u"thread_lines_off"_s);
    EnThreadLine = 1;
}

}  // namespace
