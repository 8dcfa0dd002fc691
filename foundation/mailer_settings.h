/*
 * Declares the mailer's options as plain global variables, with the functions that fill them from
 * a profile and write them back. LoadSettings must run before code relies on the values: it
 * overwrites them in place, so earlier assignments are lost. Other code then reads and changes the
 * variables directly, with no lock and no change notice, and SaveSettings stores what they hold at
 * that moment. The load and the save each run in two halves over the same table, and
 * IniValueWriter lets the save go somewhere other than the file. A variable declared here without
 * a table row is neither loaded nor saved.
 */
#pragma once
// The user options of the [Mailer] section of the ini profile. Each key fills one program-wide
// value of the same name that every subsystem reads directly. The values are read once at
// start-up (LoadSettings, which repairs out-of-range values silently) and written once at exit
// (SaveSettings); in between they change only in memory. Defaults, value rules and the load order
// are in the catalogue table (mailer_settings_catalogue.cpp).
//
// Integer settings are signed 32-bit values (0 and 1 for switches; colours are 0x00BBGGRR),
// four times are 64-bit seconds. Before the load every integer holds its default and every text
// is empty.
//
// A few display switches are held twice: the key's name is the value in effect for this run, and
// the name with "ToSave" behind it is the value the settings pages change and the exit save
// writes, so that a change takes effect at the next start.

#include <QString>
#include <QtGlobal>
#include <array>

// Int64ToString, with which the time keys are written, lives with the other number texts.
#include "foundation/string_parsing.h"

// IMAP4
extern int WarningForRemote;
// An integer key missing from the profile gets its catalogue default, and a stored text is turned
// into a number with that same default as the fallback; either result then passes through the
// key's value rule.
extern int RemoteBarTop;
extern int EnLargeImap4Log;
extern int EnImap4Online;
extern int EnUidZero;
// Value rules run during the load only. A number assigned later is saved as it stands, even when
// it is out of range, and is repaired at the next load, so code that changes a limit at run time
// has to keep it in range itself.
extern int MaxImap4FolderCount;
extern int Imap4TimerSec;
extern int Imap4GetCopiedMessage;
extern int Imap4LeaveDistMessage;
extern int RemoveRemoteFolderToo;
extern int EnUnderInbox;
extern int DispRemoteFolderInvalid;
extern int EnSetMflag;
extern int EnImap4MflagBit;
extern int EnImap4DwsOnCom;

// News and web boards
extern int MaxHeadNewsCount;
extern int MaxArticleNewsCount;
extern int PriorNewsgroups;
extern int NntpAuthFirst;
extern int TRPopupPassNews;
extern int TRPopupPassBbs;
extern int ExcludeKorviLogId;
extern int FullRequest;
extern int SkipValidServePathCall;
extern int MakeWebTopFile;
extern int WebTopFileIndex;
extern int MaxWebTopFileCount;
extern int AddBbsArtNo;
extern int DeleteBbsArtNo;
extern int UseRealArtNoForPelto;
// Text keys differ from integers before the load: this is empty then, not the catalogue default.
// The default is copied in during the load, when the profile gives no value for the key.
extern QString BbsListName;
extern int KYVOldPageCountForCheck;
extern int HttpNewRequest;
extern int NewsGNamePix;
extern int NewsGTopNumPix;
extern int NewsGLastNumPix;
extern int NewsGArtCountPix;
extern int NewsSCName2Pix;
extern int NewsSCLastNumPix;
extern int NewsSCOnlyHeaderPix;
extern int NewsSCTourHinPix;
extern int NewsSCTRHinPix;
extern int NewsSCWIPix;
extern QString NewsGroupFolderName;
extern int EnPropFromForBbs;
extern int NntpStatFirst;
extern int NntpDirectMode;
// A text of its own beside the integer NntpDirectMode. Each is loaded by its own row, so a change
// to one does not touch the other.
extern QString NntpDirectModeHostNames;
extern int ExpandSubscList;
extern int MarkNumForNews;
extern int SortWithNewsg;
extern int BbsFolderAutoCreate;
extern QString BbsFolderName;
extern int SortWithBbs;
extern int ReadFromWebTopFile;
extern QString BbsLeftBr;
extern QString BbsRightBr;
extern QString BbsSendStr1;
extern int HideOldBbsType;
extern int ClickableNewsByKorvi;
extern int BbsThreadCount;
extern int UseUrlHttp;
extern int EnCrossPostRead;
extern int NewsZeroType;
extern int NewsZeroArtCount;
extern int InvokeByPost;

// New-mail pop-up and sounds
extern int DisableAllSound;
extern int TRPopupForNewMail;
extern int TRPopupDetail;
extern int TRPopupSound;
extern int NMPWidthPix;
extern int NMPHeightPix;
// Signed, as a window position may be negative on a desktop with several screens. Whether a
// negative number survives the load depends on the form of the rule: Valid and Below compare
// signed values, while Above and AtLeast compare unsigned ones and replace it.
extern int NMPLeftPos;
extern int NMPTopPos;
extern int TestNMPWnd;
extern int NMPFixItemHeight;
extern int NMPItemHeightPix;
extern int NMPItemMaxHeightPix;
extern int NMPSubjectWidthPix;
extern int NMPFromWidthPix;
extern int AccountNameWidthPix;
extern int NMPCountWidthPix;
extern int NMPTotalWidthPix;
extern int NMPSound;
extern int NMPFocusToItem;
extern int EnNewMailJump;
extern int EnNewMailPopup;
extern int NmpClosingType;
extern int NmpClosingSec;
extern int NmpTRClosingType;
extern int NmpTRClosingSec;
extern int SkipTRCheckPopupOnTray;

// Periodic and patrol receiving, dial-up and disconnection
extern int TimerReceiving;
extern int ByBaseTime;
extern int IntervalMinutes;
extern int TrAutoDisconnect;
extern int TrOnlyCheck;
extern int ShorterTMBaseSecFlag;
extern int DisableTRForOffLine;
extern int DisableTRForTheTime;
extern int DisableTRStartH;
extern int DisableTREndH;
extern int SaveDialingBoxPos;
extern int DialingBoxLeftPos;
extern int DialingBoxTopPos;
extern int DisplayDialingBox;
extern int DoNotOpenErrorBoxForTR;
extern int EnableDialUpConnect;
extern int EnableAutoDisconnectSwitch;
extern int AcForTourReceiving;
extern int AcForTourSending;
extern int AcForTimerReceiving;
extern int DiscOnlyByMe;
extern int EnDiscWaiting;
extern int DiscWaitingSec;
extern int DispDiscWaitingDialog;
extern int TRDiscOnlyByMe;
extern int TREnDiscWaiting;
extern int TRDiscWaitingSec;
extern int PriorTRDisc;
extern int TRShorterForTelepho;
extern int TRIntmForTelepho;
extern int RsvIntSec;
extern int MinPeriodicMin;

// Reserved and delayed sending
extern int ShorterCountForOverDated;
extern int MakePartialAtSendLater;
extern int EnSendReserve;
extern QString RsvBoxTitle;
// The load gives this and RsvBoxTitle the same text. The save takes this copy, so a new title
// assigned to RsvBoxTitle alone is gone at the next start.
extern QString RsvBoxTitleToSave;
// Read with StringToInt64 and written with Int64ToString rather than through the integer path. The
// 64-bit kind has no second copy for saving, so a change is both in effect at once and what the
// save writes.
extern qint64 RsvIniBindate;
extern int SendOnlyAtModified;
extern int SendRsvType;

// Auto-forward and message division
extern int EnableAutoReAssembling;
extern int DeletePartsAfterReAssembling;
extern int GuideForReAssembling;
extern int ShorterDividing;
// The catalogue row with this key starts the second half of the load and of the save. The split is
// found by comparing the key's text, so renaming the key or moving its row shifts the boundary; if
// the name is not found, the first half takes the whole table.
extern int EnAutoFwd;
extern int AutoFwdFromAindex;
extern QString AutoFwdToAdr;
extern int EnDivPat;
extern int ConfirmDivPat;
extern int EnDivAfwd;
extern int DivAfwdUnit;
extern int DivAfwdMaxCount;

// Reject and spam lists
extern int RmTypeLen;
extern int RmRstrLen;
extern int RmRcountLen;
extern int RmSortType;
extern int RejectMode;
extern int RejectLogFileMaxKb;
extern int RmAddPrevType;
extern int SpmTypeLen;
extern int SpmRstrLen;
extern int SpmRcountLen;
extern int SpmSortType;
extern int SpmMode;
extern int SpmAddPrevType;
extern int AntiSpamEx;
extern int SpamCheckAdrb;
extern int SpamNotJa;
extern int SpamAllEq;
extern int SpamCharsJa;
extern int SpamDelFromServ;

// Simple sorting and distribution
extern int DistributionTarget;
extern int DistActionMove;
extern int DistActionMark;
extern int DistActionSound;
extern int DistTypeForLocal;
extern int CheckDistThrough;
extern int FilterItemAction;
extern int DistCountWarned;
extern int DistListWidth;
extern int DistListHeight;
extern int EnSmdistRecv;
extern int EnSmdistSend;
extern int EnSmdistCurrent;
extern int SmdistClm0Len;
extern int SmdistClm1Len;
extern int EnSmdistCmd;

// Search
extern int FindInFolder;
extern int FindDialogLeftPos;
extern int FindDialogTopPos;
extern int FindPlace;
extern int FindArea;
extern int QRLeft;
extern int QRTop;
extern int QRWidth;
extern int QRHeight;
extern int QRSavePos;
extern int QRSubjectColumnPix;
extern int QRSenderColumnPix;
extern int QRDateColumnPix;
extern int QRFolderColumnPix;
extern int QRAccountColumnPix;
extern int QRSortType;
// Separate from the two colours after it: turning this off leaves their values in memory and in
// the profile, so they are still there when it is turned on again.
extern int EnableQueryColor;
// Red is in the lowest byte, the reverse of the usual RRGGBB notation: 0x000000FF is pure red and
// is stored in the profile as 255, and pure blue is 0x00FF0000, stored as 16711680. Code that uses
// RRGGBB values has to swap the outer two bytes.
extern int QueryTextColor;
extern int QueryBackColor;
extern int QuickFindTarget;
extern int DispQuickFindResult;
extern int DispQuickFinding;
extern int ReadQueryResult;
extern int EnableQueryMove;
extern int EnQueryLF;
extern int EnQuerySDate;
// Seconds need 64 bits here: 2147483648 is already one more than an int can hold. Keep the type
// when copying this value, since an int variable in between would lose the upper part.
extern qint64 QueryStartDate;
extern int EnQueryEDate;
extern qint64 QueryEndDate;
extern int QueryUnread;
extern int QueryRead;
extern int EnQueryMark;
extern int QueryMarkIndex;
extern int QueryBufLenMb;
extern int EnFastQuery;
// An integer despite the ending of its name, so it takes the integer path with a numeric default
// and a value rule.
extern int ThrowFindStr;

// PGP
extern QString PgpExeName;
extern QString PgpMyId;
extern int PgpViewNormalLog;
extern QString PgpMyIdForEncrypt;
extern QString PgpUserIdForExtract;
extern int PgpWithJis;
extern int DispWithSjisAfterPgpSign;
extern int EnPgpMime;
// Kept as text, so comparisons are by characters: as texts, 10 sorts before 9. Parse it first
// where numeric order matters.
extern QString UsingPgpVersion;
extern int ConsiderPgpmAsJis;
extern int GetFromPgpTxtAsc;
extern int AsIsDecryptedData;
extern int AskToReplaceWithDecrypted;
extern int UsePgpInvokingThread;
extern int SaveAttachTooForSDPgp;

// Spelling
extern int UseUsDic;
extern int UseBrDic;
extern QString UsDicName;
extern QString BrDicName;
extern QString UserTlxName;
extern int SuggestDepth;

// Security and warnings
extern int DispAttachWarning;
extern int WarningDateIfOld;
extern int CheckSecurityBase;
extern int WarningSecurity1;
extern int WarningSecurity2;
extern int WarningSecurity3;
extern int WarningSecurity4;
extern int WarningHtmlSecurity;
extern int HighSecurity;
extern int DsLongLineWarning;
extern int ExcludeDotPif;
extern int DsHtmlCnt;
extern int CheckMeToo;
extern int NavigateOutside;

// Attachments
extern int ExternalDrop;
extern int AttachmentViewHeightPix;
extern int JisAttachment;
extern int AttachmentViewWidthPix;
extern QString AttachmentSaveFPath;
extern int EnableAttachmentColor;
extern int AttachmentTextColor;
extern int AttachmentBackColor;
extern int UueOldEnableBegin;
extern int PriorAttachmentForDragDrop;
extern int AlwaysAttachForDD;
extern int PriorAttachmentForCommandLine;
extern int TesmoAttachViewHeightPix;
extern int EnableDropMoveAttachment;
extern int MaxAttachmentFileMB;
extern int AutoUudecodeInBody;
extern int CutUudataInBody;
extern int MaxAttachNameLen;
extern int SkipSizeCheckForDm;
extern QString EmlExt;
extern int EnableMessageRfc822;
extern int RereadEmlOnOpen;
extern int CheckMultiPartExactly;
extern int FocusToAttachment;
extern int DisableDDForAttach;
extern int SpreadPartInline;
extern QString AttachBoundaryText;
extern int MaxCombiMailCount;
// The catalogue can give a text key a save form, a function applied to the text just before it is
// written. The variable itself is not changed by it, so the profile may hold a different spelling
// from the one in memory.
extern QString CombiSeparator;
extern int RebuildOnlyAttachMail;
extern int AttachThanInline;
extern int DispAttachSize;
extern int MakeRfc2231FileName;
// Read this one to decide how things look in the current run. Reading the ToSave copy instead
// would let a change on the settings pages show halfway through the run.
extern int SmallAttachIcon;
// Filled by the load together with SmallAttachIcon, after the value rule, so a repaired value
// reaches both.
extern int SmallAttachIconToSave;
extern int AttachAdjustPix;
extern int DropImportType;
extern QString DropImportSepStr;
extern int EnDropImport;
extern int DDMessageTarget;
extern int ReplacePercentInCid;
extern int EnUnlinkAttachOnDeleting;
extern int CheckUuencodeMore;
extern int FoldMultipartMixed;
extern int DsAttachIconForPureHtml;

// Address book and address completion
extern QString AddressListName;
extern QString AddressGroupName;
extern int AddressSortType;
extern int PermitSameAddress;
extern int DirectAdrBookOpen;
extern int AdrbookNameColumnPix;
extern int AdrbookAdrColumnPix;
extern int AdrbookCommentColumnPix;
extern int UseCurAccountFromAdr;
extern int CheckSendAdrWithGroupName;
extern int CutAddressNamePart;
extern int CutAddressNamePart2;
extern int ExcludeRootAdr;
extern int EnableFPForNewThisAdr;
extern int EnableSimpleAdr;
extern int EnNameCutInGroup;
extern int EnNameOnlySort;
extern int DeleteSameAdrToCc;
extern int AdrTreeWidthPix;
extern int AdrListHeightPix;
extern int AdrListRefHeightPix;
// One text rather than separate numbers, so the numeric value rules do not apply to it; a
// catalogue row can give it a text check instead.
extern QString AdrWindowPos;
extern int EnAutoComplete;
extern int NameComplete;
extern int CaseSenseComplete;
extern int AsisCompleteType;
extern int UseAdrNameForMlist;
extern int UseAdrNameForMlistAlways;
extern int UseAdrNameForReply;
extern int UseAdrNameForReplyAlways;
extern int EnSenderGroup;

// Threads and references
extern int EnableReferences;
extern int ThreadViewing;
// With 1 in the profile, the load sets both copies to 1. If the settings pages put 0 here,
// ThreadViewing stays 1 until the program ends, the save writes 0, and the next load sets both to
// 0.
extern int ThreadViewingToSave;
extern int MessageIdJumpType;
extern int EnableClickableMessageId;
extern int MultiMessageIdCount;
extern int ColorMultiReferences;
// The three numbered colours are separate variables with a key each, not an array; code that picks
// one by number has to choose the variable itself.
extern int MultiRefColor1;
extern int MultiRefColor2;
extern int MultiRefColor3;
extern int ThreadAdjustingSec;
extern int EnableThreadChange;
extern int CheckInReplyTo;
extern int EnOldDateThreading;
extern int EnThxThreading;
extern int ThreadAddedCount;
extern int EnGroupOperationForFth;
extern int ToTopAtOpenThread;
extern int ToggleThreadByDblclk;
extern int MildPassTh;
extern int EnThreadProperty;
extern int GetBodyOfThpHeaderWatched;
extern int EnMlistLF;
extern int ThCheckingMessageCount;
extern int ThFullCheckingCount;
extern int EnThreadLine;
extern int ThreadLineColor;
extern int ThreadLineWidthPix;

// Colours
extern int RulerClmBorderColor;
extern int RulerAutoWrapBorderColor;
extern int RulerFigureColor;
extern int LineFigureColor;
extern int MailEditEnterColor;
extern int EnableFolderTreeColor;
extern int FolderTreeTextColor;
extern int FolderTreeBackColor;
extern int EnableListColor;
extern int ListTextColor;
extern int ListBackColor;
extern int EnableTemplateColor;
extern int TemplateTextColor;
extern int TemplateBackColor;
extern int EnableToadrColor;
extern int ToadrTextColor;
extern int ToadrBackColor;
extern int EnableCcadrColor;
extern int CcadrTextColor;
extern int CcadrBackColor;
extern int EnableBccadrColor;
extern int BccadrTextColor;
extern int BccadrBackColor;
extern int EnableSubjectColor;
extern int SubjectTextColor;
extern int SubjectBackColor;
extern int UnreadCountColor;
extern int ExistCountColor;
extern int ListGrayColor;
extern int TrashCountColor;
extern int UseColorTriangle;
extern int EnUnreadItemColor;
extern int UnreadItemColor;
extern int UnreadSelectedItemColor;
extern int EnThlColor;
extern int HeaderTextColor;
extern int EnHeaderColor;

// Fonts
extern int UsePropFont;
extern int ViewFontPoint;
extern int DlgFontNo;
extern int DlgFontPoint;
extern int EnableCustomFontForEditting;
extern int TbFontNo;
extern int TbFontPoint;
extern int EnablePropFont;
extern int ValDetailFontPix;
extern int AllDetailFontPix;
extern int PropAdjustValue;
extern int ReglistFontPoint;
extern int PropNewAdjustValue;

// Tool bars, tab bar, menus and icons
extern int IconCLen;
// Not a second copy in the manner of the ToSave names: this and the _River form are settings of
// their own, each with its own key, and a change to one leaves the others as they are.
extern int IconCLen_Wide;
extern int IconCLen_River;
extern int UseExtMenuForPopup;
extern int ExtMenuIndexForPopup;
extern int TrayIconAtMinimized;
extern int ApplyPasswordAtRestore;
extern int UseCustomIcon;
// Pages that show the current choice should read this copy; after a change, UseCustomIcon still
// holds the old value and would make the page look as if the change had been lost.
extern int UseCustomIconToSave;
extern int ModifyTrayIconWhileTR;
extern int ModifyTrayIconWhile_NR;
extern int FlatToolbar;
extern int FlatToolbarToSave;
extern int DefaultMoveOnMoveMenu;
extern int ModifyAccountIconWhileCom;
extern int LargeButton;
// Covers LargeButton alone. LargeButtonWidthPix after it is held once, so a new width is seen by
// its readers at once, while this switch waits for the next start.
extern int LargeButtonToSave;
extern int LargeButtonWidthPix;
extern int UseCustomButton;
extern int UseCustomButtonToSave;
extern int HeaderBarType;
extern int TabBarAlign;
extern int TabBarShortWidthPix;
extern QString TabBarPositionStr;
extern int TabBarMoveAble;
// A new setting held twice needs both pointers in its catalogue row. Without the one for this
// copy, the load would leave it at its initial value and the save would write TabBarMoveAble
// instead.
extern int TabBarMoveAbleToSave;
extern int ModifyListIcon;
extern int AdjustBarHeight;
extern int UseUnreadIcon;
extern int UseUnreadIconToSave;
extern int FlatHeaderBar;
extern int AddImageOnLarge;
extern int AddTextOnLarge;
extern int UseTriangleImage;
extern int FlatExtMenuBar;
extern int FlatExtMenuBarToSave;
extern int AddImageToFlatExt;
// Independent of FlatExtMenuBarToSave: the save writes each from its own row, so a page that
// changes both has to assign both copies.
extern int AddImageToFlatExtToSave;
// Held once, unlike the two switches before it: an assignment changes the running program as soon
// as the value is read again, and the same variable is what the save writes.
extern int AddSepToFlatExt;
extern int SepWidthPix;
// Text, whereas AtabImageNum further down is an int. The two similar names take different paths
// through the load and are not interchangeable.
extern QString FlatExtImageNum;
extern int FlatExtBtnHeightPix;
extern int EnExtMenuBarLF;
extern int EnStatusBarLF;
// Of the neighbouring LF switches this is the only one with a second copy; EnExtMenuBarLF,
// EnToolBarLF and EnTabBarLF are saved from the variable that is in effect.
extern int EnStatusBarLFToSave;
extern int EnToolBarLF;
extern int EnTabBarLF;
extern int BaseIconItemPix;
extern int ExIconItemPix;
extern int EnGCIconFile;
extern int EnUICustomIcon;
extern int EnBitmapMenu;
extern int DsMenuShadow;
extern int EnAtabImage;
extern int AtabImageNum;
extern int MailBarAlign;
extern int EditBarAlign;
extern int EnListCicon;
extern int TrayIconAlways;
extern int EnOldTabBar;
extern int DsNewMailIcon;

// Window layout and column widths
extern int SubjectCLen;
extern int SenderCLen;
extern int DateCLen;
extern int KbSizeCLen;
// The four _Wide values and the four _River values after them repeat the plain set under keys of
// their own. Code that stores a changed width has to pick the set it took the width from, or it
// overwrites the numbers of another one.
extern int SubjectCLen_Wide;
extern int SenderCLen_Wide;
extern int DateCLen_Wide;
extern int KbSizeCLen_Wide;
extern int SubjectCLen_River;
extern int SenderCLen_River;
extern int DateCLen_River;
extern int KbSizeCLen_River;
extern int FolderWidthPix;
extern int FolderWidthPrevPix;
extern int RegListHeightPix;
extern int HtmlListHeightPix;
extern int SortRegList;
extern int TesmoTreeWidthPix;
extern int RiverTypeLayout;
// The layout in effect stays in RiverTypeLayout until the program ends, so code that runs late,
// such as at closing, must still go by that one and not by this copy.
extern int RiverTypeLayoutToSave;
extern int MailViewToCenter;
extern int MailViewToCenterToSave;
extern int RegListWidthPix;
extern int HtmlListWidthPix;
extern int StartWithMinimized;
extern QString MailerWindowPos;
extern int MailerUpHeightPercent;
extern int MailerLeftWidthPercent;
extern int AdjustEditorWndPos;
extern int InhibitPercentOnInsertText;
extern int InsertBodyToCaretPos;
extern int AdjustSplitter;
extern int AdjustAutoWrapCaretPos;
extern int RestFolderAtMax;
extern int UseNextForPos;
extern int NewRegList;
extern int EnEditFrame;
// Assigning the same value to EnEditFrame as well would make the change visible at once, which is
// what the second copy is there to prevent.
extern int EnEditFrameToSave;
extern QString EditorWindowPos;
extern int EnSamePos;

// Editor and composition
extern int EditLabelSpecial;
extern QString TextFileNormalExt;
extern int ExpandFusedAdr;
extern int ExpandMoreAdr1;
extern int ExpandMoreAdr2;
extern int ExpandSubject;
extern int ExpandBody;
extern int DoAutoWrapping;
extern int AutoWrappingColCount;
extern int DoRealIndent;
extern int LaterLineLeft;
extern int LaterLineRight;
extern int LaterLineExtRight;
extern QString RindentStr;
extern int CharBaseFromIme;
extern int PadHalfSpace;
extern int IncludeSymbol;
extern QString NoLineEndStr;
extern int OpenImeForEditor;
extern int ReallocLenForOver;
extern int EnableHeaderEdit;
extern int InputRestLineCount;
extern QString DollarCut;
extern QString DollarEmpty;
extern int MakeOldTypeHeader;
extern int EnableEditViewReturning;
// Five separate texts, each with its own key; adding a sixth takes a new variable and a new
// catalogue row, not just a larger count.
extern QString CustomHF1;
extern QString CustomHF2;
extern QString CustomHF3;
extern QString CustomHF4;
extern QString CustomHF5;
extern int OpenEditViewByDblclk;
extern int SubjectTitleForOther;
extern int SubjectTypeForEdit;
extern int OpenEditViewForSentbox;
extern int HvSwitchCustomFull;
extern int HvSwitchSimple;
extern int CloseOrgEditView;
extern int LastPageLcount;
extern int NewAutoWrap;
extern int NoAutoWrapOnRef;
extern int NoAutoWrapOnUrl;
extern int ColumnOutCount;
extern int NoPadAfterThis;
// The text that goes with the integer NoPadAfterThis. The next three pairs are built the same way,
// an integer and then a text, and the load fills each of the eight from its own row.
extern QString NoPadAfterStr;
extern int NoPadBeforeThis;
extern QString NoPadBeforeStr;
extern int PadAfterThis;
extern QString PadAfterStr;
extern int PadBeforeThis;
extern QString PadBeforeStr;
extern int PadOnRepeat;
extern int ExpandGroupByDblclk;
extern QString MoreAdr1;
extern QString MoreAdr2;
extern QString FusedAdrName;
extern int BoxCaret;
extern int ToadrToTemplate;
extern QString HeiseiPrefixRoma;
extern QString HeiseiPrefixKanji;
extern int EnableTemplateLF;
extern int AllowedTitleLen;
extern int SendBccHeader;
extern int EnHtmlSending;
extern int AddFileUrlPrefix;
extern int UseHtmlIniStr;
// Loaded and saved whatever UseHtmlIniStr holds, so the text is kept while that switch is off.
extern QString HtmlIniStr;
extern int HtmlNcSpecial;
extern int ReplyToToAll;
extern int ForwardAtReadPrev;
extern int DoInlineCap;
extern int AddCapHeader;
extern int ExcludeCapForInlineOkCase;
extern int AddEnterIfNoEmptyLine;
extern int RestoreImeMode;
extern int EnMultiFromReplyTo;
extern int EnSpecialFuncForIme;
extern int LeaveNameParam;
extern int LongLineCharCount;
extern int PrintTextCr;
extern int EnInvokingCcBcc;
extern int AddBomWord;

// Reading view and HTML mail
extern QString ExtHtmlExt;
extern int RegulateViewHeader;
extern int ViewByEuc;
extern int RepeatScrollCount;
extern int DoFromJisConversion;
extern int FirstViewing;
extern int EncodeType;
extern int OverLappedLineCount;
extern int EnableDbcodeUrl;
extern int EnableHeaderCustomView;
extern int DisplayHtmlMail;
extern int RefOrgHeader;
extern int UseOrgSender;
extern int ScrollRestLineCount;
extern int ScrollUpRestLineCount;
extern int MLRestLineCount;
extern int MLUpRestLineCount;
extern int AdjustTimeDifference;
extern int ScrollUnreadJumpType;
extern int ReadWaitingSec;
extern int ReadNowForReading;
extern int EnableMailViewReturning;
extern int AdjustingZoneDiffMinutes;
extern int ScrollToTopPosition;
extern int ConvEucMailAtReceive;
extern int HeavyEuc;
extern int ViewTitleLen;
extern int SmoothScroll;
extern int SmoothPixUnit;
extern int OldTypeScroll;
extern int FastViewScroll;
extern int IgnoreSummerTime;
extern int CustomFormDateOnList;
// A text beside the integer CustomFormDateOnList. If its row has a check, that check receives the
// default text too and can put it back when the stored text will not do.
extern QString CustomFormDateStr;
extern int ToHomeByEnter;
extern int DispEnterOnView;
extern int DispMultiHeaderLine;
extern int EnterPassEvery;
extern QString MacAmStr;
extern QString MacPmStr;
extern QString MacAmStr2;
extern QString MacPmStr2;
extern QString MacAmOrgStr;
extern QString MacPmOrgStr;
extern int EnDirectHtml;
extern int CheckMultiHeaderField;
extern int RegulateBadLineEnd;
extern int EnSCForMessageId;
extern int EnSCForEmail;
extern int EnSCForUrl;
extern int ExtendJisKout;
extern int EnHeaderFolding;
extern int EnBodyFolding;
extern int CkAlternativeDotChar;
extern int DeleteEmptyLineInHeader;
extern int RemoveTailDot;
extern int DsAfterZenSpace;
extern int EnLooseHeaderDecode;
extern int CheckDotHyphen;
extern int EngHeaderName;
extern int OffHtmlOnThisAction;
extern int AddTagRemovedPart;
extern int MakeHtmlOnlyJa;
extern int UseUtfForExtendedKanji;
extern int EnUnfolding;

// Message list, marks and unread jumps
extern int NewItemOnTop;
// The save writes this copy even when nothing was changed, which is harmless because the load made
// it equal to NewItemOnTop.
extern int NewItemOnTopToSave;
extern int DisplayOnlyNameOnList;
extern int ConsiderSubFolderUnread;
extern int UsualItemByDblClick;
extern int EnableRestingMark;
extern int UnreadJumpType;
extern int MarkJumpType;
extern int MarkNoForX;
extern int MarkNoForY;
extern int FocusToMaillist;
extern int FocusToMaillist2;
extern int GetMailDataEachNew;
extern int HideLeftLinkLines;
extern int ExcludeLeftLinkLine;
extern int NoneLogField;
extern int EnableOneKeyAction;
extern int OneKeyActionType;
extern int UnitOpeningCount;
extern int DispFolderUnreadCount;
extern int CheckLowerUnreadCount;
extern QString UnreadCountMark;
extern int ModifyDateIfOld;
extern int TabOnlyForFocusMoving;
extern int JumpRound;
extern int EnableTrashMark;
extern int OuterMarkedWord;
extern int SaveListSortType;
extern int OlderOrderForCopy;
extern int NewPosResetSelection;
extern int EnPassUnread;
extern int EnJumpUnreadOnCom;
extern int DispMarkCount;
extern int EnDelaySelchanged;
extern int DelaySelchangedMs;
extern int EnDelayItemchanged;
extern int DelayItemchangedMs;
extern int RefreshListAfterRcv_New;
extern int EnSameTextMark;
extern int SortNewMailItem;
extern int ReadUnreadByDblClk;
extern int EnHugeList;
extern int ListCacheCount;
// A count held twice, so the pair is not limited to switches. Code that sized something by
// ListCacheCount can rely on that number until the end of the run, even after a new count has been
// entered here.
extern int ListCacheCountToSave;
// Held once again from here on: the second copy belongs to ListCacheCount alone.
extern int ListUpFromFst;
extern int SyncItemExistCheck;
extern int EnUnreadRound;

// Folders, trash, backup and compaction
extern int ActiveAccountIndex;
extern int MaxBackupFileCount;
extern int BackupFileIndex;
extern int MakeReceiveBackupFile;
extern int SaveMailType;
extern int SaveSepType;
extern int MakeLocalMail;
extern int ReadCountForWarning;
extern int SaveFolderTreeState;
extern int EnableFolderDragDrop;
extern int DeleteAttachmentWithTrashMail;
extern int EmptyTrashAtEnd;
extern int EmptyTrashType;
extern int EmptyTrashAllAccount;
// A 64-bit value whose default is kept in the catalogue as text and parsed by the same
// StringToInt64 as a stored one. An int64 check, where the row has one, sees the parsed number and
// can correct it in place.
extern qint64 EmptyTrashBinDate;
extern int CompactionBoundaryValue;
extern int ConnectAccountIndex;
extern int DiskFreeSpaceCheckType;
extern int MinDiskFreeSpaceKb;
extern int CompactionTarget;
// The order in SeamlessAccountArray is parsed without looking at this value, so it is loaded and
// written back whether this is 0 or not.
extern int bSeamlessAccount;
// After a load this holds each number from 0 to 49 exactly once. Code that reorders it should swap
// entries: a repeated or missing number is still written out, but the next load refuses the list
// and goes back to the identity order. The size 50 is also fixed in ParseOrderList50.
extern std::array<int, 50> SeamlessAccountArray;  // the account order, parsed from the key's text
extern int SendFromOpenedAccount;
extern int InitialImportIndex;
extern QString InitialImportDir;
extern QString InitialSaveMailDir;
extern int MbxGettedLineCount;
extern int EnableFolderLF;
extern int CaseMboxSeparator;
extern int WarningPercentForFolder;
extern int FolderAutoCreate;
extern int DeletePxxWorks;
extern int HdxReadingUnitLen;
extern int EnInitialChangeAccount;
extern int EnNewCompaction;
extern int EnQuickHdxGet;
extern int LeastCacheCount;
extern int EnFolderStateSaving;
extern int CheckCtxValidity;
extern int SaveOrgSource;
extern int DeleteMSFilesAtCompaction;
extern int MailtoAccountNum;
extern int RenameTitleOnCompactionAll;
extern int BackupDatDaa;
extern int MaxRebuildCount;
extern int ToTrashCurrentSelected;
extern int RereadType;
extern int RereadAcs;
extern int EnTreeBold;
extern int EnAccountBold;
extern int EnFolderOrder;

// Receiving and sending
extern int MaxReceiveMailLen;
extern int StopType;
extern int UseNormalRetr;
extern int SaveReceivingBoxPos;
extern int ReceivingBoxLeftPos;
extern int ReceivingBoxTopPos;
extern int SaveSendingBoxPos;
extern int SendingBoxLeftPos;
extern int SendingBoxTopPos;
extern int EnProgressBox;
extern int DisplaySendingBox;
extern int DisplayReceivingBox;
extern int RepeatSmtpSession;
extern int UseReceiveHostFirst;
extern int UnitSendingCount;
extern int EnableHugeRcpt;
extern int MaxHugeRcptCount;
extern int EnableWaitingTime2;
extern int ComWaitingMs2;
extern QString SmtpHeloName;
extern int EnLargeRcvSocketBuffer;
extern int RcvSocketBufferLen;
extern int Pop3RcvBufferKb;
extern int RetrySocketRcv;
extern int SpecialRWaitingMs;
extern int EnComThread;
extern int EnRecMThread;
extern int SimThreadCount;
extern int WaitConnectDone;
extern int EnMultiAfterSend;
extern int AuthLogin3Step;
extern int AheaderCheckLevel;
extern int EnNewHeloName;

// Macros, plug-ins, tools and external programs
extern int EnableTRMacro;
extern int RunTRMacroAlways;
extern QString TRMacroName;
extern int UseExistingIE;
extern int UseExternalEditor;
extern QString ExternalEditorPath;
extern QString ExternalEditorParam;
extern int ExternalEditNo;
extern int AutoExternalEditor;
extern int UseViewer;
extern QString ViewerPath;
extern QString ViewerParam;
extern int ViewerEditNo;
extern int ViewerByDbclk;
extern int UseHtmlEditor;
extern QString HtmlEditorPath;
extern QString HtmlEditorParam;
extern int HtmlEditNo;
extern int AutoHtmlEditor;
extern int SaveMacroByText;
// Kept as text although the name ends in Id, so it is not turned into a number and leading zeros
// survive.
extern QString MacroExecId;
extern int DoDefaultMailer;
extern int DoDefaultNewsReader;
extern int TargetBrowser;
extern int DispPluginMemoryLeak;
extern int UsePreConfig;
extern int AddDebugPlugin;
extern int EnPluginDebugMode;
extern int CheckMacroCom;
extern int DsNewIEWin;
extern int OpenNewBrowser;

// Diagnostics and internal switches
extern int CollectLog;
extern int PrevVerType;
extern int MoreErrorInfo;
extern int DeleteOverCountedLog;
extern int AllowedLogCount;
extern int SkipBreakAssert;
extern int UseSimpleSFSub;
extern int MoreTraceInfo;
extern int DispReplacedCountBox;
extern int EnNewRiver;
extern int MlDeltaCount;
extern int EnOptionTest;
extern int EnSimpleExist;

// Other behaviour switches
extern int EnableAnimate;
extern int MoveByRShift;
extern int RShiftRoundOrder;
extern int EnableExheader;
extern int PriorToULComment;
extern int NotAutoNew;
extern int NotApplyToHalfNum;
extern int DirectNaviMode;
extern int EnNoPreviewByAlt;
extern int AdPref;
extern int AdAge;
extern int AdSeibetu;
extern int AdInterest;
extern int AdNewBrowser;
extern int EnDetailSetting;
extern QString ClientUserName;
extern int EnHtmlHelp;

// The font number of the view font; fixed at 7 together with UsePropFont.
extern int ViewFontNo;

// Where the save writes: the shell's in-memory section text when its direct ini mode is on, else
// the profile file. The shell installs its writer; without one the save writes the profile file.
class IniValueWriter {
public:
    // Virtual, so that a writer deleted through this base type is destroyed completely. The save
    // functions do not delete an installed writer; it has to stay alive until another one, or
    // null, is installed in its place.
    virtual ~IniValueWriter() = default;
    // Writes the value as decimal text ("%d").
    virtual bool WriteIniInt(const QString& section, const QString& key, int value) = 0;
    // Receives the text in its final form, after the row's save form, and also gets the 64-bit
    // times and the account order as text. The save goes on to the next key whatever this returns,
    // so a writer that must report failure needs a way of its own.
    virtual bool WriteIniValueDirect(const QString& section, const QString& key, const QString& text) = 0;
};

// Installs the writer of the save (null: write the profile file); returns the previous one.
IniValueWriter* SetIniValueWriter(IniValueWriter* writer);

// Reads every [Mailer] key of the profile at profilePath in the fixed order and applies the value
// rules; a missing profile or key gives the defaults. LoadSettings reads the first half and then
// calls LoadSettingsSecondHalf.
void LoadSettings(const QString& profilePath);
// Inside LoadSettings this uses the profile already read and ignores the path. Called alone, it
// reads the file itself and fills just the keys from EnAutoFwd on, leaving the earlier ones as
// they were.
void LoadSettingsSecondHalf(const QString& profilePath);

// Writes every saved key back in the load order (the to-be-saved copy of a key held twice).
// SaveSettings writes the first half and then calls SaveSettingsSecondHalf; without an installed
// writer both write into the profile file at profilePath, keeping its other keys and sections.
void SaveSettings(const QString& profilePath);
// Inside SaveSettings this adds to the writer of the first half. Called alone, it uses the
// installed writer or else loads the profile file, changes the keys from EnAutoFwd on and stores
// the file.
void SaveSettingsSecondHalf(const QString& profilePath);

// The account order text: 50 decimal slot numbers separated by commas. ParseOrderList50 fills
// SeamlessAccountArray from it (the identity order when the text is malformed);
// FormatOrderList50 gives the text of SeamlessAccountArray.
void ParseOrderList50(const QString& text);
// Writes no blanks and no comma at the end, so the identity order begins 0,1,2 and ends 48,49. It
// does not check the array: ParseOrderList50 gives the same order back only if each number from 0
// to 49 occurs once.
QString FormatOrderList50();
