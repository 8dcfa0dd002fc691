/*
 * Gathers a document's figures into a DocumentProperties and lays them out as read-only rows.
 * PropertiesOf reads the document and the disk once, and CPropDialog works from that copy alone,
 * so an open dialog does not follow later edits. A set fileSize is what marks the document as
 * having a file: the path and both times are shown only with it.
 */
#include "editor/document/prop_dialog.h"

#include "editor/document/tesmo_doc.h"
#include "editor/document/tesmo_file_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kBytesPerKb = 1024;
const QString kTimeFormat = u"yy/MM/dd HH:mm:ss"_s;
const QString kNone = u"-"_s;

// The label takes its control number as object name, so it can be found by id, and lets the user
// select and copy the text.
QLabel* Value(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

QString SizeText(qint64 bytes)
{
    // Rounds up to whole KB: 1025 bytes give (1025 + 1023) / 1024 = 2, 1024 give 1 and 0 give 0.
    const qint64 kb = (bytes + kBytesPerKb - 1) / kBytesPerKb;
    return QString::number(kb) + u"KB"_s + u" ( "_s + QString::number(bytes) + u" Bytes )"_s;
}

DocumentProperties PropertiesOf(const CTesmoDoc& doc)
{
    DocumentProperties properties;
    properties.name = doc.Title();
    properties.path = doc.PathName();
    if (!doc.PathName().isEmpty()) {
        const QFileInfo info(doc.PathName());
        // A path whose file is not on the disk leaves fileSize unset, and the dialog then shows
        // "-" for the path as well.
        if (info.exists()) {
            properties.fileSize = info.size();
            // Some file systems keep no birth time; the metadata change time stands in for it.
            properties.created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
            properties.modified = info.lastModified();
        }
    }
    properties.code = int(doc.CharacterCode());
    properties.lineEnd = int(doc.LineEndKind());
    properties.displayRows = doc.RowCount();
    // The count is one more than the CR LF pairs, and 0 for an empty text: "a", CR LF, "b" gives
    // 2, and so does "a", CR LF. Testing i + 1 against the length avoids subtracting from an
    // unsigned 0.
    std::uint32_t lines = doc.TextLength() == 0 ? 0 : 1;
    for (std::uint32_t i = 0; i + 1 < doc.TextLength(); ++i)
        if (doc.Text().CharAt(i) == u'\r' && doc.Text().CharAt(i + 1) == u'\n')
            ++lines;
    properties.lines = lines;
    // Unicode with its mark: what a save would write.
    properties.editSize
        = doc.Mode() == DocumentModeBinary ? qint64(doc.TextLength()) : 2 + 2 * qint64(doc.TextLength());
    return properties;
}

CPropDialog::CPropDialog(const DocumentProperties& properties, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"プロパティ"_s);
    auto* form = new QFormLayout;
    const bool hasFile = properties.fileSize.has_value();
    form->addRow(u"文書名"_s, Value(this, NameId, properties.name));
    form->addRow(u"パス"_s, Value(this, PathId, hasFile ? properties.path : kNone));
    form->addRow(u"ファイルサイズ"_s, Value(this, FileSizeId, hasFile ? SizeText(*properties.fileSize) : kNone));
    form->addRow(u"作成日時"_s,
                 Value(this, CreatedId,
                       hasFile && properties.created.isValid() ? properties.created.toString(kTimeFormat) : kNone));
    form->addRow(u"更新日時"_s,
                 Value(this, ModifiedId,
                       hasFile && properties.modified.isValid() ? properties.modified.toString(kTimeFormat) : kNone));
    // Negative means unknown, while 0 is a real count and is shown as such.
    const auto count = [](qint64 n) { return n < 0 ? kNone : QString::number(n); };
    form->addRow(u"コード"_s, Value(this, CodeId, properties.code < 0 ? kNone : CodeShortName(properties.code)));
    form->addRow(u"改行"_s,
                 Value(this, LineEndId, properties.lineEnd < 0 ? kNone : LineEndShortName(properties.lineEnd)));
    form->addRow(u"表示行数"_s, Value(this, DisplayRowsId, count(properties.displayRows)));
    form->addRow(u"行数"_s, Value(this, LinesId, count(properties.lines)));
    auto* editSizeLabel = new QLabel(u"編集サイズ"_s, this);
    editSizeLabel->setObjectName(QString::number(EditSizeLabelId));
    QLabel* editSize = Value(this, EditSizeId, properties.editSize ? SizeText(*properties.editSize) : QString());
    form->addRow(editSizeLabel, editSize);
    // Label and value have to be hidden together, or one of them would stand alone in the row.
    if (!properties.editSize) {
        editSizeLabel->hide();
        editSize->hide();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(1));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
}
