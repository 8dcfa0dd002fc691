#pragma once
// The account table as the administration profile reaches it, so that the administrator's
// accounts are applied to it after every load of the program data file.

// Installs the account table for the profile; the shell calls it before the data file is read.
// Idempotent.
void InstallAdminAccountTable();
