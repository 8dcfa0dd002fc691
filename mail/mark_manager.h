#pragma once
// The eight message marks: a name, a colour, an enabled switch and whether the colour paints the
// row's background or its text. One table serves the whole program; the program data file keeps
// it as a section, and the message list, the rules and the settings read names and colours here.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <array>

class DataFileWriter;

constexpr int kMarkCount = 8;
// The longest mark name the mark page accepts.
constexpr qsizetype kMaxMarkNameLength = 80;

struct MarkEntry {
    qint32 enabled = 1;
    quint32 colour = 0;     // colour reference: red in the low byte, then green, then blue
    qint32 background = 0;  // 1: the colour is the row background; 0: the text colour
    QString name;
    QString secondText;  // kept and copied with the entry

    bool operator==(const MarkEntry&) const = default;
};

using MarkTable = std::array<MarkEntry, kMarkCount>;

class CMarkManeger {
public:
    CMarkManeger();
    virtual ~CMarkManeger() = default;

    // The mark's colour and background switch, and whether it is enabled; a mark number of 8 or
    // more gives 0 and leaves the outs as they are.
    int GetMarkColors(int n, quint32& colour, qint32& background) const;
    // The mark's name and whether it is enabled; 8 or more gives an empty name and 0.
    int GetMarkName(int n, QString& name) const;
    // Index 0 to 7 of the first mark whose name equals name exactly (case counts), or -1.
    int FindMarkByName(QStringView name) const;
    // The width of the widest name in the program's dialog font plus 22 pixels, and as result
    // the item height of a menu of marks. It measures text, so it lives with the mark menus.
    int GetWidestNameWidth(int& width) const;
    void CopyMarks(const MarkTable& source);

    // The section of the program data file: uint32 count (8 when written), then per mark
    // enabled, colour, background, name and second text. GetSectionSize gives the section's
    // length at the start of bytes, 4 for a count below 1, or 0 when it is invalid (length below
    // 4, a count of 9 or more, an entry that does not lie whole within length).
    static qsizetype GetSectionSize(QByteArrayView bytes, qsizetype length);
    qsizetype WriteSection(DataFileWriter& out) const;
    // Reads a section that GetSectionSize accepted: its entries replace the first marks.
    qsizetype ReadSection(QByteArrayView bytes);

    const MarkTable& Marks() const { return marks_; }

private:
    MarkTable marks_;
};

// The program's mark table.
CMarkManeger& TheMarkManager();

// Makes the mark table the owner of its section of the program data file.
void InstallMarkDataFileSection();
