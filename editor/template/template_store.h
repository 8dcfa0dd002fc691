#pragma once
// The template store: the user's fixed texts for composing, in six kinds (fixed subjects, fixed
// bodies, signatures, reply headers, extra headers, forward headers). Each kind is a list of
// titles kept in an index file of the template folder; each title names one text kept in a file
// of its own there, named title + the kind's extension.
//
// Index file: u32 count (little-endian), then the titles back to back, each as UTF-16LE code
// units followed by one 0x0000. Content file: the text as UTF-16LE code units, no byte-order mark
// and no terminator. Both are replaced atomically, so a crash leaves the old file or the new one.
//
// A title names a file only when it is a valid file name (IsValidFileName: no path separator, no
// control character or NUL, not "." or "..", at most kMaxFileNameChars characters) and the file
// lies inside the template folder. Titles read back from an index that fail this are dropped from
// the list; the content operations refuse them. All callers run on the interface thread.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

// Titles each kind holds at most.
inline constexpr int kMaxSubjectTitles = 100;
inline constexpr int kMaxBodyTitles = 100;
inline constexpr int kMaxSignatureTitles = 30;
inline constexpr int kMaxReplyHeaderTitles = 30;
inline constexpr int kMaxExtraHeaderTitles = 30;
inline constexpr int kMaxForwardHeaderTitles = 30;

// Index files larger than this are not read (bytes).
inline constexpr qint64 kLargeIndexReadLimit = 52000;  // subjects, bodies
inline constexpr qint64 kSmallIndexReadLimit = 15600;  // the other kinds

// Content files longer than this many UTF-16 units read as an empty text.
inline constexpr qsizetype kSubjectContentLimit = 256;
inline constexpr qsizetype kBodyContentLimit = 102400;
inline constexpr qsizetype kSignatureContentLimit = 10240;
inline constexpr qsizetype kReplyHeaderContentLimit = 10240;
inline constexpr qsizetype kExtraHeaderContentLimit = 2048;
inline constexpr qsizetype kForwardHeaderContentLimit = 10240;

// Index file names and content file extensions.
inline constexpr QStringView kSubjectIndexFile = u"subject.inx";
inline constexpr QStringView kBodyIndexFile = u"body.inx";
inline constexpr QStringView kSignatureIndexFile = u"sign.inx";
inline constexpr QStringView kReplyHeaderIndexFile = u"reply.inx";
inline constexpr QStringView kExtraHeaderIndexFile = u"exheader.inx";
inline constexpr QStringView kForwardHeaderIndexFile = u"forward.inx";
inline constexpr QStringView kSubjectExtension = u".sub";
inline constexpr QStringView kBodyExtension = u".bdy";
inline constexpr QStringView kSignatureExtension = u".sig";
inline constexpr QStringView kReplyHeaderExtension = u".rpy";
inline constexpr QStringView kExtraHeaderExtension = u".exh";
inline constexpr QStringView kForwardHeaderExtension = u".fwd";

// One kind's titles: entries 0 .. count-1 are valid, in the order they were registered.
template <int Capacity>
struct TemplateTitles {
    int count = 0;
    std::array<QString, Capacity> titles;
    // The index file is there but gave no list; an empty list is then not saved over it.
    bool unreadIndex = false;
};

class CTemplateManeger {
public:
    virtual ~CTemplateManeger() = default;

    TemplateTitles<kMaxSubjectTitles> subjects;
    TemplateTitles<kMaxBodyTitles> bodies;
    TemplateTitles<kMaxSignatureTitles> signatures;
    TemplateTitles<kMaxReplyHeaderTitles> replyHeaders;
    TemplateTitles<kMaxExtraHeaderTitles> extraHeaders;
    TemplateTitles<kMaxForwardHeaderTitles> forwardHeaders;

    // Load: a missing, unreadable or too large index loads nothing and leaves the list as it was;
    // a count over the capacity beeps and loads nothing; an index cut short keeps the complete
    // titles before the break and beeps, and so does one that held titles naming no safe file.
    // Save: true when the index file now holds the list. A list that does not fit the format
    // (a title with NUL, a count outside the capacity) or that would exceed the read limit, so
    // that it could not be loaded again, is not written, and the old file stays; nor is an empty
    // list written over an index that could not be read.
    void LoadSubjectIndex();
    bool SaveSubjectIndex();
    void LoadBodyIndex();
    bool SaveBodyIndex();
    void LoadSignatureIndex();
    bool SaveSignatureIndex();
    void LoadReplyHeaderIndex();
    bool SaveReplyHeaderIndex();
    void LoadExtraHeaderIndex();
    bool SaveExtraHeaderIndex();
    void LoadForwardHeaderIndex();
    bool SaveForwardHeaderIndex();

    // Write: true when the file holds the text; on failure the old file stays as it was.
    // Read: the text, empty when the file is missing, empty, longer than the kind's limit or the
    // title names no safe file. With expand nonzero a non-empty text goes through the mail
    // manager's header-template expansion with no message.
    // Delete: true when no such file is left (a missing file counts as deleted).
    static bool WriteSubjectContent(QString title, const QString& text);
    static QString ReadSubjectContent(QString title, int expand);
    static bool DeleteSubjectContent(QString title);
    static bool WriteBodyContent(QString title, const QString& text);
    static QString ReadBodyContent(QString title, int expand);
    static bool DeleteBodyContent(QString title);
    static bool WriteSignatureContent(QString title, const QString& text);
    static QString ReadSignatureContent(QString title, int expand);
    static bool DeleteSignatureContent(QString title);
    static bool WriteReplyHeaderContent(QString title, const QString& text);
    static QString ReadReplyHeaderContent(QString title);
    static bool DeleteReplyHeaderContent(QString title);
    static bool WriteExtraHeaderContent(QString title, const QString& text);
    static QString ReadExtraHeaderContent(QString title);
    static bool DeleteExtraHeaderContent(QString title);
    static bool WriteForwardHeaderContent(QString title, const QString& text);
    static QString ReadForwardHeaderContent(QString title);
    static bool DeleteForwardHeaderContent(QString title);

    // The title of the first extra header, in title order, whose content equals content exactly
    // (case counts); empty when there is none or content is empty.
    QString FindExtraHeaderTitle(const QString& content) const;
};

// The program's one store, empty until the indexes are loaded.
CTemplateManeger& TheTemplateManager();
