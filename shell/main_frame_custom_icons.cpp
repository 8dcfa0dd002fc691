// The user's own pictures for the fixed-text pane: one .bmp file for each picture, in the template
// folder, 16 x 16 with white as the transparent colour.

#include "shell/main_frame.h"

#include "editor/view/usual_item_images_window.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"

#include <QColor>

namespace {

constexpr int kUsualImagePixels = 16;

// The first 16 x 16 cell of a loaded picture, white made transparent; a smaller picture is placed
// at the top left of a transparent cell.
QImage UsualItemCell(const QImage& loaded)
{
    QImage cell(kUsualImagePixels, kUsualImagePixels, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    const QImage source = loaded.convertToFormat(QImage::Format_ARGB32);
    const int width = std::min(source.width(), kUsualImagePixels);
    const int height = std::min(source.height(), kUsualImagePixels);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = source.pixel(x, y);
            if ((pixel | 0xFF000000u) != white)
                cell.setPixel(x, y, pixel | 0xFF000000u);
        }
    }
    return cell;
}

struct IconFile {
    const char16_t* name;
    std::initializer_list<UsualItemImage> positions;
};

}  // namespace

void CMainFrame::LoadCustomIcons()
{
    UsualItemImages& list = TheUsualItemImages();
    list = UsualItemImages();
    if (EnUICustomIcon == 0 || DataFolders.templateFolder.isEmpty())
        return;
    const IconFile files[] = {
        {u"uadrc.bmp", {UsualImageAddressesClosed}},
        {u"uadro.bmp", {UsualImageAddressesOpen}},
        {u"e1adrc.bmp", {UsualImageList1Closed}},
        {u"e1adro.bmp", {UsualImageList1Open}},
        {u"e2adrc.bmp", {UsualImageList2Closed}},
        {u"e2adro.bmp", {UsualImageList2Open}},
        {u"adri.bmp", {UsualImageAddressItem}},
        {u"adrg.bmp", {UsualImageAddressGroup}},
        {u"tsubc.bmp", {UsualImageSubjectsClosed}},
        {u"tsubo.bmp", {UsualImageSubjectsOpen}},
        {u"tsubi.bmp", {UsualImageSubjectItem, UsualImageSubjectItemSelected}},
        {u"tbodyc.bmp", {UsualImageBodiesClosed}},
        {u"tbodyo.bmp", {UsualImageBodiesOpen}},
        {u"tbodyi.bmp", {UsualImageBodyItem, UsualImageBodyItemSelected}},
    };
    for (const IconFile& file : files) {
        QImage loaded;
        if (!LoadBitmapFileHandle(DataFolders.templateFolder + QString::fromUtf16(file.name), loaded))
            continue;
        const QImage cell = UsualItemCell(loaded);
        for (const UsualItemImage position : file.positions)
            list.images[size_t(position)] = cell;
    }
    list.ownAddressItemImage = !list.images[UsualImageAddressItem].isNull();
    list.ownAddressGroupImage = !list.images[UsualImageAddressGroup].isNull();
}
