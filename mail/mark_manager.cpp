#include "mail/mark_manager.h"

#include "foundation/program_data_file.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 ColourRef(quint32 red, quint32 green, quint32 blue)
{
    return red | green << 8 | blue << 16;
}

// The measure of the section, or 0; entries: 12 bytes of integers, then two strings.
qsizetype MeasureMarks(QByteArrayView data)
{
    if (data.size() < 4)
        return 0;
    return MeasureCountedEntries(data, kMarkCount, false, [](DataFileReader& in) {
        in.ReadBytes(12);
        in.SkipString();
        in.SkipString();
        return in.Ok();
    });
}

class MarkDataFileSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheMarkManager().WriteSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheMarkManager().ReadSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return CMarkManeger::GetSectionSize(data, data.size()); }
};

}  // namespace

CMarkManeger::CMarkManeger()
{
    struct Default {
        quint32 colour;
        qint32 background;
    };
    constexpr Default defaults[kMarkCount] = {
        {ColourRef(255, 0, 0), 0},    {ColourRef(0, 0, 255), 0},     {ColourRef(255, 0, 255), 0},
        {ColourRef(64, 128, 128), 0}, {ColourRef(0, 255, 0), 1},     {ColourRef(0, 255, 255), 1},
        {ColourRef(255, 255, 0), 1},  {ColourRef(128, 255, 128), 1},
    };
    for (int i = 0; i < kMarkCount; ++i) {
        MarkEntry& mark = marks_[i];
        mark.enabled = 1;
        mark.colour = defaults[i].colour;
        mark.background = defaults[i].background;
        // Marks 1-4 colour the text, 5-8 the background: the prefix says which.
        mark.name = (i < 4 ? u"マーク(F) "_s : u"マーク(B) "_s) + QString::number(i + 1);
    }
}

int CMarkManeger::GetMarkColors(int n, quint32& colour, qint32& background) const
{
    if (n < 0 || n >= kMarkCount)
        return 0;
    colour = marks_[n].colour;
    background = marks_[n].background;
    return marks_[n].enabled;
}

int CMarkManeger::GetMarkName(int n, QString& name) const
{
    if (n < 0 || n >= kMarkCount) {
        name.clear();
        return 0;
    }
    name = marks_[n].name;
    return marks_[n].enabled;
}

int CMarkManeger::FindMarkByName(QStringView name) const
{
    for (int i = 0; i < kMarkCount; ++i) {
        if (marks_[i].name == name)
            return i;
    }
    return -1;
}

void CMarkManeger::CopyMarks(const MarkTable& source)
{
    marks_ = source;
}

qsizetype CMarkManeger::GetSectionSize(QByteArrayView bytes, qsizetype length)
{
    return MeasureMarks(bytes.first(std::min(bytes.size(), std::max<qsizetype>(length, 0))));
}

qsizetype CMarkManeger::WriteSection(DataFileWriter& out) const
{
    const qsizetype start = out.Size();
    out.WriteInt32(kMarkCount);
    for (const MarkEntry& mark : marks_) {
        out.WriteInt32(mark.enabled);
        out.WriteInt32(qint32(mark.colour));
        out.WriteInt32(mark.background);
        out.WriteString(mark.name);
        out.WriteString(mark.secondText);
    }
    return out.Size() - start;
}

qsizetype CMarkManeger::ReadSection(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    const qint32 count = std::min(in.ReadInt32(), qint32(kMarkCount));
    for (qint32 i = 0; i < count && in.Ok(); ++i) {
        MarkEntry& mark = marks_[i];
        mark.enabled = in.ReadInt32();
        mark.colour = quint32(in.ReadInt32());
        mark.background = in.ReadInt32();
        mark.name = in.ReadString();
        mark.secondText = in.ReadString();
    }
    return in.Position();
}

CMarkManeger& TheMarkManager()
{
    static CMarkManeger manager;
    return manager;
}

void InstallMarkDataFileSection()
{
    static MarkDataFileSection section;
    InstallDataFileSection(ForeignSection::MessageMarks, &section);
}
