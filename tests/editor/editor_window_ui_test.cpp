// The editing window's creation, binding, sizing, caret and selection.

#include "editor/view/tesmo_ev_window.h"

#include "document_fixture.h"

#include <gtest/gtest.h>

namespace {

class EditorWindowTest : public DocumentTest {};

TEST_F(EditorWindowTest, EmptyDocumentStartsWithTheCaretAtTheOrigin)
{
    auto doc = CTesmoDoc::Create();
    ASSERT_TRUE(doc);
    CTesmoEV window(*doc);
    EXPECT_EQ(window.Caret().column, 0);
    EXPECT_EQ(window.Caret().row, 0);
    EXPECT_FALSE(window.SelectionActive());
}

}  // namespace
