#pragma once
// CPropDialog: a document's properties (dialog 171): its name, file, sizes, times, code, line end
// and counts. The view fills it in from the document and shows it.

#include <QDateTime>
#include <QDialog>
#include <optional>

class CTesmoDoc;
class QLabel;

struct DocumentProperties {
    QString name;
    QString path;
    std::optional<qint64> fileSize;  // none: the document has no file
    QDateTime created;
    QDateTime modified;
    // The last four are -1 when unknown (a document shown outside edit mode): shown as "-".
    int code = 1;
    int lineEnd = 1;
    qint64 displayRows = 0;
    qint64 lines = 0;
    std::optional<qint64> editSize;  // bytes the text takes; none hides the line
};

// What the document and its file tell; the display rows as the view has laid them out.
DocumentProperties PropertiesOf(const CTesmoDoc& doc);

// "<KB>KB ( <bytes> Bytes )".
QString SizeText(qint64 bytes);

class CPropDialog : public QDialog {
public:
    static constexpr int TemplateId = 171;
    static constexpr int NameId = 445;
    static constexpr int PathId = 446;
    static constexpr int FileSizeId = 447;
    static constexpr int CreatedId = 448;
    static constexpr int ModifiedId = 449;
    static constexpr int CodeId = 450;
    static constexpr int LineEndId = 451;
    static constexpr int DisplayRowsId = 452;
    static constexpr int LinesId = 453;
    static constexpr int EditSizeId = 454;
    static constexpr int EditSizeLabelId = 455;

    explicit CPropDialog(const DocumentProperties& properties, QWidget* parent = nullptr);
};
