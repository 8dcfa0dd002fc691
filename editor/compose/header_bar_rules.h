#pragma once
// The header bar's rules that need no window: where each control goes for a layout and a width,
// how an address field completes a typed token, the button captions and marks, how long the
// signature block at the end of a body is, and how dropped files join the attachment list. The
// bar (header_bar_window.h) applies them to its controls.

#include "views/message/view_document.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct OutgoingAccountSettings;

// ---- Controls of the bar, by id (its edit fields are the message view's kHeader...Field ids).
inline constexpr int HeaderToButtonId = 489;
inline constexpr int HeaderSubjectButtonId = 490;
inline constexpr int HeaderCcButtonId = 493;
inline constexpr int HeaderBccButtonId = 495;
inline constexpr int HeaderReplyButtonId = 499;
inline constexpr int HeaderExtraButtonId = 554;
inline constexpr int HeaderExtraListId = 555;
inline constexpr int HeaderSignatureButtonId = 552;
inline constexpr int HeaderSignatureListId = 553;
inline constexpr int HeaderAttachButtonId = 497;
inline constexpr int HeaderEncodingLabelId = 575;
inline constexpr int HeaderLayoutIconId = 915;

// The flat buttons that stand over the classic ones.
inline constexpr int FlatToButtonId = 946;
inline constexpr int FlatSubjectButtonId = 947;
inline constexpr int FlatCcButtonId = 948;
inline constexpr int FlatBccButtonId = 949;
inline constexpr int FlatReplyButtonId = 950;
inline constexpr int FlatExtraButtonId = 951;
inline constexpr int FlatSignatureButtonId = 952;
inline constexpr int FlatAttachButtonId = 953;
inline constexpr int FlatLayoutButtonId = 954;

// ---- Commands of the bar.
inline constexpr int HeaderToPickerCommand = 34382;
inline constexpr int HeaderSubjectCommand = 34383;
inline constexpr int HeaderCcPickerCommand = 34384;
inline constexpr int HeaderBccPickerCommand = 34385;
inline constexpr int HeaderReplyPickerCommand = 34386;
inline constexpr int HeaderExtraCommand = 34387;
inline constexpr int HeaderSignatureCommand = 34388;
inline constexpr int HeaderAttachCommand = 34389;
inline constexpr int HeaderLayoutMenuCommand = 34390;
// The layout items: 34344-34359, once and always (see LayoutOfCommand).
inline constexpr int HeaderLayoutFirstCommand = 34344;
inline constexpr int HeaderLayoutLastCommand = 34359;
// The main frame's layout menu of the active composer, and the picker routed through the frame.
inline constexpr int HeaderLayoutFromFrameCommand = 34684;
inline constexpr int HeaderFieldPickerFromFrameCommand = 35243;

// ---- Plug-in events of the bar's buttons.
inline constexpr int PluginEventAddressPicker = 1503;
inline constexpr int PluginEventSubjectButton = 1504;
inline constexpr int PluginEventExtraHeader = 1505;
inline constexpr int PluginEventSignature = 1506;
inline constexpr int PluginEventAttachments = 1507;

inline constexpr int HeaderBarLayoutCount = 8;
// A bar this wide or wider has a right half (layouts 4 to 7).
inline constexpr int HeaderBarHalfWidthLeast = 200;
// The gap an edit keeps from the right edge (or the middle), and the least an edit keeps of width
// before it is stretched.
inline constexpr int HeaderBarEdgeGap = 6;
inline constexpr int HeaderBarStretchLeast = 20;
// The encoding label sits lower than its row.
inline constexpr int HeaderBarLabelDrop = 4;
// A hidden layout icon is moved this far right of the edge.
inline constexpr int HeaderBarIconOutOfSight = 10;
// The subject prompt's longest subject.
inline constexpr int SubjectPromptMaximum = 200;

// The template places of dialog 182, in dialog units (x, y, cx, cy).
QHash<int, QRect> HeaderBarTemplateUnits();

// Where each control of the bar goes: the template places (in pixels) moved for the layout and
// then fitted to the client width, as the layout and the re-sizing rules say. flat places the
// flat buttons too (under their flat ids); news documents take layout 0.
QHash<int, QRect> PlaceHeaderBar(const QHash<int, QRect>& templatePixels, int layout, int width, bool flat, bool news);

// The height the view adds to the bar's base height for the layout.
int ViewOffsetForLayout(int layout, bool news, int rowPitch);

// The layout a layout command chooses, and whether it is an always item; nullopt for other ids.
struct LayoutCommand {
    int layout = 0;
    bool always = false;
};
std::optional<LayoutCommand> LayoutOfCommand(int id);
// The once command of a layout and its always command.
int OnceCommandOfLayout(int layout);
int AlwaysCommandOfLayout(int layout);
// The menu text of a layout.
QString LayoutMenuText(int layout);

// Whether the layout shows the Cc row and the Bcc row.
bool LayoutShowsCc(int layout);
bool LayoutShowsBcc(int layout);

// ---- Address completion
// The address book's answer for a token: the candidate (empty for none) and whether it matched
// exactly.
using AddressLookup = std::function<QString(const QString& token, bool* exact)>;
struct AddressCompletion {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
};
// The completed field for a caret at p after a typed character; nothing when no completion applies.
std::optional<AddressCompletion> CompleteAddressField(const QString& text, int p, bool nameComplete,
                                                      const AddressLookup& lookup);

// ---- Captions and marks
struct HeaderButtonLabels {
    QString attach;
    QString encoding;  // label 575
    QString cc;
    QString bcc;
    QString reply;
    bool ccMarked = false;
    bool bccMarked = false;
    bool replyMarked = false;
    bool attachMarked = false;
};
HeaderButtonLabels MakeHeaderButtonLabels(int layout, bool news, int ccCount, int bccCount, int replyToCount,
                                          int attachmentCount, int encoding);

// ---- Texts
// The characters at the end of body that belong to the signature: 0 when it is empty or the body
// does not end with it; with withBlank the CR LF CR LF (or CR LF) before it too.
int SignatureBlockLength(const QString& body, const QString& signature, bool withBlank);
// CR and LF become blanks: a subject is one header line.
QString BlankLineBreaks(QString text);
// An extra header's content as it may go into an outgoing header: only whole "Name: value" lines
// that the program does not write itself, each ending in CR LF; a line holding a lone CR or LF is
// dropped too, since a peer may take it for a line end, and so is a line whose name is not a plain
// field name. Empty when nothing is left.
QString CheckedExtraHeaderText(const QString& content);
// The checked lines as they go into an outgoing message: a value's non-ASCII run in encoded words
// of the job's header charset. Not folded: a stored message keeps only whole lines of its own when
// it is read back for a later send.
QString OutgoingExtraHeaderText(const QString& content, const OutgoingAccountSettings* job);

// Dropped or chosen files joined to the attachments held: nothing for an empty list; none when
// the list is full. Empty paths and paths already held (compared exactly: Linux names differ by
// case) are skipped; warn sees each path before it is added. beep is set when files were left
// over; the result is how many were added.
int AppendAttachmentPaths(QStringList& held, const QStringList& paths, const std::function<void(const QString&)>& warn,
                          bool* beep);
