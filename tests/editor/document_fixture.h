/*
 * Brings the process-wide state that a document relies on into a known condition before each test
 * and puts it back afterwards. The fixture saves the account table and its flags, fills in its own
 * accounts and swaps the beep function; teardown undoes this. The view and the neighbours object
 * take the document's outgoing calls: they record what it reports and answer its questions from
 * public fields that a test sets beforehand. The neighbours object installs itself when
 * constructed, so it must exist before the document asks for anything.
 */
#pragma once
// A composition document's surroundings for a test: three accounts in the table (0 "仕事",
// 1 "個人" with the HTML option, 3 "ニュース" a news account), the current account 1, a counting
// beep, answering message boxes, and a view that records every hint and can carry the text
// hints out on the document's buffer as the editing window will.

#include "editor/document/tesmo_doc.h"
#include "views/message/update_hints.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

// The reallocation of a document made with it fails while failAllocations is set.
inline bool failAllocations = false;
// A null result leaves the old block valid and still owned by the caller, just as when realloc
// itself fails. The switch is global and the fixture does not reset it, so a test that sets it
// must clear it again.
inline void* MaybeFailingReallocate(void* block, std::size_t bytes)
{
    return failAllocations ? nullptr : std::realloc(block, bytes);
}

using namespace Qt::StringLiterals;

class RecordingView : public DocumentView {
public:
    explicit RecordingView(DocumentViewKind kind = DocumentViewKind::TesmoView, bool carryOut = false)
        : kind_(kind), carryOut_(carryOut)
    {}
    DocumentViewKind ViewKind() const override { return kind_; }
    // Every hint is recorded first, whether or not it is then carried out. For the settings hint
    // the argument is the address of an int, which is read during the call and stored by value;
    // SettingsChangingFlag has to be 1 at that moment.
    void OnUpdate(CTesmoDoc& doc, int hint, quintptr arg) override
    {
        hints.push_back(hint);
        if (hint == UpdateHintSettings) {
            settingsArguments.push_back(*reinterpret_cast<const int*>(arg));
            EXPECT_EQ(SettingsChangingFlag, 1);
        }
        if (carryOut_)
            CarryOutTextHint(doc, doc.BufferEdits(), hint, arg, caret, signatureBlockLength);
    }
    std::uint32_t WrapColumnFromWidth() const override { return wrapFromWidth; }
    void TakeSignatureText(const QString& text) override { signatures.push_back(text); }

    std::vector<int> hints;
    std::vector<int> settingsArguments;
    std::vector<QString> signatures;
    std::uint32_t wrapFromWidth = 0;
    std::uint32_t caret = 0;
    std::uint32_t signatureBlockLength = 0;

private:
    DocumentViewKind kind_;
    bool carryOut_;
};

// A text's code units, as the editor's primitives take them.
inline const char16_t* Units(const QString& text)
{
    // The pointer belongs to the string and is valid only until the string is changed or
    // destroyed, so a temporary may be passed only within the same expression.
    return reinterpret_cast<const char16_t*>(text.utf16());
}

inline int beepCount = 0;
// A plain function, because it is installed by address and can carry no state; hence the global
// counter, which SetUp sets back to 0.
inline void CountBeep()
{
    ++beepCount;
}

class DocumentTest : public ::testing::Test {
protected:
    static constexpr int kWork = 0;
    static constexpr int kPersonal = 1;
    static constexpr int kNews = 3;

    void SetUp() override
    {
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < kMaxAccounts; ++i) {
            // Each slot and its flags are saved before they are cleared, so accounts left by
            // earlier code cannot leak into the test.
            savedSlots_[size_t(i)] = *table.Slot(i);
            savedFlags_[size_t(i)] = table.AccountFlags(i);
            *table.Slot(i) = AccountTableSlot();
            table.SetAccountFlag(i, false, 0xFFFFFFFFu);
        }
        const std::array<std::pair<int, QString>, 3> accounts{
            {{kWork, u"仕事"_s}, {kPersonal, u"個人"_s}, {kNews, u"ニュース"_s}}};
        // Index 2 stays unused between the accounts, so an account's index is not its position
        // among those in use. The index also goes into the mail address, which keeps the three
        // addresses distinct.
        for (const auto& [index, name] : accounts) {
            AccountTableSlot* slot = table.Slot(index);
            slot->inUse = 1;
            slot->accountName = name;
            slot->displayName = u"山田 太郎"_s;
            slot->mailAddress = u"taro"_s + QString::number(index) + u"@example.jp"_s;
        }
        table.SetAccountFlag(kPersonal, true, kFlagAllowHtml);
        table.SetAccountFlag(kNews, true, kFlagNews);
        beepCount = 0;
        previousBeep_ = platform::SetRefusalBeep(&CountBeep);
    }

    void TearDown() override
    {
        platform::SetRefusalBeep(previousBeep_);
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < kMaxAccounts; ++i) {
            *table.Slot(i) = savedSlots_[size_t(i)];
            // All flag bits are cleared before the saved ones are set. Setting alone would leave
            // behind bits the test had added, such as the news flag on account 3.
            table.SetAccountFlag(i, false, 0xFFFFFFFFu);
            table.SetAccountFlag(i, true, savedFlags_[size_t(i)]);
        }
    }

    // The document's text as a string.
    static QString TextOf(const CTesmoDoc& doc)
    {
        QString text;
        doc.GetWholeText(text);
        return text;
    }
    static void SetText(CTesmoDoc& doc, const QString& text)
    {
        // Empties the whole buffer first, so that the insertion at 0 leaves exactly the given
        // text.
        doc.BufferEdits().DeleteText(0, doc.TextLength(), false);
        doc.BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                     false);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the account choice
    // holds throughout both.
    const ScopedSetting<int> active_{ActiveAccountIndex, kPersonal};
    ModalRecorder boxes_;

private:
    std::array<AccountTableSlot, kMaxAccounts> savedSlots_;
    std::array<quint32, kMaxAccounts> savedFlags_{};
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

// Hands the next document an open request and the editor settings.
class FakeNeighbours : public DocumentNeighbours {
public:
    // Keeps the neighbours installed before, and the destructor puts them back. Nested instances
    // must therefore end in reverse order of creation.
    FakeNeighbours() { previous_ = SetDocumentNeighbours(this); }
    ~FakeNeighbours() override { SetDocumentNeighbours(previous_); }
    // Hands the request out once: the field is reset in the same step, so a second document gets a
    // default request.
    DocumentOpenRequest TakeOpenRequest() override { return std::exchange(request, DocumentOpenRequest{}); }
    EditorLayoutSettings EditorSettings() override { return settings; }
    bool CustomFontSwitch() override { return customFont; }
    LogFontRecord ConfiguredCustomFont() override { return configuredFont; }
    // Fixed, so that sizes do not depend on the machine's screen: 10 points at 144 pixels per inch
    // are 20 pixels.
    int ScreenPixelsPerInch() override { return 144; }
    // Stores only the address, to be compared with a known document; it must not be dereferenced
    // once that document is gone.
    void ForgetDocument(const CTesmoDoc& doc) override { forgotten.push_back(&doc); }

    DocumentOpenRequest request;
    EditorLayoutSettings settings;
    bool customFont = false;
    LogFontRecord configuredFont;
    std::vector<const CTesmoDoc*> forgotten;

private:
    DocumentNeighbours* previous_ = nullptr;
};
