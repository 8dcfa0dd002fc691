#pragma once
// The user's own start-up password. It only locks the program's window at start and, when the
// user asks for it, on restore from the tray: it encrypts nothing, and the data folder stays
// readable to anyone who can read the files.

#include <QString>
#include <QStringView>

class QObject;

// The password, plain in memory (the second data file stores it scrambled); empty when none.
extern QString StartupPassword;
// Set once the user has typed the password.
extern int StartupPasswordAccepted;

// The prompt that asks for the password: the application installs its dialog, tests a fake.
// Ask keeps asking while the typed text differs (beeping each time) and returns true once it
// matches the password exactly, false when the user cancels.
class StartupPasswordPrompt {
public:
    virtual ~StartupPasswordPrompt() = default;
    virtual bool Ask(QObject* parent, const QString& password) = 0;
};
StartupPasswordPrompt* SetStartupPasswordPrompt(StartupPasswordPrompt* prompt);

// True at once on restore with ApplyPasswordAtRestore off or without a password; otherwise the
// prompt's answer. Without a prompt installed the password cannot be checked: false.
bool AskStartupPassword(QObject* parent, bool onRestore);
bool CheckPasswordOnRestore(QObject* mainWindow);

// True when the text is not empty and every character is an ASCII letter or digit.
bool IsAlnumPassword(QStringView text);
