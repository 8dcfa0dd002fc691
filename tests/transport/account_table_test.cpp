#include "transport/account_table.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountTable, HoldsFiftyAccounts) { EXPECT_EQ(kMaxAccounts, 50); }

}  // namespace
