#pragma once
// Header summaries for display and quoting: the CMailManeger members BuildHeaderSummary,
// BuildViewHeader, BuildCustomHeaderView and BuildQuoteHeaderBlock (mail/mail_manager.h).
