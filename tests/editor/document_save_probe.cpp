// Saves a document over one file again and again until it is killed: the atomic-save test kills
// it with SIGKILL at many moments and reads what the file holds then.
//
// Arguments: <target path> <units>. The document holds <units> code units; save k (from 1) fills
// it with the letter 'A' + k % 26, so every complete file is one letter throughout. Prints
// "saved <k>" after each save.

#include "editor/document/tesmo_doc.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    const auto units = std::uint32_t(QByteArray(argv[2]).toUInt());
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    if (!doc || doc->Text().EnsureCapacity(units) == CapacityNoMemory)
        return 3;
    for (int k = 1;; ++k) {
        const char16_t letter = char16_t(u'A' + k % 26);
        char16_t* text = doc->Text().PointerAt(0, units);
        std::fill(text, text + units, letter);
        doc->SetTextLength(units);
        doc->SetModifiedFlag(true);
        if (!doc->OnSaveDocument(target))
            return 4;
        std::printf("saved %d\n", k);
        std::fflush(stdout);
    }
}
