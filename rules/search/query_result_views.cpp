/*
 * Keeps the installed views and the open result window's focus handle for the whole program.
 */
#include "rules/search/query_result_views.h"

#include "platform/seam.h"

namespace {

platform::Seam<QueryResultViews> queryResultViewsSeam{"QueryResultViews"};
// Not owned: whoever registers a handle must set null before that object dies, or
// FocusQueryResultList calls through a dangling pointer.
QueryResultFocus* openResultFocus = nullptr;

}  // namespace

QueryResultViews* TheQueryResultViews()
{
    return queryResultViewsSeam.Get();
}

QueryResultViews* SetQueryResultViews(QueryResultViews* views)
{
    return queryResultViewsSeam.Set(views);
}

QueryResultFocus* OpenQueryResultFocus()
{
    return openResultFocus;
}

void SetOpenQueryResultFocus(QueryResultFocus* focus)
{
    openResultFocus = focus;
}

bool FocusQueryResultList()
{
    if (!openResultFocus)
        return false;
    openResultFocus->FocusResultList();
    return true;
}
