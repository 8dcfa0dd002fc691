/*
 * Supplies the one shared manager, constructed on the first TheAdrManeger() call.
 */
#include "addressbook/adr_maneger.h"

CAdrManeger::CAdrManeger() = default;
CAdrManeger::~CAdrManeger() = default;

CAdrManeger& TheAdrManeger()
{
    static CAdrManeger manager;
    return manager;
}
