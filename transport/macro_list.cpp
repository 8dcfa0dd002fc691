#include "transport/macro_list.h"

#include "foundation/data_folder.h"

#include <QDir>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

MacroListSource& InstalledSource()
{
    static MacroListSource source;
    return source;
}

// The base names of the macro files, in the order the folder lists them.
QStringList MacroFileNames()
{
    if (DataFolders.macroFolder.isEmpty())
        return {};
    const QDir folder(DataFolders.macroFolder);
    const QStringList files
        = folder.entryList({u"*."_s + QString::fromUtf16(kMacroFileExtension)}, QDir::Files, QDir::Unsorted);
    QStringList names;
    for (const QString& file : files)
        names << file.left(file.lastIndexOf(u'.'));
    return names;
}

}  // namespace

MacroListSource SetMacroListSource(MacroListSource source)
{
    return std::exchange(InstalledSource(), std::move(source));
}

QStringList LoadMacroList()
{
    QStringList names = InstalledSource() ? InstalledSource()() : MacroFileNames();
    if (names.size() > kMaxMacroListEntries)
        names.resize(kMaxMacroListEntries);
    return names;
}
