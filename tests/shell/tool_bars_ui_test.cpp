// The frame's bar kinds that keep some commands' buttons enabled whatever the commands' own
// update says.

#include "shell/tool_bars.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The bar's class decides along with the command: 57600 is kept on the CToolStyleBar but not on
// the CTesmoToolBar, and 32911 the other way round. A plain QToolBar keeps neither.
TEST(ToolBarKinds, KeepTheirListedCommandsEnabled)
{
    CToolStyleBar edit(u"編集"_s);
    CTesmoToolBar plain(u"online"_s);
    QToolBar other(u"メール"_s);
    struct Row {
        const QToolBar* bar;
        int command;
        bool kept;
    };
    // Neighbouring numbers pin the edges, such as 32916 kept and 32917 not, or 32953 not and 32954
    // kept. The null bar must give false without being dereferenced.
    const Row rows[] = {
        {&edit, 32784, true},   {&edit, 57600, true},   {&edit, 57601, true},   {&edit, 57669, true},
        {&edit, 57602, false},  {&edit, 32911, false},  {&plain, 32911, true},  {&plain, 32916, true},
        {&plain, 32917, false}, {&plain, 32925, false}, {&plain, 32926, true},  {&plain, 32950, true},
        {&plain, 32953, false}, {&plain, 32954, true},  {&plain, 32957, true},  {&plain, 32958, false},
        {&plain, 57600, false}, {&other, 57600, false}, {&other, 32911, false}, {nullptr, 57600, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BarKeepsCommandEnabled(row.bar, row.command), row.kept) << row.command;
}

}  // namespace
