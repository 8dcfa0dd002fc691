#pragma once
// Puts the address books behind the interfaces that the rules own: the spam list's known-sender
// test and the sorting rules' sender groups. Called once at start-up; idempotent.
void InstallAddressBook();
