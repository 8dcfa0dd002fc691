/*
 * Measures the sections of the account table and writes their empty forms. Each measure or writer
 * hands one entry step to a shared loop, and slots and news records go through the same Visit
 * walks both ways, which keeps their layout in step. A measure must accept a section before
 * ReadAccountTableSection runs on it, since that loop does not check the count.
 */
#include "foundation/account_records.h"

namespace {

// The part's count, then the entries that entry(measure) steps over.
template <typename Entry>
qsizetype MeasureAccountTableSection(QByteArrayView data, bool firstPart, Entry entry)
{
    DataFieldMeasure measure{DataFileReader(data)};
    qint32 count = 0;
    measure.Int(count);
    bool empty = false;
    if (!measure.in.Ok() || !AccountSectionCountValid(count, firstPart, empty))
        return 0;
    // A negative count is the whole section: just its own 4 bytes.
    if (empty)
        return 4;
    for (qint32 i = 0; i < count && measure.in.Ok(); ++i)
        entry(measure);
    // An entry that runs past the data makes the whole measure 0, not a partial length.
    return measure.in.Ok() ? measure.in.Position() : 0;
}

}  // namespace

int AccountPartBase(bool firstPart)
{
    return firstPart ? 0 : kFirstPartAccounts;
}

int AccountPartCount(bool firstPart)
{
    return firstPart ? kFirstPartAccounts : kSecondPartAccounts;
}

bool AccountSectionCountValid(qint32 count, bool firstPart, bool& emptySection)
{
    emptySection = count < 0;
    // Part 1 takes 1 to 20 and 50, but not 0 or 21. Negative counts pass as well and are told
    // apart by emptySection.
    return count != 0 && (count == kMaxAccounts || count <= AccountPartCount(firstPart));
}

qsizetype MeasureAccountSlots(QByteArrayView data, bool firstPart)
{
    return MeasureAccountTableSection(data, firstPart, [](DataFieldMeasure& measure) {
        AccountTableSlot slot;
        VisitAccountSlot(measure, slot);
    });
}

qsizetype MeasureAccountFlagWords(QByteArrayView data, bool firstPart)
{
    return MeasureAccountTableSection(data, firstPart, [](DataFieldMeasure& measure) {
        qint32 word = 0;
        measure.Int(word);
    });
}

qsizetype MeasureAccountNewsRecords(QByteArrayView data, bool firstPart)
{
    return MeasureAccountTableSection(data, firstPart, [](DataFieldMeasure& measure) {
        qint32 inUse = 0;
        AccountNewsRecord record;
        VisitAccountNewsRecord(measure, inUse, record);
    });
}

void WriteEmptyAccountSlots(DataFileWriter& out, bool firstPart)
{
    WriteAccountTableSection(out, firstPart, [](DataFieldWriter& writer, int) {
        // A default slot has inUse 0, so the walk writes its in-use word and stops.
        const AccountTableSlot unused;
        VisitAccountSlot(writer, unused);
    });
}

void WriteEmptyAccountFlagWords(DataFileWriter& out, bool firstPart)
{
    WriteAccountTableSection(out, firstPart, [](DataFieldWriter& writer, int) { writer.Int(0); });
}

void WriteEmptyAccountNewsRecords(DataFileWriter& out, bool firstPart)
{
    WriteAccountTableSection(out, firstPart, [](DataFieldWriter& writer, int) {
        const qint32 unused = 0;
        const AccountNewsRecord record;
        VisitAccountNewsRecord(writer, unused, record);
    });
}
