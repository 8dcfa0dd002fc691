#include "foundation/system_helpers.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "platform/seam.h"

#include <new>

using namespace Qt::StringLiterals;

int EnglishInterface = 0;

const char16_t OutOfMemoryBoxTextEnglish[]
    = u"Memory insufficient. Terminate another applications and \nenlarge unused memory size, then retry.";

namespace {

platform::Seam<MainWindowServices> mainWindowServicesSeam{"MainWindowServices"};

constexpr char16_t MnemonicMark = u'&';
// Some resource texts carry this control character where the mark would stand.
constexpr char16_t MnemonicMarkAlternative = 0x1E;
constexpr qsizetype DefaultAllocationProbe = 1024 * 1024;
// The completion type that keeps the caret where the caller put it.
constexpr int CompleteKeepsPosition = 2;

char lowByte(QChar ch)
{
    return char(ch.unicode() & 0xFF);
}

}  // namespace

QString StripMenuMnemonic(QStringView text, char& mnemonic)
{
    mnemonic = 0;
    if (EnglishInterface) {
        QString stripped;
        stripped.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != MnemonicMark) {
                stripped += text[i];
                continue;
            }
            if (i + 1 < text.size())
                mnemonic = lowByte(text[i + 1]);
        }
        return stripped;
    }
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'(' && (text[i + 1] == MnemonicMark || text[i + 1] == MnemonicMarkAlternative)) {
            if (i + 2 < text.size())
                mnemonic = lowByte(text[i + 2]);
            return text.left(i).toString();
        }
    }
    return text.toString();
}

bool GetShellVersion(int* major, int* minor)
{
    if (!major || !minor)
        return false;
    *major = kShellVersionMajor;
    *minor = kShellVersionMinor;
    return true;
}

std::unique_ptr<char16_t[]> GlobalAllocText(QStringView text, qsizetype n)
{
    n = qBound<qsizetype>(0, n, text.size());
    std::unique_ptr<char16_t[]> block(new (std::nothrow) char16_t[n + 1]());
    if (!block) {
        MessageBoxByIdBilingual(OutOfMemoryStringId, MB_OK);
        return nullptr;
    }
    std::copy_n(text.utf16(), n, block.get());
    return block;
}

bool CanAllocateGlobal(qsizetype bytes)
{
    if (bytes == 0)
        bytes = DefaultAllocationProbe;
    std::unique_ptr<char[]> probe(bytes > 0 ? new (std::nothrow) char[bytes] : nullptr);
    if (!probe) {
        MessageBoxByIdBilingual(OutOfMemoryStringId, MB_OK);
        return false;
    }
    return true;
}

int MessageBoxByIdBilingual(int id, unsigned type)
{
    if (id == OutOfMemoryStringId && EnglishInterface)
        return platform::ShowMessageBox(QString::fromUtf16(OutOfMemoryBoxTextEnglish), ApplicationTitle(),
                                        MB_ICONHAND | MB_SYSTEMMODAL);
    return MessageBoxById(id, type);
}

int GetLanguageItemCount()
{
    return EnglishInterface ? kLanguageItemCountEnglish : kLanguageItemCountJapanese;
}

int LimitPositionToText(QStringView text, int n)
{
    if (text.isEmpty() || n == 0)
        return 0;
    if (AsisCompleteType == CompleteKeepsPosition)
        return n;
    return int(std::min<qsizetype>(n, text.size()));
}

int GetTextLengthForControl(QStringView text)
{
    return int(text.size());
}

MainWindowServices* SetMainWindowServices(MainWindowServices* services)
{
    return mainWindowServicesSeam.Set(services);
}

MainWindowServices* InstalledMainWindowServices()
{
    return mainWindowServicesSeam.Installed();
}

bool MainAttachPaneHasItems()
{
    MainWindowServices* services = mainWindowServicesSeam.Installed();
    return services && services->AttachPaneHasItems();
}

void MessageBeep()
{
    if (MainWindowServices* services = mainWindowServicesSeam.Installed())
        services->Beep();
}
