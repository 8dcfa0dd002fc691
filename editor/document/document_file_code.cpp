// The bytes a document writes to its file: the Shift_JIS form of the text turned into the
// document's character code and line end.

#include "editor/document/tesmo_doc.h"

#include "foundation/frame_settings.h"
#include "foundation/japanese_codecs.h"

namespace {

// The line-end mode of the converters: 0 keeps CR LF, 1 makes it CR, 2 LF. A kind the document
// does not know keeps CR LF, as the text has it.
int LineModeOf(std::uint32_t lineEnd)
{
    switch (lineEnd) {
    case FileLineEndCr:
        return 1;
    case FileLineEndLf:
        return 2;
    default:
        return 0;
    }
}

// Only the CR LF pairs change; a lone CR or LF stays as it is. Shift_JIS trail bytes are never
// below 0x40, so a CR or LF byte is always a line-end character of its own.
QByteArray ChangeLineEnds(QByteArrayView bytes, int lineMode)
{
    QByteArray out;
    out.reserve(bytes.size());
    const char kept = lineMode == 1 ? '\r' : '\n';
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out.append(kept);
            ++i;
        } else {
            out.append(bytes[i]);
        }
    }
    return out;
}

}  // namespace

QByteArray CTesmoDoc::ConvertForFileCode(QByteArrayView bytes) const
{
    if (DisplayAlwaysShiftJis != 0 || (m_characterCode == FileCodeShiftJis && m_lineEndKind == FileLineEndCrLf))
        return bytes.toByteArray();
    const int lineMode = LineModeOf(m_lineEndKind);
    QByteArray out;
    if (m_characterCode == FileCodeJis) {
        out.resize(Iso2022JpEncodedCapacity(bytes.size()));
        out.truncate(ShiftJisToIso2022Jp(bytes.data(), out.data(), bytes.size(), lineMode));
        return out;
    }
    if (m_characterCode == FileCodeEuc) {
        // A half-width katakana byte takes an SS2 before it: at most twice the source.
        out.resize(2 * bytes.size() + 100);
        out.truncate(ShiftJisToEuc(bytes.data(), out.data(), bytes.size(), lineMode));
        return out;
    }
    if (lineMode == 0)
        return bytes.toByteArray();
    return ChangeLineEnds(bytes, lineMode);
}
