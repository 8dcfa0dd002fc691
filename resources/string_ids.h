#pragma once
// Ids of the string-table texts that the program shows by name; one name for each id.

// The spell check finds no engine or dictionary to check with.
inline constexpr int SpellEngineMissingStringId = 5;
inline constexpr int ContactAdministratorStringId = 204;
// A command the administrator has forbidden.
inline constexpr int ForbiddenByAdministratorStringId = 207;
inline constexpr int TooManySelectedStringId = 35274;
// The start of a new folder's name ("NewBox"), and the question before a folder is deleted.
inline constexpr int NewFolderNameStringId = 57694;
inline constexpr int TooManyEntriesStringId = 57695;
inline constexpr int DeleteFolderQuestionStringId = 57696;
// A folder moved to another account whose sorting rules name it: the rules are not rewritten.
inline constexpr int FolderRulesNotMovedStringId = 59635;
// Shown as a fixed box that needs no string resource, so that it works with no memory left.
inline constexpr int OutOfMemoryStringId = 59399;
inline constexpr int DataFileReadErrorStringId = 59419;
inline constexpr int DataFileWriteErrorStringId = 59420;
inline constexpr int DataFileInvalidStringId = 59421;
inline constexpr int RangeTooLargeStringId = 59491;
inline constexpr int ConnectingStringId = 59536;
inline constexpr int ConnectedStringId = 59537;
inline constexpr int HangUpQuestionStringId = 59544;
inline constexpr int CheckingUserStringId = 59558;
inline constexpr int LoggingOnStringId = 59560;
inline constexpr int RedialCountStringId = 59561;
inline constexpr int RedialSecondsLeftStringId = 59562;
inline constexpr int SocketCreateErrorStringId = 59581;
inline constexpr int ConnectErrorStringId = 59582;
inline constexpr int MessageTooLargeStringId = 59584;
inline constexpr int SendErrorStringId = 59587;
inline constexpr int ReceiveErrorStringId = 59588;
inline constexpr int PreparingReceiveStringId = 59601;
inline constexpr int ContinueWithNextAccountStringId = 59610;
// Emptying the trash: asked first (Yes/No), or with its attachment files (Yes/No/Cancel).
inline constexpr int EmptyTrashStringId = 59611;
inline constexpr int ReceiveTourStringId = 59612;
inline constexpr int PeriodicReceiveStringId = 59613;
// Whether the sorting rules follow a renamed folder.
inline constexpr int RenameRuleTargetsQuestionStringId = 59622;
inline constexpr int ApopUnsupportedStringId = 59623;
inline constexpr int ApopFailedStringId = 59624;
inline constexpr int TooManyKeptMessagesStringId = 59625;
inline constexpr int FolderPropertyWriteErrorStringId = 59629;
inline constexpr int TooManyPiecesStringId = 59645;
inline constexpr int EncodedMessageNotDividedStringId = 59646;
inline constexpr int FolderPropertyCaptionStringId = 59651;
inline constexpr int NotFoundStringId = 59652;
inline constexpr int SendTourStringId = 59653;
inline constexpr int DiskSpaceWarningStringId = 59654;
inline constexpr int DiskSpaceRefusalStringId = 59655;
inline constexpr int PopBeforeSmtpFailedStringId = 59657;
inline constexpr int AttachmentRefusedStringId = 59658;
inline constexpr int UnsupportedButtonStringId = 59664;
inline constexpr int StoreFailedStringId = 59667;
inline constexpr int SourceTooLargeStringId = 59670;
inline constexpr int NoSourceDataStringId = 59672;
inline constexpr int SourceDataMissingStringId = 59673;
inline constexpr int SourceMessageIdMismatchStringId = 59674;
inline constexpr int SourceReadErrorStringId = 59675;
inline constexpr int ActiveContentIgnoredStringId = 59679;
inline constexpr int ActiveContentQuestionStringId = 59680;
inline constexpr int ActiveContentViewerQuestionStringId = 59681;
inline constexpr int ExecutableLinkQuestionStringId = 59682;
inline constexpr int NewMailNoticeStringId = 59697;
inline constexpr int ExportCutShortStringId = 59699;
inline constexpr int LocalAddressStringId = 59706;
inline constexpr int SafeHtmlStatusStringId = 59713;
inline constexpr int TooManyImagesStringId = 59715;
inline constexpr int TooManyFilesStringId = 59716;
inline constexpr int AccountLabelStringId = 59718;
inline constexpr int ReceiveFromAccountStringId = 59719;
inline constexpr int SendFromAccountStringId = 59720;
inline constexpr int DialingStringId = 59721;
inline constexpr int MagazineCategoriesStringId = 59722;
inline constexpr int MagazineListStringId = 59723;
inline constexpr int MagazineSubscribeStringId = 59724;
inline constexpr int MagazineUnsubscribeStringId = 59730;
inline constexpr int MagazineSubscriptionsStringId = 59731;
inline constexpr int ImportFolderFullStringId = 59748;
inline constexpr int ImportTooLargeStringId = 59766;
inline constexpr int SelectFolderStringId = 59768;
inline constexpr int RemoveFromTabBarStringId = 59804;
inline constexpr int UserIdLabelStringId = 59859;
inline constexpr int SelectionCountStringId = 59882;
inline constexpr int ExportTitleStringId = 59700;
// The import's file dialog: its filter (six forms) and its title.
inline constexpr int ImportFilterStringId = 59965;
inline constexpr int ImportTitleStringId = 59967;
inline constexpr int ReadingBackupFileStringId = 59883;
inline constexpr int UntrustedServerStringId = 59953;
inline constexpr int FolderFullStringId = 59972;
inline constexpr int RefusedAccountSettingsStringId = 59974;
inline constexpr int RefusedDataFileKeptStringId = 59980;

// ---- Building threads ----
// The status text while a large folder's threads are searched (%1 the percentage done).
inline constexpr int ThreadInfoBuildingStringId = 59846;

// ---- Receive-tour list, account order and periodic-receive dialogs ----
inline constexpr int ReceiveTourListStringId = 59764;
inline constexpr int PeriodicReceiveListStringId = 59765;
// The framework's message for a number field whose value lies outside its range.
inline constexpr int IntegerRangeStringId = 61714;

// ---- Status-bar panes of the main frame ----
// Each pane's id is a string whose text gives the pane its width.
inline constexpr int LinePaneId = 59143;
inline constexpr int ColumnPaneId = 59144;
inline constexpr int OverwritePaneId = 59145;
inline constexpr int ReadOnlyPaneId = 59146;
inline constexpr int ThirdPositionPaneId = 59147;
inline constexpr int MacroPaneId = 59149;
inline constexpr int FileCodePaneId = 59497;
inline constexpr int LineEndPaneId = 59498;
inline constexpr int CaretCodePaneId = 59508;
inline constexpr int CountdownPaneId = 59556;
// The read-only pane's text in view mode.
inline constexpr int ViewModePaneStringId = 59511;
// The file character codes and line ends the code panes show.
inline constexpr int JisCodeStringId = 59475;
inline constexpr int EucCodeStringId = 59476;
inline constexpr int CrlfStringId = 59477;
inline constexpr int CrStringId = 59478;
inline constexpr int LfStringId = 59479;
inline constexpr int SjisCodeStringId = 59499;
// ---- Scheduled sending ----
inline constexpr int SendingInfoInvalidStringId = 59949;
inline constexpr int SendingInfoFilesMissingStringId = 59950;
inline constexpr int PeriodicSendingUnsupportedStringId = 59951;
// ---- Timers, autosave and shut-down ----
inline constexpr int ExitWhileCommunicatingStringId = 59929;

// ---- The message list: column titles, large-folder warnings and the status repair ----
inline constexpr int SubjectColumnStringId = 57685;
inline constexpr int SenderColumnStringId = 57686;
inline constexpr int DateColumnStringId = 59575;
inline constexpr int SizeColumnStringId = 59576;
inline constexpr int RecipientColumnStringId = 59577;
inline constexpr int ReservedDateColumnStringId = 59903;
inline constexpr int EnglishSubjectColumnStringId = 59931;
inline constexpr int EnglishSenderColumnStringId = 59932;
inline constexpr int EnglishDateColumnStringId = 59933;
inline constexpr int EnglishRecipientColumnStringId = 59934;
inline constexpr int EnglishReservedDateColumnStringId = 59935;
inline constexpr int LargeFolderWarningStringId = 59590;
inline constexpr int FolderOverLimitWarningStringId = 59749;
inline constexpr int StatusIndexMismatchStringId = 59762;
inline constexpr int StatusRepairDoneStringId = 59763;

// ---- The folder tree ----
// Every one of the tree's folder slots is in use: the level being filled stops.
inline constexpr int FolderCountLimitStringId = 59656;

// ---- The editor's text buffer ----
// The text would reach the longest text a document holds.
inline constexpr int TextTooLongStringId = 59394;
// The layout tables would pass the most display rows a document holds.
inline constexpr int TooManyRowsStringId = 59395;
// A removed text too long for the undo store: go on without undo?
inline constexpr int UndoStoreOverflowStringId = 59433;

// ---- The attachment panes ----
inline constexpr int AttachmentSaveFailedStringId = 59619;
inline constexpr int DeleteAttachmentsQuestionStringId = 59676;
inline constexpr int OpenAttachmentQuestionStringId = 59683;
inline constexpr int AttachmentDragDisabledStringId = 59684;
inline constexpr int DeleteAttachmentQuestionStringId = 59803;
inline constexpr int UnlinkAttachmentQuestionStringId = 59813;
inline constexpr int UnlinkAttachmentsQuestionStringId = 59814;

// ---- Command line, data folder and single instance ----
inline constexpr int DataFolderOptionInvalidStringId = 196;
inline constexpr int LogonUserNameUnknownStringId = 197;
inline constexpr int DataFolderMissingStringId = 211;
inline constexpr int DataFolderNotWritableStringId = 213;
// A macro named from outside, while no macro ID is set / without the macro ID at its end.
inline constexpr int MacroNeedsMacroIdStringId = 59779;
inline constexpr int MacroWithoutMacroIdStringId = 59780;
inline constexpr int ClassicDataFolderStringId = 59968;
// The data folder is held by another running process (which may have been started with
// MultiInstance on, or by another way of starting the program).
inline constexpr int DataFolderInUseStringId = 59986;
// The data folder named on the command line belongs to another user of the machine.
inline constexpr int DataFolderOfAnotherUserStringId = 59987;

// ---- Start-up
// The maintenance trace is on (MoreTraceInfo=1).
inline constexpr int TraceModeStringId = 59754;

// ---- The application's commands
// The Open dialog's title.
inline constexpr int OpenDialogTitleStringId = 61440;

// ---- Document files
inline constexpr int SaveFileChangesQuestionStringId = 59659;
inline constexpr int SaveAllCodesAsUnicodeNoteStringId = 59964;
inline constexpr int SaveToDraftsQuestionStringId = 61216;
inline constexpr int SaveAsDialogTitleStringId = 61441;
inline constexpr int InvalidFileNameStringId = 61696;
inline constexpr int OpenDocumentFailedStringId = 61697;
inline constexpr int SaveDocumentFailedStringId = 61698;
// A text file of another code than UTF-16 too large to convert for the editor: %1 the path, %2 its
// size in bytes.
inline constexpr int ConvertedFileTooLargeStringId = 61720;

// ---- Sending and storing a composition (59670 too large attachment: SourceTooLargeStringId;
// 57685 the subject field: SubjectColumnStringId)
inline constexpr int NoRecipientStringId = 35253;
inline constexpr int AccountInfoMissingStringId = 59594;
inline constexpr int NoMemoPadStringId = 59630;
inline constexpr int MachineCharactersQuestionStringId = 59637;
inline constexpr int TooManyAddressesStringId = 59650;
inline constexpr int AttachmentMissingStringId = 59668;
inline constexpr int AttachmentUnreadableStringId = 59669;
inline constexpr int BoardAccountInfoMissingStringId = 59703;
inline constexpr int BoardInputLimitStringId = 59704;
inline constexpr int BoardNotFoundStringId = 59705;
inline constexpr int PgpMimeAttachmentStringId = 59740;
inline constexpr int DivisionQuestionStringId = 59833;
inline constexpr int BodyFieldStringId = 59834;
inline constexpr int AttachmentNamesFieldStringId = 59835;
inline constexpr int ReservationUnsupportedStringId = 59901;
inline constexpr int ReservationWhileSendingStringId = 59904;

// ---- Folder properties of new messages and the attachment dialog
inline constexpr int AllFilesFilterStringId = 57683;
inline constexpr int AddAttachmentTitleStringId = 59593;
inline constexpr int NoFolderPropertiesStringId = 59660;

// ---- News links
inline constexpr int NewsAccountForServerStringId = 59781;
inline constexpr int NewsGroupNotFoundStringId = 59782;

// ---- Quick search
inline constexpr int SearchTextTooLongStringId = 59413;
inline constexpr int QuickFindSummaryStringId = 59416;
// The File menu's item while no frequently used directory is set.
inline constexpr int FrequentDirectoryPlaceholderStringId = 59450;
inline constexpr int NotWhileCommunicatingStringId = 59761;
// ---- Query
inline constexpr int QueryOverflowStringId = 59634;
inline constexpr int MoveNotCompletedStringId = 59711;
inline constexpr int CopyNotCompletedStringId = 59712;
// The field buttons' texts, body to recipient.
inline constexpr int QueryFieldBodyStringId = 59756;
// ---- (end of query)
// ---- Reject list
inline constexpr int RejectReceivedWarningStringId = 59845;
// ----
// ---- (end of quick search)
// ---- Address books
inline constexpr int GroupNameInUseStringId = 59649;
// ----
// ---- Account settings: connection page
inline constexpr int DialupNotInstalledStringId = 59614;
// ----
// ---- Account settings: basic page
inline constexpr int PluginAccountMissingStringId = 59786;
// ----
// ---- Account settings: sheet
inline constexpr int AccountSettingsCaptionStringId = 59595;
inline constexpr int ImapFolderReloadAdviceStringId = 59878;
// ----
// ---- Account settings: send and other pages
inline constexpr int HtmlSendingWarningStringId = 59717;
inline constexpr int SameAsLocalTrashStringId = 59875;
inline constexpr int NewServerTrashStringId = 59876;
// ----
// ---- IMAP4 client
inline constexpr int ImapConnectErrorShortStringId = 59851;
inline constexpr int LogOmittedStringId = 59853;
inline constexpr int NoNewMailStringId = 59854;
inline constexpr int WorkingStringId = 59863;
inline constexpr int DoneStringId = 59864;
inline constexpr int ReceivingBodiesStringId = 59879;
// ----
// ---- IMAP4 folder operations
inline constexpr int ImapTooManyFoldersStringId = 59860;
inline constexpr int ImapOnlineErrorStringId = 59865;
inline constexpr int ImapCopyingStringId = 59867;
inline constexpr int ImapMovingStringId = 59868;
inline constexpr int ImapDeletingStringId = 59869;
inline constexpr int ImapSavingStringId = 59944;
inline constexpr int ImapSearchingStringId = 59945;
// ----
// ---- IMAP4 and news folders of the folder tree
inline constexpr int TooManyAutoFoldersStringId = 59709;
inline constexpr int FolderCreationFailedStringId = 59861;
inline constexpr int InvalidFolderFileNameStringId = 59862;
inline constexpr int FolderPathTooLongStringId = 59881;
// ----
// ---- IMAP4 frame operations
// The reread of a folder moves the messages it shows to the trash first (Yes/No).
inline constexpr int RereadMovesToTrashStringId = 59872;
// ---- Deleting in a remote folder of the message list
// Online mode is off: the deletion stays local (Yes/No).
inline constexpr int ImapOfflineDeleteStringId = 59874;
// Server operations from the message list: the selection rebuilt and stored on the server
// (Yes/No); refused while a closed thread is selected; a copied attachment over an existing file
// (Yes/No).
inline constexpr int ReconstructToServerStringId = 35275;
inline constexpr int ClosedThreadInSelectionStringId = 59946;
inline constexpr int OverwriteExistingFileStringId = 59802;
// ---- IMAP4 receive
inline constexpr int ImapReceiveDoneStringId = 59852;
inline constexpr int ImapFilteringCountStringId = 59855;
inline constexpr int ImapSizesFailedStringId = 59856;
inline constexpr int ImapHeaderFailedStringId = 59857;
inline constexpr int ImapFilteringStringId = 59858;
inline constexpr int ImapFolderCountStringId = 59873;
inline constexpr int ImapSavingToFolderStringId = 59880;
// ----
// ---- Newsgroup windows
// An author address of a group's watch or ignore list holds a blank, a control character or a comma.
inline constexpr int AddressSeparatorInAuthorStringId = 59746;
// ---- News commands of the main frame
// The group of the folder is not among the subscribed groups.
inline constexpr int NotSubscribedGroupStringId = 59710;
// Only the user's own article can be cancelled.
inline constexpr int NotOwnArticleStringId = 59747;
// The board of the folder is not in the account's board group, or has no address.
inline constexpr int BoardNotInGroupStringId = 59752;
// ---- Send and receive commands of the main frame
// Auto-forwarding lacks its account, address or list.
inline constexpr int AutoForwardNotReadyStringId = 59832;
// The folder repair: the question before it, and the refusal on a remote IMAP4 folder.
inline constexpr int RepairFolderQuestionStringId = 59884;
inline constexpr int RepairRemoteFolderStringId = 59885;
// ----
// ---- Template registration dialogs
// A field exchanged with the caller is longer than it may be (%1: the characters allowed).
inline constexpr int FieldTooLongStringId = 61716;
// ----
// ---- Deleting, moving and purging messages in the message list
// The index names text beyond the end of the folder's ".mbx": no purge (%1 the folder).
inline constexpr int PurgeMismatchStringId = 59618;
// Deleting in the trash deletes the attachment files too (Yes/No/Cancel).
inline constexpr int DeleteWithAttachmentsStringId = 59811;
inline constexpr int EmptyTrashWithAttachmentsStringId = 59812;
// The Delete key in the trash: delete for good, with the attachment files (Yes) or without (No).
inline constexpr int DeleteFromTrashStringId = 59948;
// The part-by-part purge could not read or write a message (%1 the folder).
inline constexpr int CompactionFailedStringId = 59847;
// A message whose body is not loaded yet cannot move to a local folder.
inline constexpr int BodyNotLoadedMoveStringId = 59895;
// ----
// ---- Fetching news bodies from the message list
// A marked or selected article already has its body with attachments: no fetch for it.
inline constexpr int BodyWithAttachmentsStringId = 59745;
// ----
// ---- Reassembling split messages in the message list
// The selected message is not a part of a split message.
inline constexpr int NotSplitMessageStringId = 59641;
// A part of the selected message's split message is missing.
inline constexpr int SplitPartsMissingStringId = 59642;
// The split message has more parts than can be joined.
inline constexpr int TooManySplitPartsStringId = 59643;
// The selected message is a part of a split message: reassemble it? (Yes/No)
inline constexpr int AskReassembleStringId = 59644;
// ----
// ---- Thread editing and the rewrite of a stored message
// A stored message's ".hdx" or ".mbx" (%1) could not be rewritten.
inline constexpr int MailEditUpdateErrorStringId = 59628;
// A message cannot become the reply of one of its own replies.
inline constexpr int ParentIntoOwnSubtreeStringId = 59677;
// An older message gets a date just after its new parent's (Yes/No).
inline constexpr int ChangeOldDateStringId = 59678;
// A closed thread on either side of an edit.
inline constexpr int ClosedThreadEditStringId = 59744;
// A thread drag with thread editing on does not move or copy messages into folders.
inline constexpr int ThreadDragToFolderStringId = 59753;
// The new parent has no "Message-Id: ".
inline constexpr int ParentWithoutIdStringId = 59831;
// IMAP4 folders refuse thread editing.
inline constexpr int ImapThreadEditStringId = 59870;
inline constexpr int ImapNotSupportedStringId = 59871;
// The folder a sorting run starts on has an index that does not hold its last message.
inline constexpr int BadSortSourceStringId = 59750;
// The status texts of the folder maintenance: a folder being worked on, the end of the run, the
// folder being compacted (%1 its name).
inline constexpr int ProcessingStringId = 59787;
inline constexpr int RunDoneStringId = 59788;
inline constexpr int CompactingFolderStringId = 59849;
// ----
// ---- Show-log commands
inline constexpr int NoProtocolLogStringId = 59930;
// ----
// The workspace file holds what its reader refuses: its defaults stay.
inline constexpr int CabinetInvalidStringId = 59398;

// ---- Sorting rules, simple sorting and the server filter page
inline constexpr int RuleImportTitleStringId = 59586;
inline constexpr int MidiSoundRefusedStringId = 59633;
inline constexpr int TextFileFilterStringId = 59739;
inline constexpr int FilterListTitleStringId = 59743;
inline constexpr int RuleCountGuideStringId = 59905;
inline constexpr int BadDistLineStringId = 59906;
inline constexpr int RuleLimitStringId = 59907;
inline constexpr int ExportNamesRefusedStringId = 59908;
inline constexpr int BadFilterLineStringId = 59909;
inline constexpr int ExportPatternRefusedStringId = 59910;

// ---- The address-book window
inline constexpr int AddressBookTitleStringId = 394;
inline constexpr int PickedAddressesDroppedStringId = 59640;
inline constexpr int SelectAddressesFirstStringId = 59648;
inline constexpr int NewsButtonCaptionStringId = 59663;
inline constexpr int GroupNotEmptyStringId = 59671;
inline constexpr int RenameGroupInListStringId = 59805;
inline constexpr int NewAddressNotInGroupStringId = 59806;
inline constexpr int DeleteGroupInTreeStringId = 59807;
inline constexpr int SelectBookInTreeStringId = 59809;
inline constexpr int GroupDropOtherBookStringId = 59810;
inline constexpr int GroupMembersFullStringId = 59917;
inline constexpr int SaveAddressBookQuestionStringId = 59918;
inline constexpr int MemoRowTooLongStringId = 59920;
inline constexpr int EntryTooLongStringId = 59921;
inline constexpr int NoNewBookWhilePickingStringId = 59922;
inline constexpr int AddressCountPaneStringId = 59971;
