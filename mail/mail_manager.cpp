#include "mail_manager.h"

CMailManeger& TheMailManager()
{
    static CMailManeger manager;
    return manager;
}
