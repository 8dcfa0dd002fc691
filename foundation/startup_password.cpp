#include "foundation/startup_password.h"

#include "foundation/mailer_settings.h"
#include "platform/seam.h"

QString StartupPassword;
int StartupPasswordAccepted = 0;

namespace {
platform::Seam<StartupPasswordPrompt> startupPasswordPromptSeam{"StartupPasswordPrompt"};

bool isAsciiAlnum(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
}  // namespace

StartupPasswordPrompt* SetStartupPasswordPrompt(StartupPasswordPrompt* prompt)
{
    return startupPasswordPromptSeam.Set(prompt);
}

bool AskStartupPassword(QObject* parent, bool onRestore)
{
    if (onRestore && ApplyPasswordAtRestore == 0)
        return true;
    if (StartupPassword.isEmpty())
        return true;
    StartupPasswordPrompt* prompt = startupPasswordPromptSeam.Installed();
    if (!prompt || !prompt->Ask(parent, StartupPassword))
        return false;
    StartupPasswordAccepted = 1;
    return true;
}

bool CheckPasswordOnRestore(QObject* mainWindow)
{
    return AskStartupPassword(mainWindow, true);
}

bool IsAlnumPassword(QStringView text)
{
    // The whole character counts: by its low byte alone "ぁ" (U+3041) would pass as "A", be
    // stored as that byte, and the typed "ぁ" would never match again.
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), isAsciiAlnum);
}
