/*
 * Supplies macro names through a replaceable source, with a scan of the macro folder as the
 * default. LoadMacroList asks the current source on each call and caps the result.
 */
#include "transport/macro_list.h"

#include "foundation/data_folder.h"
#include "platform/seam.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The base names of the macro files, in the order the folder lists them.
QStringList MacroFileNames()
{
    // An empty path would make QDir list the working directory.
    if (DataFolders.macroFolder.isEmpty())
        return {};
    const QDir folder(DataFolders.macroFolder);
    const QStringList files
        = folder.entryList({u"*."_s + QString::fromUtf16(kMacroFileExtension)}, QDir::Files, QDir::Unsorted);
    QStringList names;
    // Cutting at the last dot keeps earlier ones: "a.b.mac" gives "a.b".
    for (const QString& file : files)
        names << file.left(file.lastIndexOf(u'.'));
    return names;
}

class FolderMacroList final : public MacroListSource {
public:
    QStringList MacroNames() override { return MacroFileNames(); }
};

FolderMacroList folderMacroList;
platform::Seam<MacroListSource> macroListSourceSeam{"MacroListSource", &folderMacroList};

}  // namespace

MacroListSource* SetMacroListSource(MacroListSource* source)
{
    return macroListSourceSeam.Set(source);
}

QStringList LoadMacroList()
{
    QStringList names = macroListSourceSeam.Get()->MacroNames();
    // The size test matters: resize alone would pad a shorter list with empty names.
    if (names.size() > kMaxMacroListEntries)
        names.resize(kMaxMacroListEntries);
    return names;
}
