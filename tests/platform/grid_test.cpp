// The advanced string grid: check boxes that move with their rows, the
// keyboard adding, inserting and deleting rows (and raising the auto-row
// events), editors refusing what they do not take, banded rows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Grids.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {
namespace {

class AdvGrid : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.FixedCols = 0;
        grid.Options |= 1u << unsigned(TGridOption::goEditing);
        TGridNavigation& nav = *grid.Navigation();
        nav.AllowInsertRow = nav.AllowDeleteRow = nav.AdvanceOnEnter = nav.AdvanceInsert = true;
        grid.OnAutoAddRow = Bind<&AdvGrid::Added>(this);
        grid.OnAutoInsertRow = Bind<&AdvGrid::Inserted>(this);
        grid.OnGetEditorType = Bind<&AdvGrid::Editor>(this);
        for (int r = 1; r < 3; ++r) {
            grid.SetCell(1, r, "row" + std::to_string(r));
            grid.AddCheckBox(0, r, r == 2);
        }
    }
    void Added(TObject*, int row) { added.push_back(row); }
    void Inserted(TObject*, int row) { inserted.push_back(row); }
    void Editor(TObject*, int col, int, TEditorType& editor) {
        if (col != 2) return;
        editor = TEditorType::edComboList;
        grid.AddComboString("Warn");
        grid.AddComboString("AutoCorrect");
    }

    TAdvStringGrid grid;
    std::vector<int> added, inserted;
};

TEST_F(AdvGrid, KeyboardAddsInsertsAndDeletesRowsWithTheirBoxes) {
    grid.MoveTo(0, 2);
    ASSERT_TRUE(grid.KeyDown(VK_DOWN, 0));  // past the last row: a new one
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(added, std::vector<int>{3});
    EXPECT_EQ(grid.Row, 3);
    EXPECT_FALSE(grid.HasCheckBox(0, 3));

    grid.MoveTo(0, 1);
    ASSERT_TRUE(grid.KeyDown(VK_INSERT, 0));  // before the cursor's row
    EXPECT_EQ(inserted, std::vector<int>{1});
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.Cell(1, 2), "row1");
    EXPECT_FALSE(grid.HasCheckBox(0, 1));
    EXPECT_TRUE(grid.HasCheckBox(0, 2));
    EXPECT_FALSE(grid.GetCheckBoxState(0, 2));
    EXPECT_TRUE(grid.GetCheckBoxState(0, 3));  // the checked box moved with "row2"

    grid.MoveTo(0, 2);
    EXPECT_FALSE(grid.KeyDown(VK_DELETE, 0));  // Delete alone edits, it deletes no row
    ASSERT_TRUE(grid.KeyDown(VK_DELETE, ssCtrl));
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(1, 2), "row2");
    EXPECT_TRUE(grid.GetCheckBoxState(0, 2));

    // Enter on the last cell of the last row adds a row too.
    grid.MoveTo(2, 3);
    ASSERT_TRUE(grid.KeyDown(VK_RETURN, 0));
    EXPECT_EQ(added, (std::vector<int>{3, 4}));
    EXPECT_EQ(grid.Row, 4);
    EXPECT_EQ(grid.Col, 0);
}

TEST_F(AdvGrid, RowsCanAllGoAndComeBackBelowTheHeader) {
    for (int i = 0; i < 2; ++i) {
        grid.MoveTo(0, 1);
        ASSERT_TRUE(grid.KeyDown(VK_DELETE, ssCtrl));
    }
    EXPECT_EQ(grid.RowCount(), 1);
    ASSERT_TRUE(grid.KeyDown(VK_INSERT, 0));
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(inserted, std::vector<int>{1});
    EXPECT_FALSE(grid.HasCheckBox(0, 1));  // no box left over from the deleted rows
}

TEST_F(AdvGrid, EditorsRefuseWhatTheyDoNotTake) {
    EXPECT_THROW(grid.EditCell(2, 1, "Warn"), EGridEditError);  // a list takes no typing
    EXPECT_THROW(grid.ChooseCell(2, 1, "warn"), EGridEditError);  // items match exactly
    grid.ChooseCell(2, 1, "AutoCorrect");
    EXPECT_EQ(grid.Cell(2, 1), "AutoCorrect");
    EXPECT_THROW(grid.ChooseCell(1, 1, "x"), EGridEditError);  // no list in a text column
    EXPECT_THROW(grid.EditCell(1, 0, "x"), EGridEditError);    // the header row
    grid.EditCell(1, 1, "typed");
    EXPECT_EQ(grid.Cell(1, 1), "typed");
    grid.ToggleCheckBox(0, 1);
    EXPECT_TRUE(grid.GetCheckBoxState(0, 1));
    EXPECT_THROW(grid.ToggleCheckBox(1, 1), EGridEditError);
    // Shrinking the grid drops the boxes of the rows that went.
    grid.SetRowCount(2);
    grid.SetRowCount(3);
    EXPECT_FALSE(grid.HasCheckBox(0, 2));
}

TEST_F(AdvGrid, BandsAlternateBelowTheHeader) {
    grid.Bands = true;
    grid.SetRowCount(5);
    EXPECT_EQ(grid.RowColor(0), clBtnFace);
    EXPECT_EQ(grid.RowColor(1), clInfoBk);
    EXPECT_EQ(grid.RowColor(2), clWindow);
    EXPECT_EQ(grid.RowColor(3), clInfoBk);
}

}  // namespace
}  // namespace qv
