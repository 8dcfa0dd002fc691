#pragma once

// The table of mail accounts: up to fifty accounts, each with its own folder.


// The most accounts the program keeps.
inline constexpr int kMaxAccounts = 50;

