// The [Mailer] catalogue: the program-wide values, the key-specific rules and the one table that
// the load and the save walk.

#include "foundation/mailer_settings_catalogue.h"

#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"

#include <climits>

// IMAP4
int WarningForRemote;
// Declared without an initialiser, so it holds zero until kDefaultsSet copies in its catalogue
// default, here 1. A new integer setting needs both a declaration in this list and an entry in
// kCatalogue; with the declaration alone it stays 0, and the load and the save pass over it.
int RemoteBarTop;
int EnLargeImap4Log;
int EnImap4Online;
int EnUidZero;
// Accepts 100 to 810. A number outside is replaced, not moved to the nearest limit: 850 becomes
// 310, the default, and not 810.
int MaxImap4FolderCount;
// Accepts 2 to 36000 seconds, which is ten hours at most. A stored 1 or 0 comes out as 120.
int Imap4TimerSec;
int Imap4GetCopiedMessage;
int Imap4LeaveDistMessage;
int RemoveRemoteFolderToo;
int EnUnderInbox;
int DispRemoteFolderInvalid;
int EnSetMflag;
// Starts at -1 and has no check, so a stored number of either sign is taken as it is. Test it
// against zero rather than against 1, because the default is neither 0 nor 1.
int EnImap4MflagBit;
int EnImap4DwsOnCom;

// News and web boards
int MaxHeadNewsCount;
// Limited to 50 to 50000 just like MaxHeadNewsCount, but with 3000 instead of 4000 as default and
// replacement. The two are checked separately, so this one may end up the larger.
int MaxArticleNewsCount;
int PriorNewsgroups;
int NntpAuthFirst;
int TRPopupPassNews;
int TRPopupPassBbs;
int ExcludeKorviLogId;
int FullRequest;
int SkipValidServePathCall;
int MakeWebTopFile;
int WebTopFileIndex;
// Kept between 10 and 999, with 20 for anything else. The catalogue does not compare
// WebTopFileIndex with it; lowering this count leaves a stored index as it was.
int MaxWebTopFileCount;
int AddBbsArtNo;
int DeleteBbsArtNo;
int UseRealArtNoForPelto;
QString BbsListName;
// Zero is a legal value here: the range is 0 to 20, and the default 1 also replaces a number
// outside it.
int KYVOldPageCountForCheck;
int HttpNewRequest;
// This and the nine widths after it have a default but no check, so a stored number is taken as it
// is. The first four defaults add up to 506 pixels, the other six to 504.
int NewsGNamePix;
int NewsGTopNumPix;
int NewsGLastNumPix;
int NewsGArtCountPix;
int NewsSCName2Pix;
int NewsSCLastNumPix;
int NewsSCOnlyHeaderPix;
int NewsSCTourHinPix;
int NewsSCTRHinPix;
int NewsSCWIPix;
// Empty until the load although its default is NewsGroup, because kDefaultsSet does not fill
// texts. After the load it cannot be blank: CheckGroupFolderName puts the default back when the
// stored name is blank, too long or not usable as a file name.
QString NewsGroupFolderName;
int EnPropFromForBbs;
int NntpStatFirst;
int NntpDirectMode;
QString NntpDirectModeHostNames;
int ExpandSubscList;
// Accepts 0 to 8 and turns anything else into 0. MarkNoForX and MarkNoForY share the upper limit
// but start at 1, so 0 is a value that only this key and QueryMarkIndex let through.
int MarkNumForNews;
int SortWithNewsg;
int BbsFolderAutoCreate;
// Follows the same rule as NewsGroupFolderName, with BbsGroup as the fallback. Nothing in the
// catalogue stops a profile from giving both folders the same name.
QString BbsFolderName;
int SortWithBbs;
int ReadFromWebTopFile;
QString BbsLeftBr;
QString BbsRightBr;
QString BbsSendStr1;
int HideOldBbsType;
int ClickableNewsByKorvi;
int BbsThreadCount;
int UseUrlHttp;
int EnCrossPostRead;
int NewsZeroType;
// Accepts 10 to 30000. A stored 0 is replaced by 100, so zero cannot be used here to mean no limit
// or switched off; NewsZeroType is a separate key that takes 0 or 1.
int NewsZeroArtCount;
int InvokeByPost;

// New-mail pop-up and sounds
int DisableAllSound;
int TRPopupForNewMail;
int TRPopupDetail;
int TRPopupSound;
// Has to be loaded and checked before NMPLeftPos, because CheckPopupLeft derives its lower limit
// from it. A stored 49 is below the minimum of 50 and becomes 230, and the limit for the left
// position is then worked out from 230.
int NMPWidthPix;
// Plays the same part for NMPTopPos as the width does for NMPLeftPos. Since it is held to 50 to
// 3000, the lowest top position that can pass lies between -25 and -1500.
int NMPHeightPix;
// Checked against the width at load time only. Code that changes NMPWidthPix afterwards gets no
// new check of this position from the catalogue.
int NMPLeftPos;
int NMPTopPos;
int TestNMPWnd;
int NMPFixItemHeight;
int NMPItemHeightPix;
// Accepts 10 to 3000, as NMPItemHeightPix does, but the two are not compared. Item height 300 with
// a maximum of 200 passes both checks, so code using them has to settle which one wins.
int NMPItemMaxHeightPix;
// Zero is accepted for this and the four widths that follow, while the pop-up itself must be at
// least 50 pixels wide. A negative number brings back the default of the key concerned, 120 for
// this one.
int NMPSubjectWidthPix;
int NMPFromWidthPix;
int AccountNameWidthPix;
int NMPCountWidthPix;
int NMPTotalWidthPix;
// Accepts 0 to 120; a number outside falls back to 0, which is also the default.
int NMPSound;
int NMPFocusToItem;
int EnNewMailJump;
int EnNewMailPopup;
int NmpClosingType;
// At least one second: a stored 0 becomes 3, as does anything above 1000. NmpTRClosingSec has the
// same limits under its own key.
int NmpClosingSec;
int NmpTRClosingType;
int NmpTRClosingSec;
int SkipTRCheckPopupOnTray;

// Periodic and patrol receiving, dial-up and disconnection
int TimerReceiving;
// Its entry must stay ahead of IntervalMinutes and TRIntmForTelepho, whose common rule
// CheckReceiveInterval reads it. Placed after them, it would still hold its old value, 0 at
// program start, and the rule would take the wrong branch for a profile that stores 1.
int ByBaseTime;
// The accepted range depends on ByBaseTime. A stored 45 stays 45 when ByBaseTime is 0 and becomes
// 30 when it is not.
int IntervalMinutes;
int TrAutoDisconnect;
int TrOnlyCheck;
int ShorterTMBaseSecFlag;
int DisableTRForOffLine;
int DisableTRForTheTime;
// Accepts 0 to 24, so both 0 and 24 can occur and a comparison with a clock hour of 0 to 23 must
// allow for 24. A number outside gives 8.
int DisableTRStartH;
// Same range as DisableTRStartH, with 23 as default. The order of the two is not checked: a start
// of 22 and an end of 6 pass unchanged, so the period may run over midnight.
int DisableTREndH;
int SaveDialingBoxPos;
// Accepts 0 to 10000. A negative position is replaced by 0, as is one beyond the upper limit, and
// the top position is treated alike.
int DialingBoxLeftPos;
int DialingBoxTopPos;
// The default is 1, yet a load from a profile without either key ends with 0, because
// EnProgressBox defaults to 0 and OffWithoutProgressBox then clears this one.
int DisplayDialingBox;
int DoNotOpenErrorBoxForTR;
int EnableDialUpConnect;
int EnableAutoDisconnectSwitch;
int AcForTourReceiving;
int AcForTourSending;
int AcForTimerReceiving;
int DiscOnlyByMe;
int EnDiscWaiting;
// Zero seconds is accepted, unlike the closing times of the pop-up, which begin at 1. Above 1000,
// or below 0, it returns to 5.
int DiscWaitingSec;
int DispDiscWaitingDialog;
int TRDiscOnlyByMe;
int TREnDiscWaiting;
int TRDiscWaitingSec;
int PriorTRDisc;
int TRShorterForTelepho;
// Shares CheckReceiveInterval with IntervalMinutes, so ByBaseTime decides its range too. A change
// to that rule made for one of the two keys also alters the other.
int TRIntmForTelepho;
int RsvIntSec;
// CheckReceiveInterval does not look at this number. Its own lower limit, used when ByBaseTime is
// 0, is 1 minute, so an interval of 5 passes the load although the default here is 10.
int MinPeriodicMin;

// Reserved and delayed sending
int ShorterCountForOverDated;
int MakePartialAtSendLater;
int EnSendReserve;
// An unusable title is cleared, since the entry has no default text to go back to. Empty is
// therefore an ordinary state, both for a profile without the key and for one with a bad title.
QString RsvBoxTitle;
// The second variable of the RsvBoxTitle entry. kDefaultsSet fills the second variable of integer
// entries only, so this text is empty until the load.
QString RsvBoxTitleToSave;
// A 64-bit entry gives its default as text, here 0, which kDefaultsSet turns into a number with
// StringToInt64. There is no check, so zero stays zero, unlike in QueryStartDate and QueryEndDate.
qint64 RsvIniBindate;
int SendOnlyAtModified;
int SendRsvType;

// Auto-forward and message division
int EnableAutoReAssembling;
int DeletePartsAfterReAssembling;
int GuideForReAssembling;
int ShorterDividing;
// Fixed at 0, so a profile that stores 1 still ends with 0. Its entry stands near the end of the
// table, after the other groups, together with the two AutoFwd keys; the order of the declarations
// here is not the load order.
int EnAutoFwd;
int AutoFwdFromAindex;
QString AutoFwdToAdr;
// Fixed at 0 by its check: whatever the profile holds, the load leaves 0. ConfirmDivPat has no
// such check and keeps its stored value.
int EnDivPat;
int ConfirmDivPat;
int EnDivAfwd;
// Accepts 10 to 1000000 and falls back to 500. This key and DivAfwdMaxCount are loaded in the last
// stretch of the table, apart from the message division keys declared next to them.
int DivAfwdUnit;
// Accepts 1 to 100, so a stored 0 becomes 10 and the count is at least one after the load.
int DivAfwdMaxCount;

// Reject and spam lists
int RmTypeLen;
int RmRstrLen;
int RmRcountLen;
int RmSortType;
int RejectMode;
// Accepts 10 to 2048 and goes back to 300 for anything else. Being counted in kilobytes, the upper
// limit comes to 2 megabytes.
int RejectLogFileMaxKb;
// Accepts 0 to 4. The replacement is the default 2, not the nearest limit: both 5 and -1 become 2.
// SpmAddPrevType repeats the rule under its own key.
int RmAddPrevType;
// The three Spm lengths start from the same numbers as the three Rm lengths, 72, 296 and 56, but
// they are separate variables, so changing one set leaves the other alone.
int SpmTypeLen;
int SpmRstrLen;
int SpmRcountLen;
int SpmSortType;
int SpmMode;
int SpmAddPrevType;
int AntiSpamEx;
int SpamCheckAdrb;
int SpamNotJa;
int SpamAllEq;
int SpamCharsJa;
int SpamDelFromServ;

// Simple sorting and distribution
int DistributionTarget;
int DistActionMove;
int DistActionMark;
int DistActionSound;
// Values up to 2 pass, and a larger one goes to 0, not to the nearest accepted value: 3 becomes 0.
// A new type with number 3 would need the limit raised in the table first.
int DistTypeForLocal;
int CheckDistThrough;
int FilterItemAction;
int DistCountWarned;
int DistListWidth;
int DistListHeight;
int EnSmdistRecv;
int EnSmdistSend;
int EnSmdistCurrent;
// Accepts 0 to 2000, with 190 for anything else; SmdistClm1Len has the same range but returns to
// 160.
int SmdistClm0Len;
int SmdistClm1Len;
int EnSmdistCmd;

// Search
int FindInFolder;
// The limit is 5000 for this position and the top one, against 10000 for the dialling, sending and
// receiving boxes. A stored 6000 becomes 0 here but would be kept there.
int FindDialogLeftPos;
int FindDialogTopPos;
int FindPlace;
int FindArea;
int QRLeft;
int QRTop;
// Position and size of this window start at 0 and are not checked, so a zero width or height is
// what a fresh profile gives and not a sign of a damaged one.
int QRWidth;
int QRHeight;
int QRSavePos;
int QRSubjectColumnPix;
int QRSenderColumnPix;
int QRDateColumnPix;
int QRFolderColumnPix;
int QRAccountColumnPix;
int QRSortType;
int EnableQueryColor;
int QueryTextColor;
// Starts at white, with QueryTextColor at 0, which is black. The 0xFFFFFF and 0 pair reads the
// same whichever way round the red and blue bytes are kept.
int QueryBackColor;
int QuickFindTarget;
int DispQuickFindResult;
int DispQuickFinding;
int ReadQueryResult;
int EnableQueryMove;
int EnQueryLF;
int EnQuerySDate;
// After a load it is at least 86400, so a stored 0 does not survive and cannot stand for a missing
// date. Whether the date counts is held apart from it, in EnQuerySDate.
qint64 QueryStartDate;
int EnQueryEDate;
// Checked alone by AtLeastOneDay and not compared with QueryStartDate, so an end date before the
// start date passes the load.
qint64 QueryEndDate;
int QueryUnread;
int QueryRead;
int EnQueryMark;
int QueryMarkIndex;
// Accepts 0 to 100 and falls back to 4. Zero is inside the range, so code that sizes a buffer from
// it has to be ready for 0.
int QueryBufLenMb;
int EnFastQuery;
int ThrowFindStr;

// PGP
QString PgpExeName;
QString PgpMyId;
int PgpViewNormalLog;
QString PgpMyIdForEncrypt;
QString PgpUserIdForExtract;
int PgpWithJis;
int DispWithSjisAfterPgpSign;
// Fixed at 0, so setting the key to 1 in the profile does not switch it on. Only a change of its
// table entry would let the stored value through.
int EnPgpMime;
// Holds plain ASCII or nothing after the load, because CheckPgpVersion clears a text with any
// other character in it.
QString UsingPgpVersion;
int ConsiderPgpmAsJis;
int GetFromPgpTxtAsc;
int AsIsDecryptedData;
int AskToReplaceWithDecrypted;
int UsePgpInvokingThread;
int SaveAttachTooForSDPgp;

// Spelling
int UseUsDic;
int UseBrDic;
QString UsDicName;
QString BrDicName;
QString UserTlxName;
// Accepts 0 to 100, and 30 replaces anything else. Zero is kept as a real choice.
int SuggestDepth;

// Security and warnings
int DispAttachWarning;
int WarningDateIfOld;
int CheckSecurityBase;
// Starts at 0, whereas WarningSecurity2, WarningSecurity3 and WarningSecurity4 start at 1. The
// four defaults should therefore not be merged into one.
int WarningSecurity1;
int WarningSecurity2;
int WarningSecurity3;
int WarningSecurity4;
int WarningHtmlSecurity;
int HighSecurity;
int DsLongLineWarning;
int ExcludeDotPif;
int DsHtmlCnt;
int CheckMeToo;
int NavigateOutside;

// Attachments
int ExternalDrop;
// Accepts 10 to 400 pixels and otherwise returns to 60. AttachmentViewWidthPix and
// TesmoAttachViewHeightPix use the same three numbers, so a change of the limits has to be made in
// three entries.
int AttachmentViewHeightPix;
int JisAttachment;
int AttachmentViewWidthPix;
QString AttachmentSaveFPath;
int EnableAttachmentColor;
int AttachmentTextColor;
int AttachmentBackColor;
int UueOldEnableBegin;
int PriorAttachmentForDragDrop;
int AlwaysAttachForDD;
int PriorAttachmentForCommandLine;
int TesmoAttachViewHeightPix;
int EnableDropMoveAttachment;
// Accepts 2 to 200 with 30 as default. The entry also lists 10 and 20, which already lie in that
// range, so the list does not widen it; it adds two values that are replaced by 30 as well. A
// stored 15 stays, while a stored 20 becomes 30.
int MaxAttachmentFileMB;
int AutoUudecodeInBody;
int CutUudataInBody;
// Accepts 50 to 200 and uses 100 for anything else, so a stored 0 does not mean unlimited.
int MaxAttachNameLen;
int SkipSizeCheckForDm;
// The default has a leading dot, while that of TextFileNormalExt has none. Neither is checked, so
// code that builds a file name must treat the two differently.
QString EmlExt;
int EnableMessageRfc822;
int RereadEmlOnOpen;
int CheckMultiPartExactly;
int FocusToAttachment;
int DisableDDForAttach;
int SpreadPartInline;
QString AttachBoundaryText;
int MaxCombiMailCount;
// The load does not look for the $c and $t marks of the default text. A stored separator without
// them, or with only one of them, is as good as any other to the catalogue.
QString CombiSeparator;
int RebuildOnlyAttachMail;
int AttachThanInline;
int DispAttachSize;
int MakeRfc2231FileName;
int SmallAttachIcon;
// The second variable of the SmallAttachIcon entry, registered there with Twin. kDefaultsSet gives
// both variables the same default, so they start out equal; code that changes one must decide
// whether the other has to follow.
int SmallAttachIconToSave;
int AttachAdjustPix;
// Accepts 0 to 6, with 1 for anything else. A seventh type beyond these would be turned into 1 at
// the load until the range is widened.
int DropImportType;
QString DropImportSepStr;
int EnDropImport;
int DDMessageTarget;
int ReplacePercentInCid;
int EnUnlinkAttachOnDeleting;
int CheckUuencodeMore;
int FoldMultipartMixed;
int DsAttachIconForPureHtml;

// Address book and address completion
QString AddressListName;
QString AddressGroupName;
int AddressSortType;
int PermitSameAddress;
int DirectAdrBookOpen;
// Accepts 0 to 500 pixels. Too wide a column goes back to its default and not to the limit: 501
// becomes 110 here, 185 for the address column and 136 for the comment column.
int AdrbookNameColumnPix;
int AdrbookAdrColumnPix;
int AdrbookCommentColumnPix;
int UseCurAccountFromAdr;
int CheckSendAdrWithGroupName;
int CutAddressNamePart;
int CutAddressNamePart2;
int ExcludeRootAdr;
int EnableFPForNewThisAdr;
int EnableSimpleAdr;
int EnNameCutInGroup;
int EnNameOnlySort;
int DeleteSameAdrToCc;
int AdrTreeWidthPix;
int AdrListHeightPix;
int AdrListRefHeightPix;
QString AdrWindowPos;
int EnAutoComplete;
int NameComplete;
int CaseSenseComplete;
int AsisCompleteType;
int UseAdrNameForMlist;
int UseAdrNameForMlistAlways;
int UseAdrNameForReply;
int UseAdrNameForReplyAlways;
int EnSenderGroup;

// Threads and references
int EnableReferences;
int ThreadViewing;
int ThreadViewingToSave;
int MessageIdJumpType;
int EnableClickableMessageId;
// Accepts 1 to 50, so at least one is left after the load: a stored 0 becomes 1.
int MultiMessageIdCount;
int ColorMultiReferences;
// The three defaults are written in decimal, unlike the other colours: 16711680 is 0xFF0000, 255
// is 0x0000FF and 8388863 is 0x8000FF.
int MultiRefColor1;
int MultiRefColor2;
int MultiRefColor3;
// The lower limit is INT_MIN, so negative numbers pass and only the upper side is checked. The
// upper limit of 8640000 seconds is 100 days of 86400 seconds; one second more gives 10.
int ThreadAdjustingSec;
int EnableThreadChange;
int CheckInReplyTo;
int EnOldDateThreading;
int EnThxThreading;
int ThreadAddedCount;
int EnGroupOperationForFth;
int ToTopAtOpenThread;
int ToggleThreadByDblclk;
int MildPassTh;
// Fixed at 0, so the load ignores what the profile says. Code that depends on it being on is not
// reached through a stored setting.
int EnThreadProperty;
int GetBodyOfThpHeaderWatched;
int EnMlistLF;
// Only the lower side is checked: 499 is replaced by 5000, 500 is kept, and there is no upper
// limit. A number that is too small thus leads to a much larger one, not to the minimum.
int ThCheckingMessageCount;
// Works like ThCheckingMessageCount with other numbers: below 2000 it becomes 12000. The two
// counts are not compared with each other.
int ThFullCheckingCount;
int EnThreadLine;
int ThreadLineColor;
int ThreadLineWidthPix;

// Colours
int RulerClmBorderColor;
// None of the entries in the colour group has a check, so the load takes any integer from the
// profile, including one with bits above the lowest 24.
int RulerAutoWrapBorderColor;
int RulerFigureColor;
int LineFigureColor;
int MailEditEnterColor;
int EnableFolderTreeColor;
int FolderTreeTextColor;
int FolderTreeBackColor;
int EnableListColor;
int ListTextColor;
int ListBackColor;
int EnableTemplateColor;
int TemplateTextColor;
int TemplateBackColor;
int EnableToadrColor;
int ToadrTextColor;
int ToadrBackColor;
int EnableCcadrColor;
int CcadrTextColor;
int CcadrBackColor;
int EnableBccadrColor;
int BccadrTextColor;
int BccadrBackColor;
int EnableSubjectColor;
int SubjectTextColor;
int SubjectBackColor;
int UnreadCountColor;
int ExistCountColor;
int ListGrayColor;
int TrashCountColor;
int UseColorTriangle;
int EnUnreadItemColor;
int UnreadItemColor;
int UnreadSelectedItemColor;
int EnThlColor;
int HeaderTextColor;
int EnHeaderColor;

// Fonts
int UsePropFont;
int ViewFontPoint;
// Numbers above 7 become 7, and so does 4, which the entry names in addition to that limit. A
// stored 3 or 5 is kept. TbFontNo follows the same rule.
int DlgFontNo;
int DlgFontPoint;
int EnableCustomFontForEditting;
int TbFontNo;
// Accepts 5 to 100 and returns to 8, one point less than the 9 of ViewFontPoint and DlgFontPoint
// with the same range.
int TbFontPoint;
int EnablePropFont;
int ValDetailFontPix;
int AllDetailFontPix;
int PropAdjustValue;
// Two kinds of value pass: 5 to 20, and 0, which lies outside that range but is allowed by OrZero.
// A stored 12 stays, and 3 or 25 becomes 0, so readers must handle 0 separately from a real point
// size.
int ReglistFontPoint;
// Unlike PropAdjustValue, which accepts 5 to 100, this one runs from -100 to 100 and may be
// negative or zero. It is loaded near the very end of the table, far from the other font keys.
int PropNewAdjustValue;

// Tool bars, tab bar, menus and icons
int IconCLen;
// The limit and the replacement are both 10, so for this key and the two others of its kind a
// large number is simply cut: 12 becomes 10. The default is 3.
int IconCLen_Wide;
int IconCLen_River;
int UseExtMenuForPopup;
// Accepts 0 to 19, which is twenty places counted from zero. A twentieth index, 20, goes back to
// 0.
int ExtMenuIndexForPopup;
int TrayIconAtMinimized;
int ApplyPasswordAtRestore;
int UseCustomIcon;
int UseCustomIconToSave;
int ModifyTrayIconWhileTR;
int ModifyTrayIconWhile_NR;
int FlatToolbar;
int FlatToolbarToSave;
int DefaultMoveOnMoveMenu;
int ModifyAccountIconWhileCom;
int LargeButton;
int LargeButtonToSave;
// Accepts 20 to 300 pixels, and 65 replaces anything else.
int LargeButtonWidthPix;
int UseCustomButton;
int UseCustomButtonToSave;
int HeaderBarType;
int TabBarAlign;
// Accepts 96 to 2400; the default 192 is twice the minimum. A stored 95 becomes 192 and not 96.
int TabBarShortWidthPix;
QString TabBarPositionStr;
int TabBarMoveAble;
int TabBarMoveAbleToSave;
int ModifyListIcon;
int AdjustBarHeight;
int UseUnreadIcon;
int UseUnreadIconToSave;
int FlatHeaderBar;
// Its value is final only after the next entry, AddTextOnLarge, has been checked, since
// KeepImageOrTextOnLarge may set it back to 1. Its entry has to stay before that one for the rule
// to see the stored value.
int AddImageOnLarge;
int AddTextOnLarge;
int UseTriangleImage;
int FlatExtMenuBar;
int FlatExtMenuBarToSave;
int AddImageToFlatExt;
int AddImageToFlatExtToSave;
int AddSepToFlatExt;
int SepWidthPix;
QString FlatExtImageNum;
// Has a narrow range of 15 to 20 pixels around the default 16, so a stored 24 becomes 16.
int FlatExtBtnHeightPix;
int EnExtMenuBarLF;
int EnStatusBarLF;
int EnStatusBarLFToSave;
int EnToolBarLF;
int EnTabBarLF;
// A missing key and a bad one give different results: the default is 2000, the top of the accepted
// range, while a number outside 0 to 2000 becomes 16.
int BaseIconItemPix;
int ExIconItemPix;
int EnGCIconFile;
int EnUICustomIcon;
int EnBitmapMenu;
int DsMenuShadow;
int EnAtabImage;
int AtabImageNum;
int MailBarAlign;
int EditBarAlign;
int EnListCicon;
int TrayIconAlways;
int EnOldTabBar;
int DsNewMailIcon;

// Window layout and column widths
int SubjectCLen;
// The twelve CLen widths in this group are cut at 256, since limit and replacement are the same
// number. They form three sets of four; the _Wide and _River sets start from equal numbers, 46,
// 42, 15 and 5, and the plain set from 40, 36, 15 and 5.
int SenderCLen;
int DateCLen;
int KbSizeCLen;
int SubjectCLen_Wide;
int SenderCLen_Wide;
int DateCLen_Wide;
int KbSizeCLen_Wide;
int SubjectCLen_River;
int SenderCLen_River;
int DateCLen_River;
int KbSizeCLen_River;
int FolderWidthPix;
// Starts at 0, which its rule lets through, whereas FolderWidthPix turns 0 into 124. From 2000
// upwards it becomes 124, which matches the 1999 that is the largest width FolderWidthPix accepts.
int FolderWidthPrevPix;
int RegListHeightPix;
// The default and the replacement differ: without the key it is 1200, but a stored number above
// 2000 becomes 200. Exactly 2000 is kept.
int HtmlListHeightPix;
int SortRegList;
int TesmoTreeWidthPix;
int RiverTypeLayout;
int RiverTypeLayoutToSave;
int MailViewToCenter;
int MailViewToCenterToSave;
int RegListWidthPix;
// As with HtmlListHeightPix, the replacement is not the default: a missing key gives 3000, a
// number above 5000 gives 200.
int HtmlListWidthPix;
int StartWithMinimized;
QString MailerWindowPos;
// Held to 10 to 90 percent, so a split made from it leaves at least a tenth for either side.
// MailerLeftWidthPercent is held to the same limits, and both go back to 50.
int MailerUpHeightPercent;
int MailerLeftWidthPercent;
int AdjustEditorWndPos;
int InhibitPercentOnInsertText;
int InsertBodyToCaretPos;
int AdjustSplitter;
int AdjustAutoWrapCaretPos;
int RestFolderAtMax;
int UseNextForPos;
int NewRegList;
int EnEditFrame;
int EnEditFrameToSave;
QString EditorWindowPos;
int EnSamePos;

// Editor and composition
int EditLabelSpecial;
QString TextFileNormalExt;
int ExpandFusedAdr;
int ExpandMoreAdr1;
int ExpandMoreAdr2;
int ExpandSubject;
int ExpandBody;
int DoAutoWrapping;
// Accepts 10 to 200 columns and falls back to 64. DoAutoWrapping is a key of its own, so 0 is not
// needed here as an off value and is replaced.
int AutoWrappingColCount;
int DoRealIndent;
int LaterLineLeft;
int LaterLineRight;
int LaterLineExtRight;
QString RindentStr;
int CharBaseFromIme;
int PadHalfSpace;
int IncludeSymbol;
QString NoLineEndStr;
int OpenImeForEditor;
// Accepts 32768 to 512000. In units of 1024 that is 32 to 500, and the default 102400 is 100.
int ReallocLenForOver;
int EnableHeaderEdit;
int InputRestLineCount;
QString DollarCut;
QString DollarEmpty;
int MakeOldTypeHeader;
int EnableEditViewReturning;
// The defaults of the five custom names end in a colon. No rule adds one to a stored name that
// lacks it, so code that compares header names has to allow for both forms.
QString CustomHF1;
QString CustomHF2;
QString CustomHF3;
QString CustomHF4;
QString CustomHF5;
int OpenEditViewByDblclk;
int SubjectTitleForOther;
int SubjectTypeForEdit;
int OpenEditViewForSentbox;
int HvSwitchCustomFull;
int HvSwitchSimple;
int CloseOrgEditView;
int LastPageLcount;
int NewAutoWrap;
int NoAutoWrapOnRef;
int NoAutoWrapOnUrl;
// Accepts 1, 2 or 3. A stored 0 becomes 2, so zero cannot switch it off.
int ColumnOutCount;
int NoPadAfterThis;
QString NoPadAfterStr;
int NoPadBeforeThis;
// The default is that of NoPadAfterStr without its first three characters, the ideographic comma
// and the two kinds of full stop. A character meant for both lists has to be added to both
// defaults.
QString NoPadBeforeStr;
int PadAfterThis;
QString PadAfterStr;
int PadBeforeThis;
QString PadBeforeStr;
int PadOnRepeat;
int ExpandGroupByDblclk;
QString MoreAdr1;
QString MoreAdr2;
QString FusedAdrName;
int BoxCaret;
int ToadrToTemplate;
QString HeiseiPrefixRoma;
QString HeiseiPrefixKanji;
int EnableTemplateLF;
int AllowedTitleLen;
int SendBccHeader;
int EnHtmlSending;
int AddFileUrlPrefix;
int UseHtmlIniStr;
// In memory it holds real line breaks, CR and LF; in the profile each pair is kept as a backslash
// and an n, so that the text fits on one line. TurnEscapedLineBreaks converts at the load and
// EscapeLineBreaks at the save, and the two must stay matched.
QString HtmlIniStr;
int HtmlNcSpecial;
int ReplyToToAll;
int ForwardAtReadPrev;
int DoInlineCap;
// Not a plain switch: it starts at 2, and no check limits it, so a test for 1 would miss the
// default.
int AddCapHeader;
int ExcludeCapForInlineOkCase;
int AddEnterIfNoEmptyLine;
int RestoreImeMode;
int EnMultiFromReplyTo;
int EnSpecialFuncForIme;
int LeaveNameParam;
// Only small numbers are replaced: 19 becomes 100, 20 is kept, and there is no upper limit.
int LongLineCharCount;
// Starts at -1 and has no check. It is the last entry of the table, although it is declared here
// with the editor keys.
int PrintTextCr;
int EnInvokingCcBcc;
int AddBomWord;

// Reading view and HTML mail
QString ExtHtmlExt;
int RegulateViewHeader;
// Fixed at 0, so the load leaves it off whatever the profile stores.
int ViewByEuc;
// Two tests lead to the replacement 50: a number above 100, and 0, which the entry names in
// addition. So 101 and 0 both become 50, while 100 and 1 are kept.
int RepeatScrollCount;
int DoFromJisConversion;
int FirstViewing;
// Accepts 0, 1 or 2 by a list of values, with 0 for anything else. A new encoding number must be
// added to that list, or the load will discard it.
int EncodeType;
int OverLappedLineCount;
int EnableDbcodeUrl;
int EnableHeaderCustomView;
int DisplayHtmlMail;
int RefOrgHeader;
int UseOrgSender;
int ScrollRestLineCount;
int ScrollUpRestLineCount;
// Starts at 1, but a number outside 0 to 50 becomes 0, so a bad key does not give the same result
// as a missing one. MLUpRestLineCount does the same.
int MLRestLineCount;
int MLUpRestLineCount;
int AdjustTimeDifference;
int ScrollUnreadJumpType;
// Accepts 0 to 3600 seconds, one hour at most; 0 is kept, and a number outside becomes 3.
int ReadWaitingSec;
int ReadNowForReading;
int EnableMailViewReturning;
// Accepts -1440 to 1440 minutes, which is up to 24 hours either way. A larger shift is dropped to
// 0 and not shortened: 1500 becomes 0.
int AdjustingZoneDiffMinutes;
int ScrollToTopPosition;
int ConvEucMailAtReceive;
int HeavyEuc;
int ViewTitleLen;
int SmoothScroll;
// At least 1 after the load, so a scroll step taken from it is not zero. A stored 0 becomes 2.
int SmoothPixUnit;
int OldTypeScroll;
int FastViewScroll;
int IgnoreSummerTime;
int CustomFormDateOnList;
QString CustomFormDateStr;
int ToHomeByEnter;
int DispEnterOnView;
int DispMultiHeaderLine;
int EnterPassEvery;
// Has no default text, so CheckAmPmText turns a text that is too long into an empty one. For
// MacAmOrgStr and MacPmOrgStr the same rule gives AM and PM.
QString MacAmStr;
QString MacPmStr;
QString MacAmStr2;
QString MacPmStr2;
QString MacAmOrgStr;
QString MacPmOrgStr;
int EnDirectHtml;
int CheckMultiHeaderField;
int RegulateBadLineEnd;
int EnSCForMessageId;
int EnSCForEmail;
int EnSCForUrl;
int ExtendJisKout;
int EnHeaderFolding;
int EnBodyFolding;
int CkAlternativeDotChar;
int DeleteEmptyLineInHeader;
int RemoveTailDot;
int DsAfterZenSpace;
int EnLooseHeaderDecode;
int CheckDotHyphen;
int EngHeaderName;
int OffHtmlOnThisAction;
int AddTagRemovedPart;
int MakeHtmlOnlyJa;
int UseUtfForExtendedKanji;
int EnUnfolding;

// Message list, marks and unread jumps
int NewItemOnTop;
int NewItemOnTopToSave;
int DisplayOnlyNameOnList;
int ConsiderSubFolderUnread;
int UsualItemByDblClick;
int EnableRestingMark;
int UnreadJumpType;
int MarkJumpType;
int MarkNoForX;
// Accepts 1 to 8 as MarkNoForX does, but returns to 2 and not to 1. The defaults keep the two
// marks apart; stored values may make them equal, since they are not compared.
int MarkNoForY;
int FocusToMaillist;
int FocusToMaillist2;
// Fixed at 1, so a profile cannot turn it off.
int GetMailDataEachNew;
int HideLeftLinkLines;
int ExcludeLeftLinkLine;
int NoneLogField;
int EnableOneKeyAction;
// The accepted values are the list 66, 1, 3 and 64, not a range: 2 and 65 lie between them and
// still become 66. An action with a new number needs a place in that list before a profile can
// keep it.
int OneKeyActionType;
// Accepts 1 to 30, so the count is at least one after the load; 0 and 31 both become 10.
int UnitOpeningCount;
int DispFolderUnreadCount;
int CheckLowerUnreadCount;
// Exactly three characters long after the load, as CheckUnreadCountMark sees to, so its characters
// may be taken by position. Before the load it is still empty and must not be indexed.
QString UnreadCountMark;
int ModifyDateIfOld;
int TabOnlyForFocusMoving;
int JumpRound;
int EnableTrashMark;
int OuterMarkedWord;
int SaveListSortType;
int OlderOrderForCopy;
int NewPosResetSelection;
int EnPassUnread;
int EnJumpUnreadOnCom;
int DispMarkCount;
int EnDelaySelchanged;
// Accepts 50 to 5000 milliseconds. A stored 0 becomes 300 and does not switch the delay off; that
// is held in EnDelaySelchanged. DelayItemchangedMs has the same range but returns to 100.
int DelaySelchangedMs;
int EnDelayItemchanged;
int DelayItemchangedMs;
int RefreshListAfterRcv_New;
int EnSameTextMark;
int SortNewMailItem;
int ReadUnreadByDblClk;
int EnHugeList;
// Zero is both the default and a kept value, through OrZero. Otherwise 5000 to 200000 is accepted,
// and a number outside gives 20000: 0 stays 0, 3000 becomes 20000, 5000 stays.
int ListCacheCount;
int ListCacheCountToSave;
int ListUpFromFst;
int SyncItemExistCheck;
int EnUnreadRound;

// Folders, trash, backup and compaction
int ActiveAccountIndex;
// Accepts 10 to 999 and otherwise uses 20. BackupFileIndex has no check, so it is not held below
// this count by the load.
int MaxBackupFileCount;
int BackupFileIndex;
int MakeReceiveBackupFile;
// Types up to 5 pass; 6 and above become 0, the default, rather than 5.
int SaveMailType;
int SaveSepType;
int MakeLocalMail;
// A missing key gives 300, but a number outside 10 to 10000 gives 10000, the highest count
// allowed. So a stored 5 leads to the largest value and not to the smallest.
int ReadCountForWarning;
int SaveFolderTreeState;
int EnableFolderDragDrop;
int DeleteAttachmentWithTrashMail;
int EmptyTrashAtEnd;
int EmptyTrashType;
int EmptyTrashAllAccount;
qint64 EmptyTrashBinDate;
int CompactionBoundaryValue;
int ConnectAccountIndex;
// A type above 2 becomes 1, not 0, so a number that is not known does not end as type 0.
int DiskFreeSpaceCheckType;
// Accepts 100 to 102400 kilobytes, the upper limit being 100 megabytes, and goes back to 500.
int MinDiskFreeSpaceKb;
int CompactionTarget;
// Its final value depends on PrevVerType, which must be loaded first. UpgradeSeamlessAccount may
// turn a stored 0 into 1, and it changes PrevVerType at the same time.
int bSeamlessAccount;
// Starts as 0, 1, 2 and so on up to 49, set by kDefaultsSet, so each slot first holds its own
// number. The 50 slots here and the 50 in that loop belong together and must be changed together.
std::array<int, 50> SeamlessAccountArray;
int SendFromOpenedAccount;
int InitialImportIndex;
QString InitialImportDir;
QString InitialSaveMailDir;
int MbxGettedLineCount;
int EnableFolderLF;
int CaseMboxSeparator;
int WarningPercentForFolder;
int FolderAutoCreate;
int DeletePxxWorks;
// Accepts 51200 to 2097152. In units of 1024 the minimum is 50, the default 200 and the maximum
// 2048.
int HdxReadingUnitLen;
int EnInitialChangeAccount;
int EnNewCompaction;
int EnQuickHdxGet;
// The limit and the replacement are both 1, which makes this a plain lower bound: 0 and negative
// numbers become 1, and there is no upper bound.
int LeastCacheCount;
int EnFolderStateSaving;
int CheckCtxValidity;
int SaveOrgSource;
int DeleteMSFilesAtCompaction;
// Accepts 0 to 50, both ends included, which is 51 values. The slots of SeamlessAccountArray run
// only from 0 to 49, so this number must not be used as a slot without a check.
int MailtoAccountNum;
int RenameTitleOnCompactionAll;
int BackupDatDaa;
// Accepts 0 to 1000000 and falls back to 2000; zero is kept.
int MaxRebuildCount;
// Its entry stands near the end of the table and not with the other folder keys, so it is still at
// its earlier value while they are loaded and checked.
int ToTrashCurrentSelected;
int RereadType;
int RereadAcs;
int EnTreeBold;
int EnAccountBold;
int EnFolderOrder;

// Receiving and sending
int MaxReceiveMailLen;
int StopType;
int UseNormalRetr;
int SaveReceivingBoxPos;
// Accepts 0 to 10000, as do the top position and both positions of the sending box. A number
// outside becomes 0 and does not stop at the limit.
int ReceivingBoxLeftPos;
int ReceivingBoxTopPos;
int SaveSendingBoxPos;
int SendingBoxLeftPos;
int SendingBoxTopPos;
// Starts at 0. It is declared with the sending and receiving keys, but its entry stands in the
// dial-up group, because DisplayDialingBox there is the first of three entries whose check reads
// it. Moving the entry down to this group would let that box be checked against an old value.
int EnProgressBox;
// Cleared at the load when EnProgressBox is 0, even if the profile stores 1. Turning EnProgressBox
// on later in the same run does not bring the stored 1 back.
int DisplaySendingBox;
int DisplayReceivingBox;
// Fixed at 1, so a stored 0 has no effect after the load.
int RepeatSmtpSession;
int UseReceiveHostFirst;
int UnitSendingCount;
int EnableHugeRcpt;
// Accepts 200 to 10100 and uses 5100 otherwise. EnableHugeRcpt is separate and starts at 0, so
// this number is set even while that switch is off.
int MaxHugeRcptCount;
int EnableWaitingTime2;
int ComWaitingMs2;
QString SmtpHeloName;
int EnLargeRcvSocketBuffer;
// Counted in bytes, while Pop3RcvBufferKb is counted in kilobytes. The defaults are the same size,
// 16384 and 16 times 1024, but the numbers must not be exchanged.
int RcvSocketBufferLen;
int Pop3RcvBufferKb;
int RetrySocketRcv;
int SpecialRWaitingMs;
// Fixed at 1, so the profile cannot choose the other value; EnRecMThread has no such check.
int EnComThread;
int EnRecMThread;
// Accepts 1 to 20. A stored 0 becomes 1, so there is at least one after the load.
int SimThreadCount;
int WaitConnectDone;
int EnMultiAfterSend;
int AuthLogin3Step;
int AheaderCheckLevel;
int EnNewHeloName;

// Macros, plug-ins, tools and external programs
int EnableTRMacro;
int RunTRMacroAlways;
QString TRMacroName;
int UseExistingIE;
int UseExternalEditor;
QString ExternalEditorPath;
QString ExternalEditorParam;
int ExternalEditNo;
int AutoExternalEditor;
int UseViewer;
QString ViewerPath;
QString ViewerParam;
int ViewerEditNo;
int ViewerByDbclk;
int UseHtmlEditor;
QString HtmlEditorPath;
QString HtmlEditorParam;
int HtmlEditNo;
int AutoHtmlEditor;
int SaveMacroByText;
QString MacroExecId;
int DoDefaultMailer;
int DoDefaultNewsReader;
int TargetBrowser;
int DispPluginMemoryLeak;
int UsePreConfig;
int AddDebugPlugin;
int EnPluginDebugMode;
int CheckMacroCom;
int DsNewIEWin;
int OpenNewBrowser;

// Diagnostics and internal switches
int CollectLog;
// Holds the stored version only between its own entry and that of bSeamlessAccount, whose rule
// sets it to 2. After a full load it says 2 for old and new profiles alike, so later code cannot
// learn from it which version was read.
int PrevVerType;
int MoreErrorInfo;
int DeleteOverCountedLog;
// Accepts 5 to 2000 and returns to 100. Whether old logs are deleted is the separate key
// DeleteOverCountedLog, so zero is not an accepted way to say so here.
int AllowedLogCount;
int SkipBreakAssert;
int UseSimpleSFSub;
int MoreTraceInfo;
int DispReplacedCountBox;
int EnNewRiver;
// Accepts 100 to 20000, with 2000 for anything else.
int MlDeltaCount;
int EnOptionTest;
int EnSimpleExist;

// Other behaviour switches
int EnableAnimate;
int MoveByRShift;
int RShiftRoundOrder;
int EnableExheader;
int PriorToULComment;
int NotAutoNew;
int NotApplyToHalfNum;
int DirectNaviMode;
int EnNoPreviewByAlt;
int AdPref;
int AdAge;
int AdSeibetu;
int AdInterest;
int AdNewBrowser;
int EnDetailSetting;
QString ClientUserName;
int EnHtmlHelp;

// The one setting here with an initialiser, because it has no entry in kCatalogue: neither
// kDefaultsSet nor a profile key gives it a value. FixPropFont sets it to the same 7 during the
// load, so the two numbers must be changed together.
int ViewFontNo = 7;

namespace {

// --- Rules that depend on keys read before them ---

// The progress boxes are shown only when the progress-box switch, read first, is on.
void OffWithoutProgressBox(int& value)
{
    // Leaves the value alone when the switch is on, so a stored 0 still hides that one box. It
    // serves the dialling, sending and receiving boxes, and their entries must come after
    // EnProgressBox.
    if (EnProgressBox == 0)
        value = 0;
}

// A large button shows its image or its text or both, never neither.
void KeepImageOrTextOnLarge(int& value)
{
    // The value is AddTextOnLarge, and AddImageOnLarge has been loaded just before. Only the case
    // with both at 0 is changed, and it turns both on: image 0 with text 1 stays as it is, while 0
    // and 0 become 1 and 1. This rule therefore writes to a variable that belongs to another
    // entry.
    if (AddImageOnLarge == 0 && value == 0) {
        AddImageOnLarge = 1;
        value = 1;
    }
}

// The periodic-receive interval: with base times it is at most 30 minutes, else 1 to 1440.
void CheckReceiveInterval(int& value)
{
    // ByBaseTime must already hold the value from the profile. In the first branch limit and
    // replacement are both 30, so 45 is cut to 30 and 20 is kept. In the second 45 is kept, while
    // 0 or 1441 becomes 30.
    if (ByBaseTime != 0)
        value = Above(30, 30).Apply(value);
    else
        value = Valid(1, 1440, 30).Apply(value);
}

// The new-mail pop-up may lie at most half its size off the left or top edge.
void CheckPopupLeft(int& value)
{
    // NMPWidthPix has been checked by now, so half of it is at least 25. With the default width of
    // 230 the lowest position is -115: -115 is kept and -116 becomes 0. The division drops a half,
    // so a width of 51 gives -25.
    value = Valid(-(NMPWidthPix / 2), 3000, 0).Apply(value);
}

// Does for the top position what CheckPopupLeft does for the left one, with the height in place of
// the width. It needs NMPHeightPix loaded and checked first.
void CheckPopupTop(int& value)
{
    // With the default height of 160 the limit is -80, so -80 is kept and -81 becomes 0, as does
    // anything above 3000.
    value = Valid(-(NMPHeightPix / 2), 3000, 0).Apply(value);
}

// Profiles of the first settings version kept the all-accounts tree off by default; they are
// moved to it once, and the version is then current.
void UpgradeSeamlessAccount(int& value)
{
    // Both parts of the test matter. Version 1 with a stored 0 gives 1; version 2 with a stored 0
    // keeps the 0, so a choice made after the move is respected. Version 0, the default when the
    // key is absent, also leaves the value alone.
    if (PrevVerType == 1 && value == 0)
        value = 1;
    // Set outside the test, so it happens whatever the old version was. It must come after the
    // test, which would otherwise find 2 and skip the move.
    PrevVerType = 2;
}

// The list always uses the variable-pitch font, and with it the view font number 7.
void FixPropFont(int& value)
{
    // The incoming value is overwritten without being looked at, so the key in the profile has no
    // influence. ViewFontNo is set here because it has no entry of its own that could do it.
    value = 1;
    ViewFontNo = 7;
}

// --- Text rules ---

void CheckHtmlExtension(QString& value, QStringView)
{
    // An empty text is valid and must be tested for first, since front() may not be called on an
    // empty QString. Beyond that, the text needs a leading dot and at most ten characters, dot
    // included: .html is kept, while html without the dot is cleared.
    if (value.isEmpty() || (value.size() <= 10 && value.front() == u'.'))
        return;
    // The second parameter, the default text, is left unnamed because a bad extension is cleared
    // and not replaced.
    value.clear();
}

// Used for NewsGroupFolderName and BbsFolderName. The name must be usable as a file name, so
// anything that fails is replaced as a whole and not repaired.
void CheckGroupFolderName(QString& value, QStringView defaultText)
{
    // Trimming comes first, so a text of blanks counts as empty, and outer blanks do not count
    // towards the limit of 50. A good name is also kept in its trimmed form.
    value = value.trimmed();
    if (value.isEmpty() || value.size() > 50 || !IsValidFileName(value))
        value = defaultText.toString();
}

// Differs from CheckGroupFolderName in three points: up to 100 characters are allowed, a bad title
// is cleared instead of replaced, and there is no separate test for an empty one, which ends up
// empty either way.
void CheckReservedBoxTitle(QString& value, QStringView)
{
    // Done before the tests, so that outer blanks neither make the title too long nor remain in
    // the title that is kept.
    value = value.trimmed();
    if (!IsValidFileName(value) || value.size() > 100)
        value.clear();
}

// The three characters are used as a set, so a text of any other length is replaced as a whole.
// The entry's default, ()+, has the right length itself; a new default must have it too, since it
// is not checked again here.
void CheckUnreadCountMark(QString& value, QStringView defaultText)
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() != 3)
        value = defaultText.toString();
}

// Limits the length only. Up to 100 characters pass, the empty text among them; a longer text is
// replaced by the default of its entry, which is empty for four of the six keys that use this
// rule.
void CheckAmPmText(QString& value, QStringView defaultText)
{
    if (value.size() > 100)
        value = defaultText.toString();
}

// Accepts ASCII only. The text is not cut at the first foreign character but dropped as a whole,
// so 2.6 stays and the same text with one full-width digit becomes empty.
void CheckPgpVersion(QString& value, QStringView)
{
    // The loop variable is a copy of the character, and the text is cleared only right before the
    // return, so the loop does not go on over a text that has changed.
    for (QChar c : value) {
        // 0x80 is the first code after the ASCII range, which ends at 0x7F.
        if (c.unicode() >= 0x80) {
            value.clear();
            return;
        }
    }
}

// HtmlIniStr keeps its line breaks as backslash n in the profile.
void TurnEscapedLineBreaks(QString& value, QStringView)
{
    // In the source the search text is written with two backslashes but is two characters long, a
    // backslash and an n. A stored a\nb, four characters, becomes a, CR, LF and b, again four
    // characters.
    value = ReplaceAllNoCase(value, u"\\n", u"\r\n");
}

// The counterpart of TurnEscapedLineBreaks, set with SaveAs on the HtmlIniStr entry. It returns a
// new text and leaves the setting itself unchanged, so the program can go on using the real line
// breaks after a save.
QString EscapeLineBreaks(const QString& value)
{
    // A copy is needed because QString::replace works in place and the parameter is const.
    QString escaped = value;
    // Looks for CR and LF together, the same pair the load puts in. A lone CR or LF is not
    // touched, so code that sets HtmlIniStr should use the pair.
    escaped.replace(QLatin1StringView("\r\n"), QLatin1StringView("\\n"));
    return escaped;
}

// The rule for the two query dates. It raises small, zero and negative numbers to 86400, which is
// 24 times 3600 seconds, and sets no upper limit.
void AtLeastOneDay(qint64& value)
{
    if (value < 86400)
        value = 86400;
}

// The table, in load order (which is also the order of the keys in the saved profile). The
// grouping follows the features; a key read by a rule of a later key stands before it.
constinit const MailerSetting kCatalogue[] = {
    // IMAP4
    Int("WarningForRemote", WarningForRemote, 1),
    Int("RemoteBarTop", RemoteBarTop, 1),
    Int("EnLargeImap4Log", EnLargeImap4Log).ReadOnly(),
    Int("EnImap4Online", EnImap4Online, 1),
    Int("EnUidZero", EnUidZero).ReadOnly(),
    Int("MaxImap4FolderCount", MaxImap4FolderCount, 310).Check(Valid(100, 810, 310)).ReadOnly(),
    Int("Imap4TimerSec", Imap4TimerSec, 120).Check(Valid(2, 36000, 120)),
    Int("Imap4GetCopiedMessage", Imap4GetCopiedMessage, 1).ReadOnly(),
    Int("Imap4LeaveDistMessage", Imap4LeaveDistMessage).ReadOnly(),
    Int("RemoveRemoteFolderToo", RemoveRemoteFolderToo, 1),
    Int("EnUnderInbox", EnUnderInbox).ReadOnly(),
    Int("DispRemoteFolderInvalid", DispRemoteFolderInvalid, 1).ReadOnly(),
    Int("EnSetMflag", EnSetMflag, 1).ReadOnly(),
    Int("EnImap4MflagBit", EnImap4MflagBit, -1).ReadOnly(),
    Int("EnImap4DwsOnCom", EnImap4DwsOnCom).ReadOnly(),

    // News and web boards
    Int("MaxHeadNewsCount", MaxHeadNewsCount, 4000).Check(Valid(50, 50000, 4000)),
    Int("MaxArticleNewsCount", MaxArticleNewsCount, 3000).Check(Valid(50, 50000, 3000)),
    Int("PriorNewsgroups", PriorNewsgroups),
    Int("NntpAuthFirst", NntpAuthFirst),
    Int("TRPopupPassNews", TRPopupPassNews),
    Int("TRPopupPassBbs", TRPopupPassBbs),
    Int("ExcludeKorviLogId", ExcludeKorviLogId),
    Int("FullRequest", FullRequest, 1),
    Int("SkipValidServePathCall", SkipValidServePathCall, 1),
    Int("MakeWebTopFile", MakeWebTopFile),
    Int("WebTopFileIndex", WebTopFileIndex),
    Int("MaxWebTopFileCount", MaxWebTopFileCount, 20).Check(Valid(10, 999, 20)),
    Int("AddBbsArtNo", AddBbsArtNo, 1),
    Int("DeleteBbsArtNo", DeleteBbsArtNo, 1),
    Int("UseRealArtNoForPelto", UseRealArtNoForPelto, 1),
    Text("BbsListName", BbsListName),
    Int("KYVOldPageCountForCheck", KYVOldPageCountForCheck, 1).Check(Valid(0, 20, 1)),
    Int("HttpNewRequest", HttpNewRequest, 1),
    Int("NewsGNamePix", NewsGNamePix, 316),
    Int("NewsGTopNumPix", NewsGTopNumPix, 70),
    Int("NewsGLastNumPix", NewsGLastNumPix, 70),
    Int("NewsGArtCountPix", NewsGArtCountPix, 50),
    Int("NewsSCName2Pix", NewsSCName2Pix, 242),
    Int("NewsSCLastNumPix", NewsSCLastNumPix, 70),
    Int("NewsSCOnlyHeaderPix", NewsSCOnlyHeaderPix, 72),
    Int("NewsSCTourHinPix", NewsSCTourHinPix, 40),
    Int("NewsSCTRHinPix", NewsSCTRHinPix, 40),
    Int("NewsSCWIPix", NewsSCWIPix, 40),
    Text("NewsGroupFolderName", NewsGroupFolderName, u"NewsGroup").Check(CheckGroupFolderName),
    Int("EnPropFromForBbs", EnPropFromForBbs, 1),
    Int("NntpStatFirst", NntpStatFirst, 1).ReadOnly(),
    Int("NntpDirectMode", NntpDirectMode).ReadOnly(),
    Text("NntpDirectModeHostNames", NntpDirectModeHostNames).ReadOnly(),
    Int("ExpandSubscList", ExpandSubscList),
    Int("MarkNumForNews", MarkNumForNews).Check(Valid(0, 8, 0)),
    Int("SortWithNewsg", SortWithNewsg),
    Int("BbsFolderAutoCreate", BbsFolderAutoCreate, 1),
    Text("BbsFolderName", BbsFolderName, u"BbsGroup").Check(CheckGroupFolderName),
    Int("SortWithBbs", SortWithBbs),
    Int("ReadFromWebTopFile", ReadFromWebTopFile),
    Text("BbsLeftBr", BbsLeftBr, u"[").ReadOnly(),
    Text("BbsRightBr", BbsRightBr, u"]").ReadOnly(),
    Text("BbsSendStr1", BbsSendStr1),
    Int("HideOldBbsType", HideOldBbsType, 1).ReadOnly(),
    Int("ClickableNewsByKorvi", ClickableNewsByKorvi, 1).ReadOnly(),
    Int("BbsThreadCount", BbsThreadCount, 1).Check(Valid(1, 30, 1)),
    Int("UseUrlHttp", UseUrlHttp, 1).ReadOnly(),
    Int("EnCrossPostRead", EnCrossPostRead),
    Int("NewsZeroType", NewsZeroType).Check(Valid(0, 1, 0)),
    Int("NewsZeroArtCount", NewsZeroArtCount, 100).Check(Valid(10, 30000, 100)),
    Int("InvokeByPost", InvokeByPost, 1).ReadOnly(),

    // New-mail pop-up and sounds
    Int("DisableAllSound", DisableAllSound),
    Int("TRPopupForNewMail", TRPopupForNewMail),
    Int("TRPopupDetail", TRPopupDetail, 1),
    Int("TRPopupSound", TRPopupSound),
    Int("NMPWidthPix", NMPWidthPix, 230).Check(Valid(50, 3000, 230)),
    Int("NMPHeightPix", NMPHeightPix, 160).Check(Valid(50, 3000, 160)),
    Int("NMPLeftPos", NMPLeftPos).Check(Custom(CheckPopupLeft)),
    Int("NMPTopPos", NMPTopPos).Check(Custom(CheckPopupTop)),
    Int("TestNMPWnd", TestNMPWnd).ReadOnly(),
    Int("NMPFixItemHeight", NMPFixItemHeight),
    Int("NMPItemHeightPix", NMPItemHeightPix, 100).Check(Valid(10, 3000, 100)),
    Int("NMPItemMaxHeightPix", NMPItemMaxHeightPix, 200).Check(Valid(10, 3000, 200)),
    Int("NMPSubjectWidthPix", NMPSubjectWidthPix, 120).Check(Valid(0, 3000, 120)),
    Int("NMPFromWidthPix", NMPFromWidthPix, 80).Check(Valid(0, 3000, 80)),
    Int("AccountNameWidthPix", AccountNameWidthPix, 120).Check(Valid(0, 3000, 120)),
    Int("NMPCountWidthPix", NMPCountWidthPix, 45).Check(Valid(0, 3000, 45)),
    Int("NMPTotalWidthPix", NMPTotalWidthPix, 45).Check(Valid(0, 3000, 45)),
    Int("NMPSound", NMPSound).Check(Valid(0, 120, 0)),
    Int("NMPFocusToItem", NMPFocusToItem),
    Int("EnNewMailJump", EnNewMailJump, 1),
    Int("EnNewMailPopup", EnNewMailPopup),
    Int("NmpClosingType", NmpClosingType),
    Int("NmpClosingSec", NmpClosingSec, 3).Check(Valid(1, 1000, 3)),
    Int("NmpTRClosingType", NmpTRClosingType),
    Int("NmpTRClosingSec", NmpTRClosingSec, 3).Check(Valid(1, 1000, 3)),
    Int("SkipTRCheckPopupOnTray", SkipTRCheckPopupOnTray, 1).ReadOnly(),

    // Periodic and patrol receiving, dial-up and disconnection
    Int("TimerReceiving", TimerReceiving),
    Int("ByBaseTime", ByBaseTime),
    Int("IntervalMinutes", IntervalMinutes, 30).Check(Custom(CheckReceiveInterval)),
    Int("TrAutoDisconnect", TrAutoDisconnect),
    Int("TrOnlyCheck", TrOnlyCheck),
    Int("ShorterTMBaseSecFlag", ShorterTMBaseSecFlag),
    Int("DisableTRForOffLine", DisableTRForOffLine),
    Int("DisableTRForTheTime", DisableTRForTheTime),
    Int("DisableTRStartH", DisableTRStartH, 8).Check(Valid(0, 24, 8)),
    Int("DisableTREndH", DisableTREndH, 23).Check(Valid(0, 24, 23)),
    Int("SaveDialingBoxPos", SaveDialingBoxPos),
    Int("DialingBoxLeftPos", DialingBoxLeftPos).Check(Valid(0, 10000, 0)),
    Int("DialingBoxTopPos", DialingBoxTopPos).Check(Valid(0, 10000, 0)),
    Int("EnProgressBox", EnProgressBox),  // before the three progress boxes it switches off
    Int("DisplayDialingBox", DisplayDialingBox, 1).Check(Custom(OffWithoutProgressBox)),
    Int("DoNotOpenErrorBoxForTR", DoNotOpenErrorBoxForTR, 1),
    Int("EnableDialUpConnect", EnableDialUpConnect, 1),
    Int("EnableAutoDisconnectSwitch", EnableAutoDisconnectSwitch, 1),
    Int("AcForTourReceiving", AcForTourReceiving),
    Int("AcForTourSending", AcForTourSending),
    Int("AcForTimerReceiving", AcForTimerReceiving),
    Int("DiscOnlyByMe", DiscOnlyByMe),
    Int("EnDiscWaiting", EnDiscWaiting),
    Int("DiscWaitingSec", DiscWaitingSec, 5).Check(Valid(0, 1000, 5)),
    Int("DispDiscWaitingDialog", DispDiscWaitingDialog, 1),
    Int("TRDiscOnlyByMe", TRDiscOnlyByMe),
    Int("TREnDiscWaiting", TREnDiscWaiting),
    Int("TRDiscWaitingSec", TRDiscWaitingSec, 5).Check(Valid(0, 1000, 5)),
    Int("PriorTRDisc", PriorTRDisc),
    Int("TRShorterForTelepho", TRShorterForTelepho),
    Int("TRIntmForTelepho", TRIntmForTelepho, 30).Check(Custom(CheckReceiveInterval)),
    Int("RsvIntSec", RsvIntSec, 30).ReadOnly(),
    Int("MinPeriodicMin", MinPeriodicMin, 10).ReadOnly(),

    // Reserved and delayed sending
    Int("ShorterCountForOverDated", ShorterCountForOverDated),
    Int("MakePartialAtSendLater", MakePartialAtSendLater),
    Int("EnSendReserve", EnSendReserve),
    Text("RsvBoxTitle", RsvBoxTitle).Check(CheckReservedBoxTitle).Twin(RsvBoxTitleToSave),
    Int64("RsvIniBindate", RsvIniBindate, u"0"),
    Int("SendOnlyAtModified", SendOnlyAtModified, 1).ReadOnly(),
    Int("SendRsvType", SendRsvType),

    // Auto-forward and message division
    Int("EnableAutoReAssembling", EnableAutoReAssembling, 1),
    Int("DeletePartsAfterReAssembling", DeletePartsAfterReAssembling),
    Int("GuideForReAssembling", GuideForReAssembling, 1),
    Int("ShorterDividing", ShorterDividing),
    Int("EnDivPat", EnDivPat).Check(Fixed(0)),
    Int("ConfirmDivPat", ConfirmDivPat, 1),

    // Reject and spam lists

    // Simple sorting and distribution
    Int("DistributionTarget", DistributionTarget).Check(Above(4, 0)),
    Int("DistActionMove", DistActionMove, 1),
    Int("DistActionMark", DistActionMark, 1),
    Int("DistActionSound", DistActionSound, 1),
    Int("DistTypeForLocal", DistTypeForLocal).Check(Above(2, 0)),
    Int("CheckDistThrough", CheckDistThrough),
    Int("FilterItemAction", FilterItemAction),
    Int("DistCountWarned", DistCountWarned),
    Int("DistListWidth", DistListWidth),
    Int("DistListHeight", DistListHeight),
    Int("EnSmdistRecv", EnSmdistRecv, 1),
    Int("EnSmdistSend", EnSmdistSend),
    Int("EnSmdistCurrent", EnSmdistCurrent),
    Int("SmdistClm0Len", SmdistClm0Len, 190).Check(Valid(0, 2000, 190)),
    Int("SmdistClm1Len", SmdistClm1Len, 160).Check(Valid(0, 2000, 160)),
    Int("EnSmdistCmd", EnSmdistCmd, 1),

    // Search
    Int("FindInFolder", FindInFolder, 1),
    Int("FindDialogLeftPos", FindDialogLeftPos).Check(Valid(0, 5000, 0)),
    Int("FindDialogTopPos", FindDialogTopPos).Check(Valid(0, 5000, 0)),
    Int("FindPlace", FindPlace),
    Int("FindArea", FindArea),
    Int("QRLeft", QRLeft),
    Int("QRTop", QRTop),
    Int("QRWidth", QRWidth),
    Int("QRHeight", QRHeight),
    Int("QRSavePos", QRSavePos),
    Int("QRSubjectColumnPix", QRSubjectColumnPix, 225),
    Int("QRSenderColumnPix", QRSenderColumnPix, 174),
    Int("QRDateColumnPix", QRDateColumnPix, 86),
    Int("QRFolderColumnPix", QRFolderColumnPix, 54),
    Int("QRAccountColumnPix", QRAccountColumnPix, 70),
    Int("QRSortType", QRSortType),
    Int("EnableQueryColor", EnableQueryColor),
    Int("QueryTextColor", QueryTextColor),
    Int("QueryBackColor", QueryBackColor, 0xFFFFFF),
    Int("QuickFindTarget", QuickFindTarget),
    Int("DispQuickFindResult", DispQuickFindResult),
    Int("DispQuickFinding", DispQuickFinding),
    Int("ReadQueryResult", ReadQueryResult, 1),
    Int("EnableQueryMove", EnableQueryMove),
    Int("EnQueryLF", EnQueryLF),
    Int("EnQuerySDate", EnQuerySDate),
    Int64("QueryStartDate", QueryStartDate, u"86400").Check(AtLeastOneDay),
    Int("EnQueryEDate", EnQueryEDate),
    Int64("QueryEndDate", QueryEndDate, u"86400").Check(AtLeastOneDay),
    Int("QueryUnread", QueryUnread),
    Int("QueryRead", QueryRead),
    Int("EnQueryMark", EnQueryMark),
    Int("QueryMarkIndex", QueryMarkIndex).Check(Valid(0, 8, 0)),
    Int("QueryBufLenMb", QueryBufLenMb, 4).Check(Valid(0, 100, 4)).ReadOnly(),
    Int("EnFastQuery", EnFastQuery, 1).ReadOnly(),
    Int("ThrowFindStr", ThrowFindStr),

    // PGP
    Text("PgpExeName", PgpExeName, u"pgp"),
    Text("PgpMyId", PgpMyId),
    Int("PgpViewNormalLog", PgpViewNormalLog, 1),
    Text("PgpMyIdForEncrypt", PgpMyIdForEncrypt),
    Text("PgpUserIdForExtract", PgpUserIdForExtract),
    Int("PgpWithJis", PgpWithJis, 1),
    Int("DispWithSjisAfterPgpSign", DispWithSjisAfterPgpSign, 1).ReadOnly(),
    Int("EnPgpMime", EnPgpMime).Check(Fixed(0)),
    Text("UsingPgpVersion", UsingPgpVersion).Check(CheckPgpVersion),
    Int("ConsiderPgpmAsJis", ConsiderPgpmAsJis, 1).ReadOnly(),
    Int("GetFromPgpTxtAsc", GetFromPgpTxtAsc),
    Int("AsIsDecryptedData", AsIsDecryptedData),
    Int("AskToReplaceWithDecrypted", AskToReplaceWithDecrypted),
    Int("UsePgpInvokingThread", UsePgpInvokingThread, 1),
    Int("SaveAttachTooForSDPgp", SaveAttachTooForSDPgp, 1).ReadOnly(),

    // Spelling
    Int("UseUsDic", UseUsDic, 1),
    Int("UseBrDic", UseBrDic),
    Text("UsDicName", UsDicName, u"en_US"),
    Text("BrDicName", BrDicName, u"en_GB"),
    Text("UserTlxName", UserTlxName, u"userdic.tlx"),
    Int("SuggestDepth", SuggestDepth, 30).Check(Valid(0, 100, 30)),

    // Security and warnings
    Int("DispAttachWarning", DispAttachWarning, 1),
    Int("WarningDateIfOld", WarningDateIfOld, 1),
    Int("CheckSecurityBase", CheckSecurityBase, 1).ReadOnly(),
    Int("WarningSecurity1", WarningSecurity1),
    Int("WarningSecurity2", WarningSecurity2, 1),
    Int("WarningSecurity3", WarningSecurity3, 1),
    Int("WarningSecurity4", WarningSecurity4, 1),
    Int("WarningHtmlSecurity", WarningHtmlSecurity, 1),
    Int("HighSecurity", HighSecurity, 1).ReadOnly(),
    Int("DsLongLineWarning", DsLongLineWarning),
    Int("ExcludeDotPif", ExcludeDotPif, 1).ReadOnly(),
    Int("DsHtmlCnt", DsHtmlCnt, 1).ReadOnly(),
    Int("CheckMeToo", CheckMeToo, 1).ReadOnly(),
    Int("NavigateOutside", NavigateOutside, 1).ReadOnly(),

    // Attachments
    Int("ExternalDrop", ExternalDrop, 1),
    Int("AttachmentViewHeightPix", AttachmentViewHeightPix, 60).Check(Valid(10, 400, 60)),
    Int("JisAttachment", JisAttachment),
    Int("AttachmentViewWidthPix", AttachmentViewWidthPix, 60).Check(Valid(10, 400, 60)),
    Text("AttachmentSaveFPath", AttachmentSaveFPath),
    Int("EnableAttachmentColor", EnableAttachmentColor),
    Int("AttachmentTextColor", AttachmentTextColor),
    Int("AttachmentBackColor", AttachmentBackColor, 0xFFFFFF),
    Int("UueOldEnableBegin", UueOldEnableBegin, 1),
    Int("PriorAttachmentForDragDrop", PriorAttachmentForDragDrop, 1),
    Int("AlwaysAttachForDD", AlwaysAttachForDD, 1),
    Int("PriorAttachmentForCommandLine", PriorAttachmentForCommandLine),
    Int("TesmoAttachViewHeightPix", TesmoAttachViewHeightPix, 60).Check(Valid(10, 400, 60)),
    Int("EnableDropMoveAttachment", EnableDropMoveAttachment),
    Int("MaxAttachmentFileMB", MaxAttachmentFileMB, 30).Check(Valid(2, 200, 30).Also(10, 20)),
    Int("AutoUudecodeInBody", AutoUudecodeInBody),
    Int("CutUudataInBody", CutUudataInBody),
    Int("MaxAttachNameLen", MaxAttachNameLen, 100).Check(Valid(50, 200, 100)),
    Int("SkipSizeCheckForDm", SkipSizeCheckForDm),
    Text("EmlExt", EmlExt, u".eml"),
    Int("EnableMessageRfc822", EnableMessageRfc822, 1),
    Int("RereadEmlOnOpen", RereadEmlOnOpen, 1),
    Int("CheckMultiPartExactly", CheckMultiPartExactly, 1).ReadOnly(),
    Int("FocusToAttachment", FocusToAttachment),
    Int("DisableDDForAttach", DisableDDForAttach, 1),
    Int("SpreadPartInline", SpreadPartInline),
    Text("AttachBoundaryText", AttachBoundaryText, u"--------------------------------------------------"),
    Int("MaxCombiMailCount", MaxCombiMailCount, 200).Check(Valid(1, 5000, 200)),
    Text("CombiSeparator", CombiSeparator, u"-------------------------------------------------- [$c/$t]"),
    Int("RebuildOnlyAttachMail", RebuildOnlyAttachMail),
    Int("AttachThanInline", AttachThanInline, 1),
    Int("DispAttachSize", DispAttachSize, 1),
    Int("MakeRfc2231FileName", MakeRfc2231FileName),
    Int("SmallAttachIcon", SmallAttachIcon).Twin(SmallAttachIconToSave),
    Int("AttachAdjustPix", AttachAdjustPix).Check(Valid(0, 60, 0)),
    Int("DropImportType", DropImportType, 1).Check(Valid(0, 6, 1)),
    Text("DropImportSepStr", DropImportSepStr),
    Int("EnDropImport", EnDropImport, 1),
    Int("DDMessageTarget", DDMessageTarget).Check(Valid(0, 3, 0)),
    Int("ReplacePercentInCid", ReplacePercentInCid, 1).ReadOnly(),
    Int("EnUnlinkAttachOnDeleting", EnUnlinkAttachOnDeleting, 1).ReadOnly(),
    Int("CheckUuencodeMore", CheckUuencodeMore, 1).ReadOnly(),
    Int("FoldMultipartMixed", FoldMultipartMixed).ReadOnly(),
    Int("DsAttachIconForPureHtml", DsAttachIconForPureHtml),

    // Address book and address completion
    Text("AddressListName", AddressListName),
    Text("AddressGroupName", AddressGroupName),
    Int("AddressSortType", AddressSortType),
    Int("PermitSameAddress", PermitSameAddress),
    Int("DirectAdrBookOpen", DirectAdrBookOpen, 1),
    Int("AdrbookNameColumnPix", AdrbookNameColumnPix, 110).Check(Valid(0, 500, 110)),
    Int("AdrbookAdrColumnPix", AdrbookAdrColumnPix, 185).Check(Valid(0, 500, 185)),
    Int("AdrbookCommentColumnPix", AdrbookCommentColumnPix, 136).Check(Valid(0, 500, 136)),
    Int("UseCurAccountFromAdr", UseCurAccountFromAdr),
    Int("CheckSendAdrWithGroupName", CheckSendAdrWithGroupName, 1),
    Int("CutAddressNamePart", CutAddressNamePart),
    Int("CutAddressNamePart2", CutAddressNamePart2),
    Int("ExcludeRootAdr", ExcludeRootAdr),
    Int("EnableFPForNewThisAdr", EnableFPForNewThisAdr, 1),
    Int("EnableSimpleAdr", EnableSimpleAdr),
    Int("EnNameCutInGroup", EnNameCutInGroup, 1),
    Int("EnNameOnlySort", EnNameOnlySort, 1),
    Int("DeleteSameAdrToCc", DeleteSameAdrToCc, 1),
    Int("AdrTreeWidthPix", AdrTreeWidthPix, 120),
    Int("AdrListHeightPix", AdrListHeightPix, 260),
    Int("AdrListRefHeightPix", AdrListRefHeightPix, 160),
    Text("AdrWindowPos", AdrWindowPos),
    Int("EnAutoComplete", EnAutoComplete),
    Int("NameComplete", NameComplete),
    Int("CaseSenseComplete", CaseSenseComplete),
    Int("AsisCompleteType", AsisCompleteType).ReadOnly(),
    Int("UseAdrNameForMlist", UseAdrNameForMlist),
    Int("UseAdrNameForMlistAlways", UseAdrNameForMlistAlways),
    Int("UseAdrNameForReply", UseAdrNameForReply),
    Int("UseAdrNameForReplyAlways", UseAdrNameForReplyAlways),
    Int("EnSenderGroup", EnSenderGroup, 1).ReadOnly(),

    // Threads and references
    Int("EnableReferences", EnableReferences, 1),
    Int("ThreadViewing", ThreadViewing).Twin(ThreadViewingToSave),
    Int("MessageIdJumpType", MessageIdJumpType),
    Int("EnableClickableMessageId", EnableClickableMessageId, 1),
    Int("MultiMessageIdCount", MultiMessageIdCount, 1).Check(Valid(1, 50, 1)),
    Int("ColorMultiReferences", ColorMultiReferences, 1),
    Int("MultiRefColor1", MultiRefColor1, 16711680),
    Int("MultiRefColor2", MultiRefColor2, 255),
    Int("MultiRefColor3", MultiRefColor3, 8388863),
    Int("ThreadAdjustingSec", ThreadAdjustingSec, 10).Check(Valid(INT_MIN, 8640000, 10)),
    Int("EnableThreadChange", EnableThreadChange),
    Int("CheckInReplyTo", CheckInReplyTo, 1),
    Int("EnOldDateThreading", EnOldDateThreading).ReadOnly(),
    Int("EnThxThreading", EnThxThreading, 1),
    Int("ThreadAddedCount", ThreadAddedCount, 1000).ReadOnly(),
    Int("EnGroupOperationForFth", EnGroupOperationForFth, 1),
    Int("ToTopAtOpenThread", ToTopAtOpenThread),
    Int("ToggleThreadByDblclk", ToggleThreadByDblclk),
    Int("MildPassTh", MildPassTh, 1),
    Int("EnThreadProperty", EnThreadProperty).Check(Fixed(0)),
    Int("GetBodyOfThpHeaderWatched", GetBodyOfThpHeaderWatched, 1).ReadOnly(),
    Int("EnMlistLF", EnMlistLF),
    Int("ThCheckingMessageCount", ThCheckingMessageCount, 5000).Check(Below(500, 5000)).ReadOnly(),
    Int("ThFullCheckingCount", ThFullCheckingCount, 12000).Check(Below(2000, 12000)).ReadOnly(),
    Int("EnThreadLine", EnThreadLine, 1).ReadOnly(),
    Int("ThreadLineColor", ThreadLineColor, 0x808080),
    Int("ThreadLineWidthPix", ThreadLineWidthPix, 12),

    // Colours
    Int("RulerClmBorderColor", RulerClmBorderColor, 0x0000FF),
    Int("RulerAutoWrapBorderColor", RulerAutoWrapBorderColor, 0xFF0000),
    Int("RulerFigureColor", RulerFigureColor),
    Int("LineFigureColor", LineFigureColor),
    Int("MailEditEnterColor", MailEditEnterColor, 0xFF00FF),
    Int("EnableFolderTreeColor", EnableFolderTreeColor),
    Int("FolderTreeTextColor", FolderTreeTextColor),
    Int("FolderTreeBackColor", FolderTreeBackColor, 0xFFFFFF),
    Int("EnableListColor", EnableListColor),
    Int("ListTextColor", ListTextColor),
    Int("ListBackColor", ListBackColor, 0xFFFFFF),
    Int("EnableTemplateColor", EnableTemplateColor),
    Int("TemplateTextColor", TemplateTextColor),
    Int("TemplateBackColor", TemplateBackColor, 0xFFFFFF),
    Int("EnableToadrColor", EnableToadrColor),
    Int("ToadrTextColor", ToadrTextColor),
    Int("ToadrBackColor", ToadrBackColor, 0xFFFFFF),
    Int("EnableCcadrColor", EnableCcadrColor),
    Int("CcadrTextColor", CcadrTextColor),
    Int("CcadrBackColor", CcadrBackColor, 0xFFFFFF),
    Int("EnableBccadrColor", EnableBccadrColor),
    Int("BccadrTextColor", BccadrTextColor),
    Int("BccadrBackColor", BccadrBackColor, 0xFFFFFF),
    Int("EnableSubjectColor", EnableSubjectColor),
    Int("SubjectTextColor", SubjectTextColor),
    Int("SubjectBackColor", SubjectBackColor, 0xFFFFFF),
    Int("UnreadCountColor", UnreadCountColor, 0xFF0000),
    Int("ExistCountColor", ExistCountColor, 0x0000FF),
    Int("ListGrayColor", ListGrayColor, 0xC0C0C0),
    Int("TrashCountColor", TrashCountColor, 0xFF00FF),
    Int("UseColorTriangle", UseColorTriangle, 1),
    Int("EnUnreadItemColor", EnUnreadItemColor),
    Int("UnreadItemColor", UnreadItemColor, 0xFF0000),
    Int("UnreadSelectedItemColor", UnreadSelectedItemColor, 0x00FFFF),
    Int("EnThlColor", EnThlColor, 1).ReadOnly(),
    Int("HeaderTextColor", HeaderTextColor),
    Int("EnHeaderColor", EnHeaderColor),

    // Fonts
    Int("UsePropFont", UsePropFont, 1).Check(Custom(FixPropFont)).ReadOnly(),
    Int("ViewFontPoint", ViewFontPoint, 9).Check(Valid(5, 100, 9)),
    Int("DlgFontNo", DlgFontNo, 7).Check(Above(7, 7).Also(4)),
    Int("DlgFontPoint", DlgFontPoint, 9).Check(Valid(5, 100, 9)),
    Int("EnableCustomFontForEditting", EnableCustomFontForEditting),
    Int("TbFontNo", TbFontNo, 7).Check(Above(7, 7).Also(4)),
    Int("TbFontPoint", TbFontPoint, 8).Check(Valid(5, 100, 8)),
    Int("EnablePropFont", EnablePropFont, 1),
    Int("ValDetailFontPix", ValDetailFontPix, 1),
    Int("AllDetailFontPix", AllDetailFontPix),
    Int("PropAdjustValue", PropAdjustValue, 13).Check(Valid(5, 100, 13)),
    Int("ReglistFontPoint", ReglistFontPoint).Check(Valid(5, 20, 0).OrZero()),

    // Tool bars, tab bar, menus and icons
    Int("IconCLen", IconCLen, 3).Check(Above(10, 10)),
    Int("IconCLen_Wide", IconCLen_Wide, 3).Check(Above(10, 10)),
    Int("IconCLen_River", IconCLen_River, 3).Check(Above(10, 10)),
    Int("UseExtMenuForPopup", UseExtMenuForPopup),
    Int("ExtMenuIndexForPopup", ExtMenuIndexForPopup).Check(Valid(0, 19, 0)),
    Int("TrayIconAtMinimized", TrayIconAtMinimized),
    Int("ApplyPasswordAtRestore", ApplyPasswordAtRestore),
    Int("UseCustomIcon", UseCustomIcon).Twin(UseCustomIconToSave),
    Int("ModifyTrayIconWhileTR", ModifyTrayIconWhileTR, 1),
    Int("ModifyTrayIconWhile_NR", ModifyTrayIconWhile_NR, 1),
    Int("FlatToolbar", FlatToolbar, 1).Twin(FlatToolbarToSave),
    Int("DefaultMoveOnMoveMenu", DefaultMoveOnMoveMenu, 1),
    Int("ModifyAccountIconWhileCom", ModifyAccountIconWhileCom, 1),
    Int("LargeButton", LargeButton).Twin(LargeButtonToSave),
    Int("LargeButtonWidthPix", LargeButtonWidthPix, 65).Check(Valid(20, 300, 65)),
    Int("UseCustomButton", UseCustomButton).Twin(UseCustomButtonToSave),
    Int("HeaderBarType", HeaderBarType),
    Int("TabBarAlign", TabBarAlign).Check(Valid(0, 2, 0)),
    Int("TabBarShortWidthPix", TabBarShortWidthPix, 192).Check(Valid(96, 2400, 192)),
    Text("TabBarPositionStr", TabBarPositionStr),
    Int("TabBarMoveAble", TabBarMoveAble).Twin(TabBarMoveAbleToSave),
    Int("ModifyListIcon", ModifyListIcon, 1),
    Int("AdjustBarHeight", AdjustBarHeight, 1),
    Int("UseUnreadIcon", UseUnreadIcon).Twin(UseUnreadIconToSave),
    Int("FlatHeaderBar", FlatHeaderBar, 1),
    Int("AddImageOnLarge", AddImageOnLarge, 1),
    Int("AddTextOnLarge", AddTextOnLarge, 1).Check(Custom(KeepImageOrTextOnLarge)),
    Int("UseTriangleImage", UseTriangleImage, 1),
    Int("FlatExtMenuBar", FlatExtMenuBar, 1).Twin(FlatExtMenuBarToSave),
    Int("AddImageToFlatExt", AddImageToFlatExt, 1).Twin(AddImageToFlatExtToSave),
    Int("AddSepToFlatExt", AddSepToFlatExt),
    Int("SepWidthPix", SepWidthPix, 8).Check(Valid(0, 30, 8)),
    Text("FlatExtImageNum", FlatExtImageNum),
    Int("FlatExtBtnHeightPix", FlatExtBtnHeightPix, 16).Check(Valid(15, 20, 16)),
    Int("EnExtMenuBarLF", EnExtMenuBarLF),
    Int("EnStatusBarLF", EnStatusBarLF).Twin(EnStatusBarLFToSave),
    Int("EnToolBarLF", EnToolBarLF),
    Int("EnTabBarLF", EnTabBarLF),
    Int("BaseIconItemPix", BaseIconItemPix, 2000).Check(Valid(0, 2000, 16)),
    Int("ExIconItemPix", ExIconItemPix, 16).Check(Valid(0, 200, 16)),
    Int("EnGCIconFile", EnGCIconFile, 1).ReadOnly(),
    Int("EnUICustomIcon", EnUICustomIcon),
    Int("EnBitmapMenu", EnBitmapMenu, 1).ReadOnly(),
    Int("DsMenuShadow", DsMenuShadow).ReadOnly(),
    Int("EnAtabImage", EnAtabImage),
    Int("AtabImageNum", AtabImageNum, 1),
    Int("MailBarAlign", MailBarAlign),
    Int("EditBarAlign", EditBarAlign),
    Int("EnListCicon", EnListCicon),
    Int("TrayIconAlways", TrayIconAlways),
    Int("EnOldTabBar", EnOldTabBar).ReadOnly(),
    Int("DsNewMailIcon", DsNewMailIcon),

    // Window layout and column widths
    Int("SubjectCLen", SubjectCLen, 40).Check(Above(256, 256)),
    Int("SenderCLen", SenderCLen, 36).Check(Above(256, 256)),
    Int("DateCLen", DateCLen, 15).Check(Above(256, 256)),
    Int("KbSizeCLen", KbSizeCLen, 5).Check(Above(256, 256)),
    Int("SubjectCLen_Wide", SubjectCLen_Wide, 46).Check(Above(256, 256)),
    Int("SenderCLen_Wide", SenderCLen_Wide, 42).Check(Above(256, 256)),
    Int("DateCLen_Wide", DateCLen_Wide, 15).Check(Above(256, 256)),
    Int("KbSizeCLen_Wide", KbSizeCLen_Wide, 5).Check(Above(256, 256)),
    Int("SubjectCLen_River", SubjectCLen_River, 46).Check(Above(256, 256)),
    Int("SenderCLen_River", SenderCLen_River, 42).Check(Above(256, 256)),
    Int("DateCLen_River", DateCLen_River, 15).Check(Above(256, 256)),
    Int("KbSizeCLen_River", KbSizeCLen_River, 5).Check(Above(256, 256)),
    Int("FolderWidthPix", FolderWidthPix, 124).Check(Valid(1, 1999, 124)),
    Int("FolderWidthPrevPix", FolderWidthPrevPix).Check(AtLeast(2000, 124)),
    Int("RegListHeightPix", RegListHeightPix, 130).Check(Valid(1, 1999, 130)),
    Int("HtmlListHeightPix", HtmlListHeightPix, 1200).Check(Above(2000, 200)),
    Int("SortRegList", SortRegList),
    Int("TesmoTreeWidthPix", TesmoTreeWidthPix, 115).Check(Above(2000, 115)),
    Int("RiverTypeLayout", RiverTypeLayout).Twin(RiverTypeLayoutToSave),
    Int("MailViewToCenter", MailViewToCenter).Twin(MailViewToCenterToSave),
    Int("RegListWidthPix", RegListWidthPix, 300).Check(Above(5000, 300)),
    Int("HtmlListWidthPix", HtmlListWidthPix, 3000).Check(Above(5000, 200)),
    Int("StartWithMinimized", StartWithMinimized),
    Text("MailerWindowPos", MailerWindowPos),
    Int("MailerUpHeightPercent", MailerUpHeightPercent, 50).Check(Valid(10, 90, 50)),
    Int("MailerLeftWidthPercent", MailerLeftWidthPercent, 50).Check(Valid(10, 90, 50)),
    Int("AdjustEditorWndPos", AdjustEditorWndPos, 1),
    Int("InhibitPercentOnInsertText", InhibitPercentOnInsertText),
    Int("InsertBodyToCaretPos", InsertBodyToCaretPos),
    Int("AdjustSplitter", AdjustSplitter),
    Int("AdjustAutoWrapCaretPos", AdjustAutoWrapCaretPos, 1),
    Int("RestFolderAtMax", RestFolderAtMax, 1),
    Int("UseNextForPos", UseNextForPos, 1),
    Int("NewRegList", NewRegList, 1),
    Int("EnEditFrame", EnEditFrame).Twin(EnEditFrameToSave),
    Text("EditorWindowPos", EditorWindowPos),
    Int("EnSamePos", EnSamePos),

    // Editor and composition
    Int("EditLabelSpecial", EditLabelSpecial, 1),
    Text("TextFileNormalExt", TextFileNormalExt, u"txt"),
    Int("ExpandFusedAdr", ExpandFusedAdr),
    Int("ExpandMoreAdr1", ExpandMoreAdr1),
    Int("ExpandMoreAdr2", ExpandMoreAdr2),
    Int("ExpandSubject", ExpandSubject),
    Int("ExpandBody", ExpandBody),
    Int("DoAutoWrapping", DoAutoWrapping),
    Int("AutoWrappingColCount", AutoWrappingColCount, 64).Check(Valid(10, 200, 64)),
    Int("DoRealIndent", DoRealIndent),
    Int("LaterLineLeft", LaterLineLeft),
    Int("LaterLineRight", LaterLineRight),
    Int("LaterLineExtRight", LaterLineExtRight),
    Text("RindentStr", RindentStr, u"・●◎○□■▲▼△▽◆◇-"),
    Int("CharBaseFromIme", CharBaseFromIme),
    Int("PadHalfSpace", PadHalfSpace),
    Int("IncludeSymbol", IncludeSymbol),
    Text("NoLineEndStr", NoLineEndStr, u"（［｛「『([{｢"),
    Int("OpenImeForEditor", OpenImeForEditor),
    Int("ReallocLenForOver", ReallocLenForOver, 102400).Check(Valid(32768, 512000, 102400)),
    Int("EnableHeaderEdit", EnableHeaderEdit),
    Int("InputRestLineCount", InputRestLineCount).Check(Valid(0, 10, 0)),
    Text("DollarCut", DollarCut, u"$cut"),
    Text("DollarEmpty", DollarEmpty, u"$empty"),
    Int("MakeOldTypeHeader", MakeOldTypeHeader),
    Int("EnableEditViewReturning", EnableEditViewReturning, 1),
    Text("CustomHF1", CustomHF1, u"Custom1:"),
    Text("CustomHF2", CustomHF2, u"Custom2:"),
    Text("CustomHF3", CustomHF3, u"Custom3:"),
    Text("CustomHF4", CustomHF4, u"Custom4:"),
    Text("CustomHF5", CustomHF5, u"Custom5:"),
    Int("OpenEditViewByDblclk", OpenEditViewByDblclk, 1),
    Int("SubjectTitleForOther", SubjectTitleForOther),
    Int("SubjectTypeForEdit", SubjectTypeForEdit),
    Int("OpenEditViewForSentbox", OpenEditViewForSentbox),
    Int("HvSwitchCustomFull", HvSwitchCustomFull, 1),
    Int("HvSwitchSimple", HvSwitchSimple),
    Int("CloseOrgEditView", CloseOrgEditView),
    Int("LastPageLcount", LastPageLcount, 2).Check(Valid(0, 20, 2)),
    Int("NewAutoWrap", NewAutoWrap, 1),
    Int("NoAutoWrapOnRef", NoAutoWrapOnRef, 1),
    Int("NoAutoWrapOnUrl", NoAutoWrapOnUrl, 1).ReadOnly(),
    Int("ColumnOutCount", ColumnOutCount, 2).Check(Valid(1, 3, 2)),
    Int("NoPadAfterThis", NoPadAfterThis),
    Text("NoPadAfterStr", NoPadAfterStr, u"、。．（）「」｛｝【】『』：↑↓←→＠"),
    Int("NoPadBeforeThis", NoPadBeforeThis),
    Text("NoPadBeforeStr", NoPadBeforeStr, u"（）「」｛｝【】『』：↑↓←→＠"),
    Int("PadAfterThis", PadAfterThis),
    Text("PadAfterStr", PadAfterStr, u",!?]}"),
    Int("PadBeforeThis", PadBeforeThis),
    Text("PadBeforeStr", PadBeforeStr, u"[{"),
    Int("PadOnRepeat", PadOnRepeat),
    Int("ExpandGroupByDblclk", ExpandGroupByDblclk),
    Text("MoreAdr1", MoreAdr1),
    Text("MoreAdr2", MoreAdr2),
    Text("FusedAdrName", FusedAdrName),
    Int("BoxCaret", BoxCaret),
    Int("ToadrToTemplate", ToadrToTemplate, 1),
    Text("HeiseiPrefixRoma", HeiseiPrefixRoma, u"H"),
    Text("HeiseiPrefixKanji", HeiseiPrefixKanji, u"平成"),
    Int("EnableTemplateLF", EnableTemplateLF),
    Int("AllowedTitleLen", AllowedTitleLen, 200).ReadOnly(),
    Int("SendBccHeader", SendBccHeader),
    Int("EnHtmlSending", EnHtmlSending, 1),
    Int("AddFileUrlPrefix", AddFileUrlPrefix, 1),
    Int("UseHtmlIniStr", UseHtmlIniStr, 1),
    Text("HtmlIniStr", HtmlIniStr).Check(TurnEscapedLineBreaks).SaveAs(EscapeLineBreaks),
    Int("HtmlNcSpecial", HtmlNcSpecial, 1),
    Int("ReplyToToAll", ReplyToToAll),
    Int("ForwardAtReadPrev", ForwardAtReadPrev),
    Int("DoInlineCap", DoInlineCap),
    Int("AddCapHeader", AddCapHeader, 2),
    Int("ExcludeCapForInlineOkCase", ExcludeCapForInlineOkCase),
    Int("AddEnterIfNoEmptyLine", AddEnterIfNoEmptyLine, 1).ReadOnly(),
    Int("RestoreImeMode", RestoreImeMode, 1),
    Int("EnMultiFromReplyTo", EnMultiFromReplyTo, 1).ReadOnly(),
    Int("EnSpecialFuncForIme", EnSpecialFuncForIme).ReadOnly(),
    Int("LeaveNameParam", LeaveNameParam).ReadOnly(),
    Int("LongLineCharCount", LongLineCharCount, 100).Check(Below(20, 100)).ReadOnly(),
    Int("EnInvokingCcBcc", EnInvokingCcBcc).ReadOnly(),
    Int("AddBomWord", AddBomWord, 1),

    // Reading view and HTML mail
    Text("ExtHtmlExt", ExtHtmlExt).Check(CheckHtmlExtension),
    Int("RegulateViewHeader", RegulateViewHeader),
    Int("ViewByEuc", ViewByEuc).Check(Fixed(0)).ReadOnly(),
    Int("RepeatScrollCount", RepeatScrollCount, 50).Check(Above(100, 50).Also(0)),
    Int("DoFromJisConversion", DoFromJisConversion, 1),
    Int("FirstViewing", FirstViewing, 1),
    Int("EncodeType", EncodeType).Check(OneOf(0, 1, 2).Else(0)),
    Int("OverLappedLineCount", OverLappedLineCount, 1).Check(Valid(1, 100, 1)),
    Int("EnableDbcodeUrl", EnableDbcodeUrl),
    Int("EnableHeaderCustomView", EnableHeaderCustomView),
    Int("DisplayHtmlMail", DisplayHtmlMail),
    Int("RefOrgHeader", RefOrgHeader, 1),
    Int("UseOrgSender", UseOrgSender, 1),
    Int("ScrollRestLineCount", ScrollRestLineCount).Check(Valid(0, 10, 0)),
    Int("ScrollUpRestLineCount", ScrollUpRestLineCount).Check(Valid(0, 10, 0)),
    Int("MLRestLineCount", MLRestLineCount, 1).Check(Valid(0, 50, 0)),
    Int("MLUpRestLineCount", MLUpRestLineCount, 1).Check(Valid(0, 50, 0)),
    Int("AdjustTimeDifference", AdjustTimeDifference, 1),
    Int("ScrollUnreadJumpType", ScrollUnreadJumpType),
    Int("ReadWaitingSec", ReadWaitingSec, 3).Check(Valid(0, 3600, 3)),
    Int("ReadNowForReading", ReadNowForReading, 1),
    Int("EnableMailViewReturning", EnableMailViewReturning, 1),
    Int("AdjustingZoneDiffMinutes", AdjustingZoneDiffMinutes).Check(Valid(-1440, 1440, 0)).ReadOnly(),
    Int("ScrollToTopPosition", ScrollToTopPosition, 1),
    Int("ConvEucMailAtReceive", ConvEucMailAtReceive, 1),
    Int("HeavyEuc", HeavyEuc),
    Int("ViewTitleLen", ViewTitleLen, 24).Check(Valid(12, 200, 24)),
    Int("SmoothScroll", SmoothScroll),
    Int("SmoothPixUnit", SmoothPixUnit, 2).Check(Valid(1, 100, 2)),
    Int("OldTypeScroll", OldTypeScroll),
    Int("FastViewScroll", FastViewScroll),
    Int("IgnoreSummerTime", IgnoreSummerTime),
    Int("CustomFormDateOnList", CustomFormDateOnList),
    Text("CustomFormDateStr", CustomFormDateStr, u"%Y/%m/%d(%e) %p %i:%M:%S"),
    Int("ToHomeByEnter", ToHomeByEnter, 1),
    Int("DispEnterOnView", DispEnterOnView),
    Int("DispMultiHeaderLine", DispMultiHeaderLine, 1),
    Int("EnterPassEvery", EnterPassEvery),
    Text("MacAmStr", MacAmStr).Check(CheckAmPmText),
    Text("MacPmStr", MacPmStr).Check(CheckAmPmText),
    Text("MacAmStr2", MacAmStr2).Check(CheckAmPmText),
    Text("MacPmStr2", MacPmStr2).Check(CheckAmPmText),
    Text("MacAmOrgStr", MacAmOrgStr, u"AM").Check(CheckAmPmText).ReadOnly(),
    Text("MacPmOrgStr", MacPmOrgStr, u"PM").Check(CheckAmPmText).ReadOnly(),
    Int("EnDirectHtml", EnDirectHtml),
    Int("CheckMultiHeaderField", CheckMultiHeaderField, 1),
    Int("RegulateBadLineEnd", RegulateBadLineEnd),
    Int("EnSCForMessageId", EnSCForMessageId),
    Int("EnSCForEmail", EnSCForEmail),
    Int("EnSCForUrl", EnSCForUrl),
    Int("ExtendJisKout", ExtendJisKout, 1).ReadOnly(),
    Int("EnHeaderFolding", EnHeaderFolding).ReadOnly(),
    Int("EnBodyFolding", EnBodyFolding).ReadOnly(),
    Int("CkAlternativeDotChar", CkAlternativeDotChar, 1).ReadOnly(),
    Int("DeleteEmptyLineInHeader", DeleteEmptyLineInHeader).ReadOnly(),
    Int("RemoveTailDot", RemoveTailDot, 1).ReadOnly(),
    Int("DsAfterZenSpace", DsAfterZenSpace, 1).ReadOnly(),
    Int("EnLooseHeaderDecode", EnLooseHeaderDecode),
    Int("CheckDotHyphen", CheckDotHyphen, 1).ReadOnly(),
    Int("EngHeaderName", EngHeaderName).ReadOnly(),
    Int("OffHtmlOnThisAction", OffHtmlOnThisAction),
    Int("AddTagRemovedPart", AddTagRemovedPart),
    Int("MakeHtmlOnlyJa", MakeHtmlOnlyJa, 1).ReadOnly(),
    Int("UseUtfForExtendedKanji", UseUtfForExtendedKanji, 1).ReadOnly(),
    Int("EnUnfolding", EnUnfolding, 1).ReadOnly(),

    // Message list, marks and unread jumps
    Int("NewItemOnTop", NewItemOnTop, 1).Twin(NewItemOnTopToSave),
    Int("DisplayOnlyNameOnList", DisplayOnlyNameOnList),
    Int("ConsiderSubFolderUnread", ConsiderSubFolderUnread, 1),
    Int("UsualItemByDblClick", UsualItemByDblClick, 1),
    Int("EnableRestingMark", EnableRestingMark, 1),
    Int("UnreadJumpType", UnreadJumpType),
    Int("MarkJumpType", MarkJumpType),
    Int("MarkNoForX", MarkNoForX, 1).Check(Valid(1, 8, 1)),
    Int("MarkNoForY", MarkNoForY, 2).Check(Valid(1, 8, 2)),
    Int("FocusToMaillist", FocusToMaillist),
    Int("FocusToMaillist2", FocusToMaillist2),
    Int("GetMailDataEachNew", GetMailDataEachNew, 1).Check(Fixed(1)).ReadOnly(),
    Int("HideLeftLinkLines", HideLeftLinkLines),
    Int("ExcludeLeftLinkLine", ExcludeLeftLinkLine),
    Int("NoneLogField", NoneLogField),
    Int("EnableOneKeyAction", EnableOneKeyAction),
    Int("OneKeyActionType", OneKeyActionType, 66).Check(OneOf(66, 1, 3, 64).Else(66)),
    Int("UnitOpeningCount", UnitOpeningCount, 10).Check(Valid(1, 30, 10)),
    Int("DispFolderUnreadCount", DispFolderUnreadCount, 1),
    Int("CheckLowerUnreadCount", CheckLowerUnreadCount, 1),
    Text("UnreadCountMark", UnreadCountMark, u"()+").Check(CheckUnreadCountMark),
    Int("ModifyDateIfOld", ModifyDateIfOld, 1),
    Int("TabOnlyForFocusMoving", TabOnlyForFocusMoving),
    Int("JumpRound", JumpRound, 1),
    Int("EnableTrashMark", EnableTrashMark),
    Int("OuterMarkedWord", OuterMarkedWord, 1),
    Int("SaveListSortType", SaveListSortType, 1),
    Int("OlderOrderForCopy", OlderOrderForCopy, 1),
    Int("NewPosResetSelection", NewPosResetSelection, 1),
    Int("EnPassUnread", EnPassUnread, 1),
    Int("EnJumpUnreadOnCom", EnJumpUnreadOnCom),
    Int("DispMarkCount", DispMarkCount, 1),
    Int("EnDelaySelchanged", EnDelaySelchanged, 1),
    Int("DelaySelchangedMs", DelaySelchangedMs, 300).Check(Valid(50, 5000, 300)),
    Int("EnDelayItemchanged", EnDelayItemchanged, 1),
    Int("DelayItemchangedMs", DelayItemchangedMs, 100).Check(Valid(50, 5000, 100)),
    Int("RefreshListAfterRcv_New", RefreshListAfterRcv_New, 1).ReadOnly(),
    Int("EnSameTextMark", EnSameTextMark, 1).ReadOnly(),
    Int("SortNewMailItem", SortNewMailItem, 1),
    Int("ReadUnreadByDblClk", ReadUnreadByDblClk),
    Int("EnHugeList", EnHugeList, 1).ReadOnly(),
    Int("ListCacheCount", ListCacheCount).Check(Valid(5000, 200000, 20000).OrZero()).Twin(ListCacheCountToSave),
    Int("ListUpFromFst", ListUpFromFst).ReadOnly(),
    Int("SyncItemExistCheck", SyncItemExistCheck, 1).ReadOnly(),
    Int("EnUnreadRound", EnUnreadRound),

    // Folders, trash, backup and compaction
    Int("ActiveAccountIndex", ActiveAccountIndex).Check(AtLeast(50, 0)),
    Int("MaxBackupFileCount", MaxBackupFileCount, 20).Check(Valid(10, 999, 20)),
    Int("BackupFileIndex", BackupFileIndex),
    Int("MakeReceiveBackupFile", MakeReceiveBackupFile, 1),
    Int("SaveMailType", SaveMailType).Check(Above(5, 0)),
    Int("SaveSepType", SaveSepType).Check(Valid(0, 1, 0)),
    Int("MakeLocalMail", MakeLocalMail),
    Int("ReadCountForWarning", ReadCountForWarning, 300).Check(Valid(10, 10000, 10000)),
    Int("SaveFolderTreeState", SaveFolderTreeState, 1),
    Int("EnableFolderDragDrop", EnableFolderDragDrop, 1),
    Int("DeleteAttachmentWithTrashMail", DeleteAttachmentWithTrashMail, 1),
    Int("EmptyTrashAtEnd", EmptyTrashAtEnd),
    Int("EmptyTrashType", EmptyTrashType, 1),
    Int("EmptyTrashAllAccount", EmptyTrashAllAccount, 1),
    Int64("EmptyTrashBinDate", EmptyTrashBinDate, u"0"),
    Int("CompactionBoundaryValue", CompactionBoundaryValue),
    Int("ConnectAccountIndex", ConnectAccountIndex),
    Int("DiskFreeSpaceCheckType", DiskFreeSpaceCheckType, 1).Check(Above(2, 1)),
    Int("MinDiskFreeSpaceKb", MinDiskFreeSpaceKb, 500).Check(Valid(100, 102400, 500)),
    Int("CompactionTarget", CompactionTarget).Check(Above(3, 0)),
    Int("PrevVerType", PrevVerType),  // before bSeamlessAccount, which it may turn on
    Int("bSeamlessAccount", bSeamlessAccount, 1).Check(Custom(UpgradeSeamlessAccount)),
    AccountOrder("SeamlessAccountArray", SeamlessAccountArray),
    Int("SendFromOpenedAccount", SendFromOpenedAccount, 1),
    Int("InitialImportIndex", InitialImportIndex),
    Text("InitialImportDir", InitialImportDir),
    Text("InitialSaveMailDir", InitialSaveMailDir),
    Int("MbxGettedLineCount", MbxGettedLineCount, 10000).Check(Valid(2000, 80000, 10000)),
    Int("EnableFolderLF", EnableFolderLF),
    Int("CaseMboxSeparator", CaseMboxSeparator, 1),
    Int("WarningPercentForFolder", WarningPercentForFolder, 20).Check(Valid(1, 100, 20)),
    Int("FolderAutoCreate", FolderAutoCreate, 1),
    Int("DeletePxxWorks", DeletePxxWorks, 1).ReadOnly(),
    Int("HdxReadingUnitLen", HdxReadingUnitLen, 204800).Check(Valid(51200, 2097152, 204800)).ReadOnly(),
    Int("EnInitialChangeAccount", EnInitialChangeAccount, 1).ReadOnly(),
    Int("EnNewCompaction", EnNewCompaction, 1).ReadOnly(),
    Int("EnQuickHdxGet", EnQuickHdxGet, 1).ReadOnly(),
    Int("LeastCacheCount", LeastCacheCount, 1).Check(Below(1, 1)).ReadOnly(),
    Int("EnFolderStateSaving", EnFolderStateSaving, 1).ReadOnly(),
    Int("CheckCtxValidity", CheckCtxValidity),
    Int("SaveOrgSource", SaveOrgSource, 1).Check(Valid(0, 2, 1)).ReadOnly(),
    Int("DeleteMSFilesAtCompaction", DeleteMSFilesAtCompaction, 1).ReadOnly(),
    Int("MailtoAccountNum", MailtoAccountNum).Check(Valid(0, 50, 0)),
    Int("RenameTitleOnCompactionAll", RenameTitleOnCompactionAll).ReadOnly(),
    Int("BackupDatDaa", BackupDatDaa, 1).ReadOnly(),
    Int("MaxRebuildCount", MaxRebuildCount, 2000).Check(Valid(0, 1000000, 2000)).ReadOnly(),
    Int("RereadType", RereadType),
    Int("RereadAcs", RereadAcs),
    Int("EnTreeBold", EnTreeBold),
    Int("EnAccountBold", EnAccountBold),
    Int("EnFolderOrder", EnFolderOrder),

    // Receiving and sending
    Int("MaxReceiveMailLen", MaxReceiveMailLen, 44040192)
        .Check(Valid(1048576, 209715200, 44040192).Also(10485760, 20971520)),
    Int("StopType", StopType).ReadOnly(),
    Int("UseNormalRetr", UseNormalRetr, 1),
    Int("SaveReceivingBoxPos", SaveReceivingBoxPos),
    Int("ReceivingBoxLeftPos", ReceivingBoxLeftPos).Check(Valid(0, 10000, 0)),
    Int("ReceivingBoxTopPos", ReceivingBoxTopPos).Check(Valid(0, 10000, 0)),
    Int("SaveSendingBoxPos", SaveSendingBoxPos),
    Int("SendingBoxLeftPos", SendingBoxLeftPos).Check(Valid(0, 10000, 0)),
    Int("SendingBoxTopPos", SendingBoxTopPos).Check(Valid(0, 10000, 0)),
    Int("DisplaySendingBox", DisplaySendingBox, 1).Check(Custom(OffWithoutProgressBox)),
    Int("DisplayReceivingBox", DisplayReceivingBox, 1).Check(Custom(OffWithoutProgressBox)),
    Int("RepeatSmtpSession", RepeatSmtpSession, 1).Check(Fixed(1)).ReadOnly(),
    Int("UseReceiveHostFirst", UseReceiveHostFirst, 1),
    Int("UnitSendingCount", UnitSendingCount, 1000).Check(Valid(1, 2000, 1000)),
    Int("EnableHugeRcpt", EnableHugeRcpt).ReadOnly(),
    Int("MaxHugeRcptCount", MaxHugeRcptCount, 5100).Check(Valid(200, 10100, 5100)).ReadOnly(),
    Int("EnableWaitingTime2", EnableWaitingTime2, 1),
    Int("ComWaitingMs2", ComWaitingMs2, 500).Check(Valid(0, 5000, 500)),
    Text("SmtpHeloName", SmtpHeloName),
    Int("EnLargeRcvSocketBuffer", EnLargeRcvSocketBuffer).ReadOnly(),
    Int("RcvSocketBufferLen", RcvSocketBufferLen, 16384).Check(Valid(4096, 65536, 16384)).ReadOnly(),
    Int("Pop3RcvBufferKb", Pop3RcvBufferKb, 16).Check(Valid(4, 1024, 16)).ReadOnly(),
    Int("RetrySocketRcv", RetrySocketRcv, 1),
    Int("SpecialRWaitingMs", SpecialRWaitingMs, 80).Check(Valid(0, 2000, 80)).ReadOnly(),
    Int("EnComThread", EnComThread, 1).Check(Fixed(1)).ReadOnly(),
    Int("EnRecMThread", EnRecMThread),
    Int("SimThreadCount", SimThreadCount, 1).Check(Valid(1, 20, 1)),
    Int("WaitConnectDone", WaitConnectDone, 1),
    Int("EnMultiAfterSend", EnMultiAfterSend, 1).ReadOnly(),
    Int("AuthLogin3Step", AuthLogin3Step, 1).ReadOnly(),
    Int("AheaderCheckLevel", AheaderCheckLevel, 2).ReadOnly(),
    Int("EnNewHeloName", EnNewHeloName, 1).ReadOnly(),

    // Macros, plug-ins, tools and external programs
    Int("EnableTRMacro", EnableTRMacro),
    Int("RunTRMacroAlways", RunTRMacroAlways),
    Text("TRMacroName", TRMacroName),
    Int("UseExistingIE", UseExistingIE, 1),
    Int("UseExternalEditor", UseExternalEditor),
    Text("ExternalEditorPath", ExternalEditorPath),
    Text("ExternalEditorParam", ExternalEditorParam),
    Int("ExternalEditNo", ExternalEditNo),
    Int("AutoExternalEditor", AutoExternalEditor, 1),
    Int("UseViewer", UseViewer, 1),
    Text("ViewerPath", ViewerPath),
    Text("ViewerParam", ViewerParam),
    Int("ViewerEditNo", ViewerEditNo),
    Int("ViewerByDbclk", ViewerByDbclk),
    Int("UseHtmlEditor", UseHtmlEditor, 1),
    Text("HtmlEditorPath", HtmlEditorPath),
    Text("HtmlEditorParam", HtmlEditorParam),
    Int("HtmlEditNo", HtmlEditNo),
    Int("AutoHtmlEditor", AutoHtmlEditor, 1),
    Int("SaveMacroByText", SaveMacroByText, 1),
    Text("MacroExecId", MacroExecId),
    Int("DoDefaultMailer", DoDefaultMailer, 1),
    Int("DoDefaultNewsReader", DoDefaultNewsReader, 1),
    Int("TargetBrowser", TargetBrowser),
    Int("DispPluginMemoryLeak", DispPluginMemoryLeak, 1),
    Int("UsePreConfig", UsePreConfig, 1).ReadOnly(),
    Int("AddDebugPlugin", AddDebugPlugin).ReadOnly(),
    Int("EnPluginDebugMode", EnPluginDebugMode),
    Int("CheckMacroCom", CheckMacroCom).ReadOnly(),
    Int("DsNewIEWin", DsNewIEWin, 1).ReadOnly(),
    Int("OpenNewBrowser", OpenNewBrowser, 1).ReadOnly(),

    // Diagnostics and internal switches
    Int("CollectLog", CollectLog),
    Int("MoreErrorInfo", MoreErrorInfo),
    Int("DeleteOverCountedLog", DeleteOverCountedLog),
    Int("AllowedLogCount", AllowedLogCount, 100).Check(Valid(5, 2000, 100)),
    Int("SkipBreakAssert", SkipBreakAssert).ReadOnly(),
    Int("UseSimpleSFSub", UseSimpleSFSub, 1).ReadOnly(),
    Int("MoreTraceInfo", MoreTraceInfo),
    Int("DispReplacedCountBox", DispReplacedCountBox).ReadOnly(),
    Int("EnNewRiver", EnNewRiver, 1).ReadOnly(),
    Int("MlDeltaCount", MlDeltaCount, 2000).Check(Valid(100, 20000, 2000)).ReadOnly(),
    Int("EnOptionTest", EnOptionTest).ReadOnly(),
    Int("EnSimpleExist", EnSimpleExist, 1).ReadOnly(),

    // Other behaviour switches
    Int("EnableAnimate", EnableAnimate, 1),
    Int("MoveByRShift", MoveByRShift),
    Int("RShiftRoundOrder", RShiftRoundOrder, 1),
    Int("EnableExheader", EnableExheader, 1),
    Int("PriorToULComment", PriorToULComment, 1),
    Int("NotAutoNew", NotAutoNew),
    Int("NotApplyToHalfNum", NotApplyToHalfNum),
    Int("DirectNaviMode", DirectNaviMode),
    Int("EnNoPreviewByAlt", EnNoPreviewByAlt).ReadOnly(),
    Int("AdPref", AdPref),
    Int("AdAge", AdAge),
    Int("AdSeibetu", AdSeibetu),
    Int("AdInterest", AdInterest),
    Int("AdNewBrowser", AdNewBrowser, 1).ReadOnly(),
    Int("EnDetailSetting", EnDetailSetting),
    Text("ClientUserName", ClientUserName).ReadOnly(),
    Int("EnHtmlHelp", EnHtmlHelp, 1).ReadOnly(),

    // The second half of the load and the save begins here, at EnAutoFwd.
    Int("EnAutoFwd", EnAutoFwd).Check(Fixed(0)),
    Int("AutoFwdFromAindex", AutoFwdFromAindex),
    Text("AutoFwdToAdr", AutoFwdToAdr),
    Int("EnDivAfwd", EnDivAfwd),
    Int("DivAfwdUnit", DivAfwdUnit, 500).Check(Valid(10, 1000000, 500)),
    Int("DivAfwdMaxCount", DivAfwdMaxCount, 10).Check(Valid(1, 100, 10)),
    Int("RmTypeLen", RmTypeLen, 72),
    Int("RmRstrLen", RmRstrLen, 296),
    Int("RmRcountLen", RmRcountLen, 56),
    Int("RmSortType", RmSortType),
    Int("RejectMode", RejectMode),
    Int("RejectLogFileMaxKb", RejectLogFileMaxKb, 300).Check(Valid(10, 2048, 300)),
    Int("RmAddPrevType", RmAddPrevType, 2).Check(Valid(0, 4, 2)),
    Int("SpmTypeLen", SpmTypeLen, 72),
    Int("SpmRstrLen", SpmRstrLen, 296),
    Int("SpmRcountLen", SpmRcountLen, 56),
    Int("SpmSortType", SpmSortType),
    Int("SpmMode", SpmMode),
    Int("SpmAddPrevType", SpmAddPrevType, 2).Check(Valid(0, 4, 2)),
    Int("AntiSpamEx", AntiSpamEx).ReadOnly(),
    Int("SpamCheckAdrb", SpamCheckAdrb),
    Int("SpamNotJa", SpamNotJa, 1),
    Int("SpamAllEq", SpamAllEq, 1),
    Int("SpamCharsJa", SpamCharsJa, 2),
    Int("SpamDelFromServ", SpamDelFromServ),
    Int("ToTrashCurrentSelected", ToTrashCurrentSelected, 1),
    Int("PropNewAdjustValue", PropNewAdjustValue).Check(Valid(-100, 100, 0)),
    Int("PrintTextCr", PrintTextCr, -1).ReadOnly(),
};

// Before the load every integer holds its default (texts stay empty until the load).
const bool kDefaultsSet = [] {
    // Runs once while the program starts, before the profile is read. The walk relies on
    // kCatalogue being constinit: the table is complete before any initialiser that runs code.
    // Initialisers in other source files may still run earlier than this one and then find zeros,
    // so they must not count on the defaults.
    for (const MailerSetting& setting : kCatalogue) {
        // An entry has a pointer only for the kind of variable it describes, so the pointer tells
        // the kind and must be tested before use. The checks are not run here: DisplaySendingBox
        // is 1 at this point although EnProgressBox is 0, and only the load brings the two into
        // line.
        if (setting.integer) {
            *setting.integer = setting.integerDefault;
            // Only some entries have a second variable. It gets the same default, so that the pair
            // agrees from the start even if no load follows.
            if (setting.integerToSave)
                *setting.integerToSave = setting.integerDefault;
        }
        // The defaults of 64-bit entries are kept as text, so they are parsed here: 86400 for the
        // two query dates, and 0 for RsvIniBindate and EmptyTrashBinDate.
        if (setting.int64)
            *setting.int64 = StringToInt64(QStringView(setting.textDefault));
        // True for the entry of SeamlessAccountArray, which has neither a single integer nor a
        // default text to copy and so needs its own starting order.
        if (setting.order) {
            // Fills the slots with their own numbers, 0 to 49. The limit must equal the size of
            // the array: a larger one would write past its end, a smaller one would leave zeros in
            // the last slots and so repeat account 0.
            for (int slot = 0; slot < 50; ++slot)
                (*setting.order)[static_cast<std::size_t>(slot)] = slot;
        }
    }
    // The returned value carries no result. It is there because the work is done as the
    // initialiser of a variable, which is what makes it run without a call from elsewhere.
    return true;
}();

}  // namespace

// The way for code outside this file to reach the table, which is hidden in the unnamed namespace.
// Callers should walk it from front to back, because several rules read variables that earlier
// entries have set.
std::span<const MailerSetting> MailerSettingsCatalogue()
{
    // The span refers to the table and copies nothing; since the table lives as long as the
    // program, the span may be kept. The entries are const, but the variables they point to are
    // not, so the load can write through them.
    return kCatalogue;
}
