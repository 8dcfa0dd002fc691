// Division of a message for mobile recipients.

#include "transport/division_manager.h"

#include "foundation/program_data_file.h"
#include "mail/parsed_message_record.h"

CDivManager::CDivManager()
{
    pieceSizes.fill(kDefaultDivisionSize);
}

CDivManager::~CDivManager() = default;

int CDivManager::DivideMessage(const ParsedMessageRecord& record, DivisionParts& parts, int* count, int requireTag) const
{
    (void)record;
    (void)parts;
    (void)requireTag;
    if (count)
        *count = 0;
    return 0;
}

QString CDivManager::MakePartSubject(const QString& subject, int k, int n)
{
    return subject + QStringLiteral(" [%1/%2]").arg(k + 1).arg(n);
}

QString CDivManager::MakePartSubjectEx(const QString& subject, int n)
{
    return subject + QStringLiteral(" #[1/%1...%1/%1]").arg(n);
}

int CDivManager::FindDivisionSize(const ParsedMessageRecord& record) const
{
    (void)record;
    return 0;
}

int CDivManager::SplitBody(const QString& body, int size, DivisionParts& parts)
{
    (void)size;
    parts[0] = body;
    return 1;
}

QString CDivManager::StripDivisionTag(const QString& subject)
{
    return subject;
}

qsizetype CDivManager::WriteSection(DataFileWriter& out) const
{
    (void)out;
    return 0;
}

qsizetype CDivManager::ReadSection(QByteArrayView data)
{
    (void)data;
    return 0;
}

qsizetype ValidateDivSection(QByteArrayView data)
{
    (void)data;
    return 0;
}

bool IsDivisionSummaryTagged(QStringView subject)
{
    (void)subject;
    return false;
}

CDivManager& TheDivManager()
{
    static CDivManager manager;
    return manager;
}

void InstallDivisionDataFileSection() {}
