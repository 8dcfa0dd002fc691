/*
 * Answers size queries from fixed values, without asking the desktop or its scaling.
 */
#include "platform/system_metrics.h"

namespace platform {

int GetSystemMetrics(int metric)
{
    switch (metric) {
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CYSMCAPTION:
        return 15;
    default:
        return 0;
    }
}

}  // namespace platform
