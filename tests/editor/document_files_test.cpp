// A document's file: every Japanese code opens to the text iconv gives, the loader's repairs of
// UTF-16 input, binary files byte for byte, saves that never leave a broken or half-written file
// (full disk, read-only folder, SIGKILL in the middle), the text too long to load, the save
// question and closing.

#include "document_fixture.h"

#include "editor/text/undo_records.h"
#include "editor/text/undo_replay.h"
#include "foundation/frame_settings.h"
#include "foundation/japanese_unicode.h"
#include "foundation/message_box.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/child_process.h"
#include "support/stored_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <string_view>
#include <unistd.h>
#include <optional>

namespace {

// The Japanese text every code is made from; it stays inside JIS X 0208, which all of them carry.
const QString kJapaneseText = u"こんにちは、世界。\r\n漢字とカタカナ、ひらがな。\r\nABC 123 全角１２３\r\n最後の行"_s;

// A file that is missing or cannot be opened reads as empty, with no failure of its own. The
// SIGKILL test relies on this while its probe has not yet made the output file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content, so one path can be reused from case to case. A failed ASSERT ends
// this helper, not the test that called it.
void WriteAll(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size());
}

// The document files' neighbours: a scripted Save As dialog and what the document told them.
class FilesNeighbours : public FakeNeighbours {
public:
    std::optional<SaveAsAnswer> AskSaveAsPath(const SaveAsRequest& request) override
    {
        // The request is kept before the answer is given, so a test can look at the proposed name
        // even when the dialog is cancelled. An empty saveAsAnswer, the default, means Cancel.
        asked.push_back(request);
        return saveAsAnswer;
    }
    bool DefaultFileTypeIsFirst() override { return true; }
    bool SaveToDrafts(CTesmoDoc&) override
    {
        // The attempt is counted even when draftSaveWorks makes it fail.
        ++draftSaves;
        return draftSaveWorks;
    }
    bool IsDocumentInUse(const CTesmoDoc&) override { return inUse; }
    // Notes the pointer and deletes nothing: the test's unique_ptr still owns the document and
    // would otherwise free it a second time.
    void DestroyDocument(CTesmoDoc& doc) override { destroyed.push_back(&doc); }
    void RecordOperation(int kind, int commandId, const QString& data) override
    {
        // An empty data part still leaves the blank in front of it, so a plain save is recorded as
        // "512 57603 " with a blank at the end.
        records.push_back(u"%1 %2 %3"_s.arg(kind).arg(commandId).arg(data));
    }

    std::optional<SaveAsAnswer> saveAsAnswer;
    std::vector<SaveAsRequest> asked;
    int draftSaves = 0;
    bool draftSaveWorks = true;
    bool inUse = false;
    std::vector<const CTesmoDoc*> destroyed;
    QStringList records;
};

class DocumentFilesTest : public DocumentTest {
protected:
    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave its fault hook set. Clearing it here
        // keeps the next test's file operations from failing.
        platform::SetFileFaultHook({});
        DocumentTest::TearDown();
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    std::unique_ptr<CTesmoDoc> Open(const QString& path, int codeChoice = 0, std::uint32_t mode = DocumentModeText,
                                    std::uint32_t plainFileSource = 0)
    {
        // Mode and source have to be in the request before Create, which is when the document
        // takes them. The code choice goes to OnOpenDocument instead. A failed open is recorded,
        // but the document is returned all the same.
        neighbours_.request.mode = mode;
        neighbours_.request.plainFileSource = plainFileSource;
        std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
        EXPECT_TRUE(doc);
        if (doc) {
            EXPECT_TRUE(doc->OnOpenDocument(path, codeChoice));
        }
        return doc;
    }

    // The file in the code iconv makes of the Japanese text, with the mark's bytes in front.
    QString MakeWithIconv(const QString& name, const char* charset, QByteArrayView mark = {})
    {
        const QString source = Path(u"source.txt"_s);
        // The bytes come from the iconv program, so the expected result does not depend on the
        // editor's own conversion. Asked for UTF-16LE or UTF-16BE by name, iconv writes no mark,
        // and a case that wants one passes it in.
        WriteAll(source, kJapaneseText.toUtf8());
        QByteArray converted;
        QByteArray errors;
        EXPECT_TRUE(peers::RunProgram(u"iconv"_s, {u"-f"_s, u"UTF-8"_s, u"-t"_s, QString::fromLatin1(charset), source},
                                      {}, &converted, &errors))
            << errors.constData();
        const QString path = Path(name);
        WriteAll(path, mark.toByteArray() + converted);
        return path;
    }

    // folder_ is built from this object's path, so the holder has to be declared first. It removes
    // the directory when the fixture goes.
    QTemporaryDir folderHolder_;
    QDir folder_{folderHolder_.path()};
    FilesNeighbours neighbours_;
    const ScopedSetting<int> codeSelection_{CodeSelection, 0};
    const ScopedSetting<int> longTitle_{LongTitle, 0};
};

TEST_F(DocumentFilesTest, EveryCodeOpensToTheTextIconvGivesAutomaticallyAndWhenChosen)
{
    struct Case {
        const char* name;
        const char* charset;
        QByteArray mark;
        int choice;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"Shift_JIS", "SHIFT_JIS", {}, 1, FileCodeShiftJis},
        {"ISO-2022-JP", "ISO-2022-JP", {}, 2, FileCodeJis},
        {"EUC-JP", "EUC-JP", {}, 3, FileCodeEuc},
        {"UTF-16LE with mark", "UTF-16LE", QByteArray("\xFF\xFE", 2), 4, FileCodeUnicode},
        {"UTF-16LE without mark", "UTF-16LE", {}, 4, FileCodeUnicode},
        {"UTF-16BE with mark", "UTF-16BE", QByteArray("\xFE\xFF", 2), 4, FileCodeUnicode},
        {"UTF-16BE without mark", "UTF-16BE", {}, 4, FileCodeUnicode},
    };
    for (const Case& c : cases) {
        const QString path = MakeWithIconv(u"file.txt"_s, c.charset, c.mark);
        // Each file is opened twice: with 0 the code has to be detected from the bytes, with the
        // case's own number it is given. The UTF-16 cases share choice 4 and report the same
        // FileCodeUnicode whatever their byte order and with or without a mark.
        for (const int choice : {0, c.choice}) {
            SCOPED_TRACE(u"%1, choice %2"_s.arg(QString::fromLatin1(c.name)).arg(choice).toStdString());
            std::unique_ptr<CTesmoDoc> doc = Open(path, choice);
            EXPECT_EQ(TextOf(*doc), kJapaneseText);
            EXPECT_EQ(doc->CharacterCode(), c.code);
            EXPECT_EQ(doc->LineEndKind(), FileLineEndCrLf);
            EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(doc->PathName(), path);
            EXPECT_TRUE(doc->Title().startsWith(u"file.txt"_s)) << doc->Title().toStdString();
        }
    }
    EXPECT_EQ(boxes_.count(), 0) << boxes_.texts().join(u'\n').toStdString();
}

// Hands the bytes straight to Serialize, without a file. After the mark FE FF the bytes 00 61 00
// 62 30 42 are read high byte first as a, b and U+3042; without a mark 61 00 42 30 is read low
// byte first as a and U+3042.
TEST_F(DocumentFilesTest, UnicodeLoadingDropsTheMarkSwapsBytesAndRepairsLineEnds)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        // True where the loader changed the text itself, by dropping a CR or turning a NUL into a
        // space. Dropping the mark, swapping bytes and ignoring an odd last byte do not count as
        // repairs.
        bool repaired;
    };
    const Case cases[] = {
        {"mark FF FE dropped",
         QByteArray("\xFF\xFE"
                    "a\0b\0",
                    6),
         u"ab"_s, false},
        {"mark FE FF swaps", QByteArray("\xFE\xFF\0a\0b\x30\x42", 8), u"abあ"_s, false},
        {"no mark: little-endian", QByteArray("a\0\x42\x30", 4), u"aあ"_s, false},
        {"mark only later is text", QByteArray("a\0\xFF\xFE", 4), u"a\uFEFF"_s, false},
        {"lone CR dropped", Utf16(u"a\rb"_s), u"ab"_s, true},
        {"CR CR LF keeps one pair", Utf16(u"a\r\r\n"_s), u"a\r\n"_s, true},
        {"CR at the end dropped", Utf16(u"ab\r"_s), u"ab"_s, true},
        {"NUL becomes a space", QByteArray("a\0\0\0b\0", 6), u"a b"_s, true},
        {"odd last byte ignored", QByteArray("a\0b", 3), u"a"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
        RecordingView view;
        doc->AddView(&view);
        DocumentArchive archive;
        archive.loadBytes = c.bytes;
        doc->Serialize(archive);
        EXPECT_EQ(TextOf(*doc), c.text);
        EXPECT_EQ(doc->loadRepairFlag, c.repaired);
        EXPECT_EQ(view.hints, std::vector<int>{UpdateHintBind});
        // The view is declared after the document and so is destroyed before it; it has to be
        // taken off while both exist.
        doc->RemoveView(&view);
    }

    // A file of nothing but the mark is an empty document, and the views hear nothing.
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    RecordingView view;
    doc->AddView(&view);
    DocumentArchive archive;
    archive.loadBytes = QByteArrayView("\xFF\xFE", 2);
    doc->Serialize(archive);
    EXPECT_EQ(doc->TextLength(), 0u);
    EXPECT_TRUE(view.hints.empty());
    doc->RemoveView(&view);
}

// In binary mode each byte becomes one 16-bit unit, and saving writes one byte for each unit with
// no mark in front. The 2 x 256 + 1 = 513 bytes make 513 units and 513 bytes again.
TEST_F(DocumentFilesTest, ABinaryFileComesBackByteForByte)
{
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    everyByte += everyByte;  // CR LF and NUL in the middle, an odd value last
    // The text loader drops a CR at the end, as the test above shows. In binary mode it has to
    // survive.
    everyByte.append('\r');
    const QString source = Path(u"all.bin"_s);
    WriteAll(source, everyByte);

    std::unique_ptr<CTesmoDoc> doc = Open(source, 0, DocumentModeBinary);
    ASSERT_EQ(doc->TextLength(), std::uint32_t(everyByte.size()));
    // The cast to quint8 keeps bytes from 0x80 up from being sign-extended where char is signed:
    // 0xFF has to compare as U+00FF, not as U+FFFF.
    for (int i = 0; i < everyByte.size(); ++i)
        ASSERT_EQ(doc->Text().CharAt(std::uint32_t(i)), char16_t(quint8(everyByte[i]))) << i;

    const QString copy = Path(u"copy.bin"_s);
    ASSERT_TRUE(doc->DoSave(copy, true));
    EXPECT_EQ(ReadAll(copy), everyByte);
    // Also saves over the very file the document was loaded from, not just to a new path.
    ASSERT_TRUE(doc->DoSave(source, true));
    EXPECT_EQ(ReadAll(source), everyByte);
}

// A Shift_JIS file is not written back in its own code: the save turns it into little-endian
// UTF-16, and the document reports the new code afterwards. It has a path already, so no name is
// asked for and the record's data part is empty.
TEST_F(DocumentFilesTest, SavingWritesUnicodeWithTheMarkAndReportsCodeFour)
{
    const QString path = MakeWithIconv(u"sjis.txt"_s, "SHIFT_JIS");
    std::unique_ptr<CTesmoDoc> doc = Open(path);
    ASSERT_EQ(doc->CharacterCode(), FileCodeShiftJis);
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_EQ(ReadAll(path), QByteArray("\xFF\xFE", 2) + Utf16(kJapaneseText));
    EXPECT_EQ(doc->CharacterCode(), FileCodeUnicode);
    EXPECT_EQ(doc->LineEndKind(), FileLineEndCrLf);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(neighbours_.records, QStringList{u"512 57603 "_s});
    EXPECT_TRUE(neighbours_.asked.empty());
}

TEST_F(DocumentFilesTest, AFailedSaveLeavesTheFileAsItWasAndTheDocumentModified)
{
    const QByteArray old = QByteArray("\xFF\xFE", 2) + Utf16(u"old text"_s);
    struct Case {
        const char* name;
        // Arranges one failure for the given path. A hook that returns true makes the operation
        // fail, and it compares both operation and path, so other files are not hit. A target that
        // cannot be opened or made gives another message than one whose writing fails.
        std::function<void(const QString& path)> breakIt;
        int message;
    };
    const Case cases[] = {
        {"disk full while writing",
         [](const QString& path) {
             platform::SetFileFaultHook(
                 [path](platform::FileOp op, const QString& p) { return op == platform::FileOp::Write && p == path; });
         },
         SaveDocumentFailedStringId},
        {"disk full while putting it on the disk",
         [](const QString& path) {
             platform::SetFileFaultHook(
                 [path](platform::FileOp op, const QString& p) { return op == platform::FileOp::Flush && p == path; });
         },
         SaveDocumentFailedStringId},
        {"the new file cannot be made",
         [](const QString& path) {
             platform::SetFileFaultHook(
                 [path](platform::FileOp op, const QString& p) { return op == platform::FileOp::Open && p == path; });
         },
         InvalidFileNameStringId},
        // Left out for the super-user, who writes in any folder.
        {"read-only folder",
         [](const QString& path) {
             QFile::setPermissions(QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         InvalidFileNameStringId},
    };
    for (const Case& c : cases) {
        if (::geteuid() == 0 && std::string_view(c.name) == "read-only folder")
            continue;
        SCOPED_TRACE(c.name);
        // A directory for each case keeps changed permissions and leftover files away from the
        // next one.
        QTemporaryDir holder;
        const QString path = QDir(holder.path()).filePath(u"keep.txt"_s);
        WriteAll(path, old);
        std::unique_ptr<CTesmoDoc> doc = Open(path);
        SetText(*doc, u"new text that must not land half-way"_s);
        doc->SetModifiedFlag(true);
        // EUC and LF differ from the Unicode and CR LF that a successful save sets, and from the
        // JIS and CR of the Save As answer below. A save that changed the document's code before
        // failing would therefore show.
        doc->SetFileCode(FileCodeEuc, FileLineEndLf);
        const int boxesBefore = boxes_.count();

        c.breakIt(path);
        // Both the plain save and a Save As onto the same existing file.
        neighbours_.saveAsAnswer = SaveAsAnswer{path, FileCodeJis, FileLineEndCr};
        EXPECT_FALSE(doc->DoSave(path, true));
        // The empty path leads to the Save As question, which is answered with the same file.
        // Together with the save before it this makes the two message boxes counted below.
        EXPECT_FALSE(doc->DoSave(QString(), true));
        platform::SetFileFaultHook({});
        // The read-only case took the write permission away; without it the temporary directory
        // could not be removed at the end of the pass.
        QFile::setPermissions(holder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        EXPECT_EQ(ReadAll(path), old);
        // Hidden files are listed too, so a temporary file left behind by the failed save would
        // show up next to keep.txt.
        EXPECT_EQ(QDir(holder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"keep.txt"_s});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->CharacterCode(), FileCodeEuc);
        EXPECT_EQ(doc->LineEndKind(), FileLineEndLf);
        EXPECT_EQ(doc->PathName(), path);
        ASSERT_EQ(boxes_.count(), boxesBefore + 2);
        EXPECT_EQ(boxes_.texts().last(), StringTableText(c.message));
    }
}

// A new document has no path, so Save turns into Save As. With the answer reset the dialog counts
// as cancelled.
TEST_F(DocumentFilesTest, ACancelledSaveAsWritesNothing)
{
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    SetText(*doc, u"text"_s);
    doc->SetModifiedFlag(true);
    neighbours_.saveAsAnswer.reset();
    EXPECT_FALSE(doc->OnFileSave());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

// No answer is set, so DoSave returns false after the question and the proposed name alone is
// checked. The title is cut to eight characters and before the first forbidden one: a#b%c;d/ stops
// at the hash and gives a.txt. In a plain file a colon cuts as well, except as the second
// character, as in C:abc.
TEST_F(DocumentFilesTest, TheProposedNameOfAnUntitledDocument)
{
    struct Case {
        const char* name;
        QString title;
        std::uint32_t plainFileSource;
        QString proposed;
    };
    const Case cases[] = {
        {"ten characters keep eight", u"0123456789"_s, 0, u"01234567.txt"_s},
        {"cut before a blank", u"ab cdefgh"_s, 0, u"ab.txt"_s},
        {"cut before a slash, a hash, a percent, a semicolon", u"a#b%c;d/"_s, 0, u"a.txt"_s},
        {"plain file cut before a colon", u"abc:def"_s, 1, u"abc.txt"_s},
        {"plain file keeps a drive colon", u"C:abc"_s, 1, u"C:abc.txt"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours_.request.plainFileSource = c.plainFileSource;
        std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
        doc->SetTitle(c.title);
        neighbours_.asked.clear();
        EXPECT_FALSE(doc->DoSave(QString(), true));
        ASSERT_EQ(neighbours_.asked.size(), 1u);
        EXPECT_EQ(neighbours_.asked[0].proposedName, c.proposed);
    }
}

TEST_F(DocumentFilesTest, SaveAsTakesThePathAndTheTitle)
{
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    SetText(*doc, u"本文\r\n"_s);
    doc->SetModifiedFlag(true);
    const QString path = Path(u"new name.txt"_s);
    // The code and line end given in the answer are not followed: the file is written as UTF-16
    // with its mark and the text's CR LF, and the document reports just that.
    neighbours_.saveAsAnswer = SaveAsAnswer{path, FileCodeShiftJis, FileLineEndLf};
    ASSERT_TRUE(doc->OnFileSaveAs());
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_TRUE(doc->Title().startsWith(u"new name.txt"_s));
    EXPECT_EQ(doc->CharacterCode(), FileCodeUnicode);
    EXPECT_EQ(doc->LineEndKind(), FileLineEndCrLf);
    EXPECT_EQ(ReadAll(path), QByteArray("\xFF\xFE", 2) + Utf16(u"本文\r\n"_s));
    // Save As is recorded with the chosen path as its data, where a plain save leaves that part
    // empty.
    EXPECT_EQ(neighbours_.records, QStringList{u"512 57604 "_s + path});
}

TEST_F(DocumentFilesTest, ATextCutToFitNeverOverwritesTheFileItCameFrom)
{
    // One unit more than a document holds.
    const qsizetype units = qsizetype(DocumentTextMaximum) + 1;
    // Room for the two bytes of the mark and two for each unit, filled with x. Zeroing every
    // second byte from index 3 on then turns the filling into little-endian x units.
    QByteArray big(2 + 2 * units, 'x');
    big[0] = '\xFF';
    big[1] = '\xFE';
    for (qsizetype i = 3; i < big.size(); i += 2)
        big[i] = '\0';
    const QString path = Path(u"big.txt"_s);
    WriteAll(path, big);

    std::unique_ptr<CTesmoDoc> doc = Open(path);
    EXPECT_EQ(boxes_.texts(), QStringList{StringTableText(TextTooLongStringId)});
    // The mark is one of the units counted.
    EXPECT_EQ(doc->TextLength(), DocumentTextMaximum - 1);
    doc->SetModifiedFlag(true);

    // Save asks for another name; naming the source again is refused.
    neighbours_.saveAsAnswer = SaveAsAnswer{path, 0, 0};
    // The document has a path, yet Save asks for a name, because writing the shortened text over
    // its source would lose the rest of it. Naming the source in the answer or passing it to
    // DoSave directly is refused alike.
    EXPECT_FALSE(doc->OnFileSave());
    EXPECT_EQ(neighbours_.asked.size(), 1u);
    EXPECT_FALSE(doc->DoSave(path, true));
    EXPECT_EQ(QFileInfo(path).size(), big.size());
    EXPECT_TRUE(doc->IsModified());

    const QString other = Path(u"cut.txt"_s);
    neighbours_.saveAsAnswer = SaveAsAnswer{other, 0, 0};
    EXPECT_TRUE(doc->OnFileSave());
    // Two bytes for the new mark and two for each of the DocumentTextMaximum - 1 units that were
    // loaded. The source keeps its full size.
    EXPECT_EQ(QFileInfo(other).size(), 2 + 2 * qint64(DocumentTextMaximum - 1));
    EXPECT_EQ(QFileInfo(path).size(), big.size());
}

TEST_F(DocumentFilesTest, AFileTooLargeToConvertIsRefusedWithItsSizeNeverReadAsUnicode)
{
    // Each one byte over what the conversion takes; read as it stands it would be taken for UTF-16.
    const qsizetype size = qsizetype(MaxConvertedTextFileBytes) + 1;
    // Repeats the line as often as it fits whole and pads with a, so the file is exactly size
    // bytes long and no multi-byte character or escape sequence is cut. An eight-byte line leaves
    // at most seven bytes to pad.
    const auto filled = [size](QByteArrayView line) {
        QByteArray bytes;
        bytes.reserve(size);
        while (bytes.size() + line.size() <= size)
            bytes += line;
        return bytes + QByteArray(size - bytes.size(), 'a');
    };
    const struct {
        const char* name;
        QByteArray bytes;
        int codeChoice;
    } rows[] = {
        {"Shift_JIS, detected", filled("\x93\xfa\x96\x7b\x8c\xea\r\n"), 0},
        {"EUC-JP, detected", filled("\xc6\xfc\xcb\xdc\xb8\xec\n"), 0},
        {"ISO-2022-JP, detected", filled("\x1b$BF|K\\8l\x1b(B\r\n"), 0},
        {"Shift_JIS, chosen", filled("abc\n"), int(FileCodeShiftJis)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Path(u"large.txt"_s);
        WriteAll(path, row.bytes);
        const qsizetype before = boxes_.count();
        std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
        EXPECT_FALSE(doc->OnOpenDocument(path, row.codeChoice));
        EXPECT_EQ(boxes_.texts().mid(before),
                  QStringList{FormatStringById(ConvertedFileTooLargeStringId, path, QString::number(size))});
        // After the refusal the document is empty and has no path, so a later Save has to ask for
        // a name instead of writing an empty text over the file.
        EXPECT_EQ(doc->TextLength(), 0u);
        EXPECT_TRUE(doc->PathName().isEmpty());
    }

    // A UTF-16 file is what the editor reads as it stands, at any size.
    const QString unicode = Path(u"unicode.txt"_s);
    // The line is four units, or eight bytes, so size / 8 repeats make a file about as large as
    // the refused ones. The repetition applies to the line alone; the mark stands once at the
    // front.
    WriteAll(unicode, QByteArray("\xFF\xFE", 2) + Utf16(u"一行目\n"_s).repeated(size / 8));
    const qsizetype before = boxes_.count();
    std::unique_ptr<CTesmoDoc> doc = Open(unicode);
    EXPECT_EQ(boxes_.count(), before);
    EXPECT_EQ(doc->CharacterCode(), FileCodeUnicode);
    EXPECT_TRUE(TextOf(*doc).startsWith(u"一行目"_s));
}

TEST_F(DocumentFilesTest, AnUnopenableFileIsReported)
{
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    EXPECT_FALSE(doc->OnOpenDocument(Path(u"missing.txt"_s), 0));
    EXPECT_EQ(boxes_.texts(), QStringList{StringTableText(OpenDocumentFailedStringId)});
}

// What Yes does depends on the kind of document: a plain file is written to its path, while a
// composition is stored as a draft and the file it was opened from stays as it was. No agrees to
// closing with neither, and Cancel refuses.
TEST_F(DocumentFilesTest, TheSaveQuestionWithEachAnswer)
{
    struct Case {
        const char* name;
        bool plainFile;
        int answer;
        bool agrees;
        int draftSaves;
        bool fileWritten;
    };
    const Case cases[] = {
        {"file: yes saves the file", true, IDYES, true, 0, true},
        {"file: no closes unsaved", true, IDNO, true, 0, false},
        {"file: cancel keeps it open", true, IDCANCEL, false, 0, false},
        {"composition: yes stores a draft", false, IDYES, true, 1, false},
        {"composition: no closes unsaved", false, IDNO, true, 0, false},
        {"composition: cancel keeps it open", false, IDCANCEL, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(u"q.txt"_s);
        // Puts the letter a back into the file before each case, so finding b there afterwards
        // proves that this case wrote it.
        WriteAll(path, QByteArray("\xFF\xFE"
                                  "a\0",
                                  4));
        std::unique_ptr<CTesmoDoc> doc = Open(path, 0, DocumentModeText, c.plainFile ? 1 : 0);
        SetText(*doc, u"b"_s);
        doc->SetModifiedFlag(true);
        neighbours_.draftSaves = 0;
        const int before = boxes_.count();
        // Has to be queued before SaveModified, which shows the question and returns only once it
        // is answered.
        boxes_.queueAnswer(c.answer);
        EXPECT_EQ(doc->SaveModified(), c.agrees);
        ASSERT_EQ(boxes_.count(), before + 1);
        const int question = c.plainFile ? SaveFileChangesQuestionStringId : SaveToDraftsQuestionStringId;
        EXPECT_EQ(boxes_.texts().last(), FormatStringById(question, doc->Title()));
        EXPECT_EQ(boxes_.flags().last(), unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(neighbours_.draftSaves, c.draftSaves);
        EXPECT_EQ(ReadAll(path)
                      == QByteArray("\xFF\xFE"
                                    "b\0",
                                    4),
                  c.fileWritten);
    }

    // An unmodified document is not asked; a failed draft store keeps it open.
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    const int before = boxes_.count();
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(boxes_.count(), before);
    doc->SetModifiedFlag(true);
    neighbours_.draftSaveWorks = false;
    boxes_.queueAnswer(IDYES);
    EXPECT_FALSE(doc->SaveModified());
}

TEST_F(DocumentFilesTest, ClosingRefusesADocumentInUseOrLocked)
{
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    // A document in use and a locked one are both refused with a beep and false, and neither
    // reaches DestroyDocument. beepCount is not reset in between, so it goes from 1 to 2.
    neighbours_.inUse = true;
    EXPECT_FALSE(doc->OnFileClose());
    EXPECT_EQ(beepCount, 1);
    neighbours_.inUse = false;
    doc->closeLock = true;
    EXPECT_FALSE(doc->CloseWithSavePrompt());
    EXPECT_EQ(beepCount, 2);
    EXPECT_TRUE(neighbours_.destroyed.empty());
    doc->closeLock = false;

    // Untitled and modified: asked unless closing untitled documents without a prompt.
    doc->SetModifiedFlag(true);
    boxes_.queueAnswer(IDCANCEL);
    EXPECT_FALSE(doc->CloseWithSavePrompt());
    {
        // The setting applies inside this block only. The document is still modified and untitled,
        // as it was when Cancel kept it open, so the missing box is due to the setting.
        const ScopedSetting<int> quiet{CloseUntitledWithoutPrompt, 1};
        const int before = boxes_.count();
        EXPECT_TRUE(doc->CloseWithSavePrompt());
        EXPECT_EQ(boxes_.count(), before);
    }
    // After three refusals and one close the document is listed exactly once. Its pointer is still
    // valid here, since the fake deletes nothing.
    EXPECT_EQ(neighbours_.destroyed, std::vector<const CTesmoDoc*>{doc.get()});
}

// Each row starts from a modified composition with text, for which automatic saving applies, and
// then changes one condition. A subject without any text is enough to count as content.
TEST_F(DocumentFilesTest, AutoSaveAppliesOnlyToAModifiedUnsentComposition)
{
    const ScopedSetting<int> autoSave{AutoSave, 1};
    const ScopedSetting<int> alsoFile{AutoSaveAlsoFile, 0};
    const ScopedSetting<int> viewMode{ViewMode, 0};
    struct Case {
        const char* name;
        std::function<void(CTesmoDoc&)> arrange;
        bool saves;
    };
    const Case cases[] = {
        {"modified with text", [](CTesmoDoc&) {}, true},
        {"modified, only a subject",
         [](CTesmoDoc& d) {
             SetText(d, {});
             d.HeaderSet().subject = u"件名"_s;
             d.SetModifiedFlag(true);
         },
         true},
        {"unmodified", [](CTesmoDoc& d) { d.SetModifiedFlag(false); }, false},
        {"sent", [](CTesmoDoc& d) { d.sentFlag = true; }, false},
        {"empty",
         [](CTesmoDoc& d) {
             // The flag is set again after the text is cleared, so that the empty content, and not
             // a missing modification, decides the result.
             SetText(d, {});
             d.SetModifiedFlag(true);
         },
         false},
        {"write-protected", [](CTesmoDoc& d) { d.SetPlainFileMark(true); }, false},
        {"has a file", [](CTesmoDoc& d) { d.SetPathName(u"/tmp/x.txt"_s); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
        SetText(*doc, u"本文"_s);
        doc->SetModifiedFlag(true);
        c.arrange(*doc);
        EXPECT_EQ(doc->AutoSaveApplies(), c.saves);
    }
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    SetText(*doc, u"本文"_s);
    doc->SetModifiedFlag(true);
    // The document now matches the first row, which saves, so switching the setting off is the one
    // difference.
    AutoSave = 0;
    EXPECT_FALSE(doc->AutoSaveApplies());
}

// A separate process saves to one target again and again, each save filling it with a single
// letter that changes from save to save. It is killed at varying moments, after which the target
// must hold one whole save and the right one.
TEST_F(DocumentFilesTest, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOne)
{
    const QString path = Path(u"target.txt"_s);
    constexpr int kUnits = 400000;
    const QString output = Path(u"probe.out"_s);
    int killedMidway = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Saves are counted from this output alone, so the reports of the attempt before must go.
        // The target file itself stays from one attempt to the next.
        QFile::remove(output);
        peers::ChildProcess probe;
        QString error;
        ASSERT_TRUE(probe.Start(QStringLiteral(KORVI_DOCUMENT_SAVE_PROBE), {path, QString::number(kUnits)},
                                {.outputFile = output}, &error))
            << error.toStdString();
        // Kill it after a different count of saves and at a different moment inside one.
        const int savesWanted = 1 + attempt % 3;
        // Also ends when the probe stops by itself. The check for an end by signal then fails,
        // instead of this loop waiting forever.
        while (ReadAll(output).count("saved") < savesWanted && probe.Running())
            QThread::usleep(200);
        // The delay grows by 97 microseconds for each attempt and wraps at 3000: attempt 30 waits
        // 2910, attempt 31 waits 7. Together with the one to three saves waited for, this spreads
        // the kills over different moments.
        QThread::usleep(unsigned(97 * attempt % 3000));
        probe.Signal(SIGKILL);
        ASSERT_TRUE(probe.WaitForExit(10000));
        ASSERT_TRUE(probe.EndedBySignal());
        // Counted again once the process has ended, as it may have reported more saves between the
        // last poll and the signal. If it has not, the kill came before the next report, and the
        // attempt counts as midway.
        const int saves = int(ReadAll(output).count("saved"));
        killedMidway += saves == savesWanted ? 1 : 0;

        const QByteArray content = ReadAll(path);
        // Two bytes of mark and two for each of the 400000 units make 800002; any other size would
        // mean a file written in part.
        ASSERT_EQ(content.size(), 2 + 2 * kUnits) << "attempt " << attempt;
        // The first letter is the measure for the rest, so a file mixed from two saves fails in
        // the loop below.
        const char letter = content[2];
        for (qsizetype i = 2; i < content.size(); i += 2)
            ASSERT_TRUE(content[i] == letter && content[i + 1] == '\0') << "attempt " << attempt << " at " << i;
        // The file holds the last save reported, or the one after it (done but not yet reported).
        const char last = char('A' + saves % 26);
        // With one save reported the file may hold B or C. The remainder by 26 takes the letter
        // after Z back to A.
        const char next = char('A' + (saves + 1) % 26);
        EXPECT_TRUE(letter == last || letter == next) << "attempt " << attempt;
    }
    // If the next report had come before the kill in each attempt, the run would have shown
    // nothing about an interrupted save.
    EXPECT_GT(killedMidway, 0);
}

}  // namespace

// A long text edited in the middle, a letter at a time as typed: what the document reads, saves
// and takes back must not depend on where the text store keeps the gap of the last edit.
TEST_F(DocumentFilesTest, ATextEditedInTheMiddleReadsSavesAndUndoesAsOneText)
{
    // The running number makes each line different, so a piece read from the wrong place would
    // show in the comparison.
    QString original;
    for (int i = 0; original.size() < 200000; ++i)
        original += u"%1 行目: 会議の資料は添付のとおりです。\r\n"_s.arg(i);
    // The pointer goes into the string's own storage, so original and typed have to stay unchanged
    // while it is in use.
    const auto units = [](const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); };
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->BufferEdits().InsertText(0, units(original), std::uint32_t(original.size()), false));

    const auto middle = std::uint32_t(original.size() / 2);
    const QString typed = u"宛先確認"_s;
    for (std::uint32_t i = 0; i < std::uint32_t(typed.size()); ++i) {
        // Each letter is an edit of its own, placed right behind the one before, at middle, middle
        // + 1 and so on.
        ASSERT_TRUE(doc->BufferEdits().InsertText(middle + i, units(typed) + i, 1, true));
        ASSERT_EQ(doc->RecordEdit(doc->UndoStore(), UndoKindInserted, middle + i, 1, true), RecordEditStored);
    }
    // One letter taken back with Backspace leaves the gap inside the typed word.
    ASSERT_EQ(doc->RecordEdit(doc->UndoStore(), UndoKindDeleted, middle + 2, 1, true), RecordEditStored);
    // The deletion is recorded before it is carried out, while the insertions above are recorded
    // afterwards. RecordEdit is given a position and a count but not the letter, so in both cases
    // the letter is in the text when it runs.
    doc->BufferEdits().DeleteText(middle + 2, 1, true);
    QString edited = original;
    edited.insert(middle, u"宛先認"_s);

    QString whole;
    doc->GetWholeText(whole);
    EXPECT_EQ(whole, edited);
    EXPECT_EQ(doc->GetTailText(3), u"。\r\n"_s);
    const QString path = Path(u"edited.txt"_s);
    ASSERT_TRUE(doc->DoSave(path, true));
    EXPECT_EQ(ReadAll(path), QByteArray("\xFF\xFE", 2) + Utf16(edited));

    // UndoEdit returns false when nothing is left, so the loop need not know how the five recorded
    // edits were grouped into steps. The long first insertion was not recorded here, so undoing
    // ends at original and not at an empty text.
    while (UndoEdit(doc->BufferEdits())) {
    }
    doc->GetWholeText(whole);
    EXPECT_EQ(whole, original);
    while (RedoEdit(doc->BufferEdits())) {
    }
    doc->GetWholeText(whole);
    EXPECT_EQ(whole, edited);
    // Saves over the same file once more, after undo and redo have worked on the middle of the
    // text; the bytes have to be the same as before.
    ASSERT_TRUE(doc->DoSave(path, true));
    EXPECT_EQ(ReadAll(path), QByteArray("\xFF\xFE", 2) + Utf16(edited));
}

// Saving a document without text still makes a file, two bytes long and not zero.
TEST_F(DocumentFilesTest, AnEmptyTextSavesAsTheMarkAlone)
{
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    ASSERT_TRUE(doc);
    const QString path = Path(u"empty.txt"_s);
    ASSERT_TRUE(doc->DoSave(path, true));
    EXPECT_EQ(ReadAll(path), QByteArray("\xFF\xFE", 2));
}
