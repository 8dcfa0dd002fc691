/*
 * Returns one shared image list by reference, constructed on first use.
 */
#include "editor/view/usual_item_images_window.h"

UsualItemImages& TheUsualItemImages()
{
    static UsualItemImages images;
    return images;
}
