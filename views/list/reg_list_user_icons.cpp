// The user's own message icons, and the column auto-size of a header divider's double click.
#include "views/list/reg_list.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "resources/list_images_widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

// The transparent colour of a user's icon file.
constexpr QRgb kIconTransparentColour = qRgb(255, 0, 255);
constexpr int kMaxMeasuredCharacters = 250;

// The user file that replaces a built-in message icon; empty for a picture no file replaces.
QString GetListIconFilePath(int resource)
{
    const char16_t* name = nullptr;
    switch (resource) {
    case kListIconUnread:
        name = u"l_ur.bmp";
        break;
    case kListIconRead:
        name = u"l_r.bmp";
        break;
    case kListIconUnreadAttachment:
        name = u"l_ura.bmp";
        break;
    case kListIconReadAttachment:
        name = u"l_ra.bmp";
        break;
    case kListIconRepliedRead:
        name = u"l_r_rep.bmp";
        break;
    case kListIconRepliedUnread:
        name = u"l_ur_rep.bmp";
        break;
    case kListIconRepliedReadAttachment:
        name = u"l_ra_rep.bmp";
        break;
    case kListIconRepliedUnreadAttachment:
        name = u"l_ura_rep.bmp";
        break;
    case kListIconForwardedRead:
        name = u"l_r_fow.bmp";
        break;
    case kListIconForwardedUnread:
        name = u"l_ur_fow.bmp";
        break;
    case kListIconForwardedReadAttachment:
        name = u"l_ra_fow.bmp";
        break;
    case kListIconForwardedUnreadAttachment:
        name = u"l_ura_fow.bmp";
        break;
    case kListIconSigned:
    case kListIconSignedAttachment:
        name = u"l_pgp_sign.bmp";
        break;
    case kListIconEncrypted:
        name = u"l_pgp_encrypt.bmp";
        break;
    default:
        return {};
    }
    return DataFolders.templateFolder + QString::fromUtf16(name);
}

// The user's picture for a built-in icon, magenta made transparent; null when there is no file
// for it or the file is not a readable bitmap.
QImage LoadListIconBitmap(int resource)
{
    const QString path = GetListIconFilePath(resource);
    QImage bitmap;
    if (path.isEmpty() || !LoadBitmapFileHandle(path, bitmap))
        return {};
    QImage icon = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < icon.width(); ++x) {
            if ((line[x] & RGB_MASK) == (kIconTransparentColour & RGB_MASK))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    // The image list holds 16 x 16 pictures: a larger file is cut, a smaller one padded.
    if (icon.size() != QSize(kListImagePixels, kListImagePixels))
        icon = icon.copy(0, 0, kListImagePixels, kListImagePixels);
    return icon;
}

}  // namespace

int CRegList::LoadUserListIcons()
{
    constexpr int kEntries = 27;
    constexpr int kFirstRemoteEntry = 4;
    constexpr int kLastRemoteEntry = 15;
    for (int entry = 0; entry < kEntries; ++entry) {
        const int resource = BuiltinIconResource(entry);
        QImage image;
        if (entry < kFirstRemoteEntry || entry > kLastRemoteEntry)
            image = LoadListIconBitmap(resource);
        if (image.isNull())
            image = ListImageResource(resource);
        imageList_.push_back(std::move(image));
        iconTable_[size_t(entry)] = int(imageList_.size()) - 1;
    }
    return kEntries;
}

QString CRegList::FindLongestCellText(int kind) const
{
    if (kind < kSubjectColumn || kind > kSizeColumn || rowCount_ == 0)
        return {};
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Every row's texts: the records all at once rather than one by one.
    CompleteIndexFill();
    QString longest;
    for (int row = 0; row < rowCount_; ++row) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        QString texts[4];
        QString treeLines;
        GetCellTexts(item, &texts[0], &texts[1], &texts[2], &texts[3], &treeLines, -1);
        const QString& text = texts[kind - kSubjectColumn];
        // By number of characters: of equal lengths the upper row's stays.
        if (text.size() > longest.size())
            longest = text;
    }
    QGuiApplication::restoreOverrideCursor();
    return longest;
}

void CRegList::AutoSizeColumn(int column)
{
    if (column < 0 || column >= kColumnCount)
        return;
    int width = 0;
    if (column == kThreadColumn) {
        width = EnThreadProperty != 0 ? kListImagePixels + CRegList::kPropertyStripPixels : kListImagePixels;
    } else if (column == kIconColumn) {
        width = 3 * characterWidth_;
    } else {
        const QString longest = FindLongestCellText(column).left(kMaxMeasuredCharacters);
        if (!longest.isEmpty()) {
            const int measured
                = QFontMetrics(EnUnreadItemColor != 0 ? viewFont_ : viewBoldFont_).horizontalAdvance(longest);
            width = measured > 0 ? characterWidth_ + measured + 4 : 0;
        }
    }
    if (width == 0)
        return;
    header()->resizeSection(column, width);
    OnColumnWidthChanged(column);
}
