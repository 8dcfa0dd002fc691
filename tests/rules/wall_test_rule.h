/*
 * Builds a filter rule already switched on; with only an action, an item and a pattern it has one
 * condition, and the second item, pattern and both option words stay zero or empty.
 */
#pragma once
// An enabled server-filter rule for the filter's tests.

#include "rules/filter/wall_maneger.h"

inline WallRule WallTestRule(int action, int item1, const QString& pattern1, int options1 = 0,
                             int conjunction = DistOneCondition, int item2 = 0, const QString& pattern2 = {},
                             int options2 = 0)
{
    WallRule rule;
    rule.Enabled = 1;
    rule.WallAction = action;
    rule.Item1 = item1;
    rule.Pattern1 = pattern1;
    rule.Options1 = options1;
    rule.Conjunction = conjunction;
    rule.Item2 = item2;
    rule.Pattern2 = pattern2;
    rule.Options2 = options2;
    return rule;
}
