#pragma once
// Bits of an account's flag word. The account table in transport/ keeps one word per account;
// the mail manager tests some of them through its transport services.

#include <QtGlobal>

enum AccountFlag : quint32 {
    kFlagReceiveTour = 0x1,
    kFlagPeriodicReceive = 0x2,
    kFlagApop = 0x4,
    kFlagSkipReceived = 0x8,
    kFlagMemoPad = 0x10,
    kFlagConfirmAlways = 0x20,
    kFlagConfirmSeveral = 0x40,
    kFlagConfirmAddresses = 0x80,
    kFlagIconKindMask = 0xF00,
    kFlagMakeMessageId = 0x1000,
    kFlagCheckMachineChars = 0x2000,
    kFlagSendTour = 0x4000,
    kFlagSortSent = 0x8000,
    kFlagSaveReceivedForm = 0x10000,
    kFlagPopBeforeSmtp = 0x20000,
    kFlagNews = 0x40000,
    kFlagSkipReceivedNews = 0x80000,
    kFlagWebBoard = 0x100000,
    kFlagAllowHtml = 0x200000,
    kFlagSmtpAuthLogin = 0x400000,
    kFlagSmtpAuthCramMd5 = 0x800000,
    kFlagPlugin = 0x1000000,
    kFlagImap4 = 0x2000000,
    kFlagReceiveCramMd5 = 0x4000000,
    kFlagImapFetchBodies = 0x8000000,
    kFlagImapNoAutoReceive = 0x10000000,
};
