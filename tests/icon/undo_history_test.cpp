// The undo history on the grid alone: how many steps it keeps, and what makes a step.
#include <gtest/gtest.h>

#include "icon/icon_grid.h"
#include "icon/undo_history.h"

namespace kelta {
namespace {

class UndoHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    icon.reset();
    undo_history.reset();
  }
  void TearDown() override { undo_history.reset(); }
};

// The n-th cell of the icon, column by column.
CellRef NthCell(int n) {
  return GridCell(1 + n / 32 % 32, 1 + n % 32);
}

TEST_F(UndoHistoryTest, KeepsTheLastThousandStepsAndDropsTheOldest) {
  constexpr int kSteps = static_cast<int>(kUndoSteps) + 1;
  for (int i = 0; i < kSteps; ++i) {
    NthCell(i) = 0;
    CloseUndoStep();
  }
  for (int i = kSteps - 1; i >= 1; --i)
    ASSERT_EQ(UndoStep().size(), 1u) << i;
  EXPECT_TRUE(UndoStep().empty()); // the first step is gone
  EXPECT_EQ(NthCell(0), 0);
  for (int i = 1; i < kSteps; ++i)
    ASSERT_EQ(NthCell(i), kBlankColor) << i;
  for (int i = 1; i < kSteps; ++i)
    ASSERT_EQ(RedoStep().size(), 1u) << i;
  EXPECT_TRUE(RedoStep().empty());
  for (int i = 0; i < kSteps; ++i)
    ASSERT_EQ(NthCell(i), 0) << i;
}

TEST_F(UndoHistoryTest, AStepKeepsEachCellsFirstValueAndOnlyTheCellsThatEndChanged) {
  GridCell(3, 3) = 4;
  GridCell(3, 3) = 2; // the step still goes back to white
  GridCell(5, 5) = 4;
  GridCell(5, 5) = kBlankColor; // back as it was: not part of the step
  CloseUndoStep();
  const auto undone = UndoStep();
  ASSERT_EQ(undone.size(), 1u);
  EXPECT_EQ(ColumnOf(undone[0]), 3);
  EXPECT_EQ(RowOf(undone[0]), 3);
  EXPECT_EQ(GridCell(3, 3), kBlankColor);
  EXPECT_EQ(RedoStep().size(), 1u);
  EXPECT_EQ(GridCell(3, 3), 2);
}

TEST_F(UndoHistoryTest, AStepThatChangesNothingIsNotKept) {
  GridCell(3, 3) = 4;
  CloseUndoStep();
  GridCell(7, 7) = 1;
  GridCell(7, 7) = kBlankColor;
  ClearIconGrid(); // (3, 3) white again, then back to 4 below
  GridCell(3, 3) = 4;
  CloseUndoStep();
  ASSERT_EQ(UndoStep().size(), 1u); // the first step: (3, 3) white again
  EXPECT_EQ(GridCell(3, 3), kBlankColor);
  EXPECT_TRUE(UndoStep().empty());
}

TEST_F(UndoHistoryTest, IconModifiedFollowsThePictureLastCreatedLoadedOrSaved) {
  GridCell(2, 2) = 4;
  CloseUndoStep();
  icon.IconModified = false; // as a save leaves it
  NoteUnchangedPicture();
  GridCell(2, 2) = 1;
  icon.IconModified = true;
  CloseUndoStep();
  UndoStep();
  EXPECT_FALSE(icon.IconModified);
  UndoStep();
  EXPECT_TRUE(icon.IconModified);
  RedoStep();
  EXPECT_FALSE(icon.IconModified);
}

} // namespace
} // namespace kelta
