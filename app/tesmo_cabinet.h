#pragma once
// CTesmoCabinet: the workspace. The editor's defaults for new documents, the highlight words, the
// file dialogs' filter lists, the file-list window's files and a few colours, kept in the
// workspace file ("zizida.cab" at CabinetPath) together with one record per open composition
// window, which is written but never read back.

#include "editor/document/tesmo_doc.h"
#include "editor/view/editor_display.h"
#include "foundation/window_placement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

inline constexpr int CabinetHeaderWords = 49;
inline constexpr qsizetype CabinetHeaderBytes = CabinetHeaderWords * 4;
// The reader's buffer: a file of this size or more counts as damaged, so the writer stays below.
inline constexpr qsizetype CabinetBufferBytes = 204800;
inline constexpr int CabinetMaxWords = 200;
inline constexpr int CabinetWordUnits = 30;
inline constexpr int CabinetMaxFiles = 200;
inline constexpr int CabinetPathUnits = 260;
inline constexpr int CabinetMaxWindowRecords = 30;
inline constexpr int CabinetMaxFilterPairs = 10;
inline constexpr int CabinetFileTypes = 3;
inline constexpr std::uint32_t CabinetFormat = 1;

// Header words with a meaning of their own.
inline constexpr int CabinetWrapWord = 0;
inline constexpr int CabinetTabWord = 1;
inline constexpr int CabinetEditorSwitchWord = 2;
inline constexpr int CabinetFileTypeWord = 12;
inline constexpr int CabinetHighlightColourWord = 17;
inline constexpr int CabinetClientBackgroundWord = 22;
inline constexpr int CabinetWordCountWord = 24;
inline constexpr int CabinetFontWord = 26;

// One entry of a file dialog's filter list.
struct CabinetFilter {
    QString description;
    QString pattern;
    bool operator==(const CabinetFilter&) const = default;
};

// What the workspace keeps of one composition window.
struct CabinetWindowRecord {
    QString path;
    WindowPlacement placement;
    bool active = false;
    std::array<std::uint8_t, 3> modes{};
    std::array<std::int32_t, 3> position{};  // top row, caret column, caret row
};

class CTesmoCabinet {
public:
    // Every default, the font and the built-in filter lists by the interface language.
    CTesmoCabinet();
    virtual ~CTesmoCabinet() = default;

    std::array<std::uint32_t, CabinetHeaderWords> header{};
    QStringList words;           // the highlight words, at most 30 units each
    std::uint32_t wordWrap = 1;  // stored after the highlight words
    int filterIndex = 0;         // the file dialogs' remembered choice, never stored
    std::array<QList<CabinetFilter>, CabinetFileTypes> filters;
    std::uint32_t wholeWords = 1;
    std::uint32_t matchCase = 1;
    std::array<std::uint32_t, 2> underlineColours{0x00400080, 0x00400080};
    QStringList files;  // the file-list window's paths
    std::uint32_t urlColour = 0x00FF0000;

    // The editor font, kept in header words 26 to 48.
    LogFontRecord DisplaySettingsBlock() const;
    void SetDisplaySettingsBlock(const LogFontRecord& font);

    // The filter text of the file dialogs: each pair's description, "|", its pattern and "|".
    QString BuildFilterString(int fileType) const;
    // The built-in list of the file type (1, 2, anything else 0) in the interface language.
    static int GetDefaultFilters(int fileType, std::array<CabinetFilter, CabinetMaxFilterPairs>& out);

    // What every new document copies, and what the editing window paints with.
    EditorLayoutSettings LayoutSettings() const;
    EditorDisplaySettings DisplaySettings() const;
};

// The program's one workspace.
CTesmoCabinet& TheCabinet();

// The checks of a file's content before anything of it is taken.
bool IsValidCabinetContent(QByteArrayView data);
// Takes a valid content over the workspace; false (nothing changed) when it is not valid.
bool ReadCabinetContent(CTesmoCabinet& cabinet, QByteArrayView data);
// The file's bytes with the records (at most 30 taken); empty when they would not fit in the
// reader's buffer.
QByteArray WriteCabinetContent(const CTesmoCabinet& cabinet, std::span<const CabinetWindowRecord> records);

// Reads the file at CabinetPath into TheCabinet(): a damaged file keeps every default and says so.
bool LoadCabinet();
// Writes TheCabinet() with the records to CabinetPath, aside first and then renamed over the old
// file, so that a failed write keeps the previous workspace.
bool SaveCabinet(std::span<const CabinetWindowRecord> records);
