#include "folder_tree_fixture.h"

using namespace folder_tree_test;

namespace {

using FolderTreeFilling = FolderTreeFixture;

TEST_F(FolderTreeFilling, Smoke)
{
    Open();
    ExpectSlotInvariants(*tree);
}

}  // namespace
