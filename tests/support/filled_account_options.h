/*
 * Builds one AccountOptions by plain assignment, with no input and no shared state, so two calls
 * give equal values and a test can write one, read it back and compare it with the other. Related
 * fields are kept apart where their range allows: the five sounds run from 3 to 7, so a reader
 * that swaps two of them is caught.
 */
#pragma once
// An account's options with every field away from its default, for the tests that check that a
// whole settings file comes back as it was written.

#include "transport/account_file.h"

#include <QString>

using namespace Qt::StringLiterals;

inline AccountOptions FilledOptions()
{
    // A field with no assignment below keeps what the constructor gives it, so a new option stays
    // untested by the whole-file comparison until it gets a line here.
    AccountOptions o;
    o.sortReceived = 0;
    o.replyQuoteMark = u"\">> \""_s;
    o.deleteAfterReceive = 0;
    o.checkAfterSend = 1;
    o.signatureTitle = u"署名A"_s;
    o.selectiveReceiveLines = 99;
    o.replySubjectForm = 7;
    o.keepSendLog = 1;
    o.keepReceivedSource = 0;
    o.logFilePrefix = u"zz"_s;
    o.replyHeaderTemplate = u"返信ヘッダ"_s;
    o.newMailSound = 3;
    o.sendingSound = 4;
    o.receivingSound = 5;
    o.manualSound = 6;
    o.reservedSound = 7;
    o.extraHeaderTemplate = u"X-Extra"_s;
    // Each slot gets a name of its own, folder0 to folder6, so that a shifted or repeated index
    // shows.
    for (int i = 0; i < 7; ++i)
        o.folderNames[i] = u"folder"_s + QString::number(i);
    o.openFolderKind = 2;
    o.lastShownFolder = u"/data/Account/Account1/受信.ctx"_s;
    o.chosenFolder = u"/data/Account/Account1/ごみ箱.ctx"_s;
    o.deleteOldOnServer = 1;
    o.deleteAfterDays = 1000;
    o.forwardHeaderTemplate = u"転送"_s;
    o.forwardQuoteMark = u"| "_s;
    o.splitLargeMessages = 1;
    o.splitSizeKb = 64;
    o.receiveCharset = 33;
    o.sendCharset = 32;
    o.sendEncoding = 3;
    o.useCustomFont = 1;
    o.customFont.height = -12;
    o.customFont.SetFaceName(u"IPAGothic");
    o.listFont.weight = 700;
    o.fieldFont.italic = 1;
    o.popBeforeSmtpWait = 300;
    o.autoCc = 1;
    o.ccAddresses = u"cc@example.jp"_s;
    o.autoBcc = 1;
    o.bccAddresses = u"bcc@example.jp"_s;
    o.httpPort = 8080;
    o.useProxy = 1;
    o.proxyPort = 3128;
    o.proxyServer = u"proxy.example.jp"_s;
    o.switchFontByCharset = 1;
    // Heights run from 10 to 13 while enabled is 1 in all four, so only the height tells the slots
    // apart.
    for (int i = 0; i < 4; ++i) {
        o.charsetFonts[i].enabled = 1;
        o.charsetFonts[i].font.height = 10 + i;
    }
    o.smtpAuthUserId = u"smtpuser"_s;
    o.smtpAuthPassword = u"smtp-秘密"_s;
    o.imapTrashFolder = u"Deleted"_s;
    o.imapMailDirectory = u"INBOX."_s;
    o.imapDraftsFolder = u"Drafts"_s;
    o.imapWaitingFolder = u"Outbox"_s;
    o.imapSentFolder = u"Sent Items"_s;
    o.imapFlagMark = 3;
    o.receiveSecurity = 1;
    o.receiveTlsVariant = 3;
    o.smtpSecurity = 2;
    o.smtpTlsVariant = 2;
    o.verifyCertificate = 0;
    o.useClientCertificate = 1;
    o.useDelivery = 1;
    o.deliveryMinKb = 500;
    o.deliveryAsk = 1;
    o.deliveryAddress = u"files@example.jp"_s;
    o.deliveryPassword = u"deliver-パス"_s;
    o.deliveryName = u"名前"_s;
    o.deliveryReserved = u"r"_s;
    return o;
}
