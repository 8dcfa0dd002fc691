/*
 * Hands out the process's single image list, built on first call.
 */
#include "editor/view/usual_item_images.h"

UsualItemImages& TheUsualItemImages()
{
    static UsualItemImages images;
    return images;
}
