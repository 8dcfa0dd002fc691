// The user's own pictures for the fixed-text pane: one .bmp file for each picture, in the template
// folder, 16 x 16 with white as the transparent colour.

#include "shell/main_frame.h"

#include "editor/view/usual_item_images_window.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"

#include <QColor>

#include <algorithm>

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

// A file and its place; the item pictures fill a second place as well (-1: none).
struct IconFile {
    const char16_t* name;
    UsualItemImage position;
    int secondPosition;
};

}  // namespace

void CMainFrame::LoadCustomIcons()
{
    UsualItemImages& list = TheUsualItemImages();
    list = UsualItemImages();
    if (EnUICustomIcon == 0 || DataFolders.templateFolder.isEmpty())
        return;
    const IconFile files[] = {
        {u"uadrc.bmp", UsualImageAddressesClosed, -1},
        {u"uadro.bmp", UsualImageAddressesOpen, -1},
        {u"e1adrc.bmp", UsualImageList1Closed, -1},
        {u"e1adro.bmp", UsualImageList1Open, -1},
        {u"e2adrc.bmp", UsualImageList2Closed, -1},
        {u"e2adro.bmp", UsualImageList2Open, -1},
        {u"adri.bmp", UsualImageAddressItem, -1},
        {u"adrg.bmp", UsualImageAddressGroup, -1},
        {u"tsubc.bmp", UsualImageSubjectsClosed, -1},
        {u"tsubo.bmp", UsualImageSubjectsOpen, -1},
        {u"tsubi.bmp", UsualImageSubjectItem, UsualImageSubjectItemSelected},
        {u"tbodyc.bmp", UsualImageBodiesClosed, -1},
        {u"tbodyo.bmp", UsualImageBodiesOpen, -1},
        {u"tbodyi.bmp", UsualImageBodyItem, UsualImageBodyItemSelected},
    };
    for (const IconFile& file : files) {
        QImage loaded;
        if (!LoadBitmapFileHandle(DataFolders.templateFolder + QString::fromUtf16(file.name), loaded))
            continue;
        const QImage cell = UsualItemCell(loaded);
        list.images[size_t(file.position)] = cell;
        if (file.secondPosition >= 0)
            list.images[size_t(file.secondPosition)] = cell;
    }
    list.ownAddressItemImage = !list.images[UsualImageAddressItem].isNull();
    list.ownAddressGroupImage = !list.images[UsualImageAddressGroup].isNull();
}
