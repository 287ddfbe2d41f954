// String grids: a table of text cells with fixed header rows and columns,
// and the advanced grid with check boxes in cells, drop-down list editors,
// editing, keyboard navigation that adds and inserts rows, and banded rows.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"

namespace qv {

enum class TGridOption : uint8_t { goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                   goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving,
                                   goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking };
QV_DECLARE_ENUM(TGridOption)

class TStringGrid : public TCustomControl {
    QV_CLASS(TStringGrid)
public:
    explicit TStringGrid(TComponent* owner = nullptr);
    int ColCount() const { return colCount_; }
    void SetColCount(int n);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int n);
    int FixedCols = 1, FixedRows = 1;
    int DefaultColWidth = 64, DefaultRowHeight = 24;
    uint32_t Options = 0x1F;  // the fixed and inner lines, range selection
    int Col = 1, Row = 1;
    // Cells outside the grid read as "" and raise when written.
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    // A column's width (DefaultColWidth until set).
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    bool HasOption(TGridOption option) const { return Options & (1u << unsigned(option)); }

protected:
    // A new empty row at index `row` (0..RowCount), the rows from there on
    // moving down; and the removal of one row.
    void InsertGridRow(int row);
    void DeleteGridRow(int row);
    // The row count changed from oldCount (rows at or past the new count
    // are gone).
    virtual void RowCountChanged(int oldCount) { (void)oldCount; }

private:
    void Resize();
    int colCount_ = 5, rowCount_ = 5;
    std::vector<std::string> cells_;  // row by row
    std::map<int, int> colWidths_;
};

// How a cell is edited.
enum class TEditorType : uint8_t { edNormal, edComboEdit, edComboList, edCheckBox };
QV_DECLARE_ENUM(TEditorType)
enum class TInsertPosition : uint8_t { pInsertBefore, pInsertAfter };
QV_DECLARE_ENUM(TInsertPosition)
enum class TAdvanceDirection : uint8_t { adLeftRight, adTopBottom };
QV_DECLARE_ENUM(TAdvanceDirection)

// What the keyboard may do to the rows of an advanced grid.
class TGridNavigation : public TPersistent {
    QV_CLASS(TGridNavigation)
public:
    // Down on the last row adds a row at the end; Insert inserts one at
    // the cursor (before or after its row, InsertPosition).
    bool AllowInsertRow = false;
    // Ctrl+Delete deletes the cursor's row.
    bool AllowDeleteRow = false;
    // Enter moves to the next cell (AdvanceDirection)...
    bool AdvanceOnEnter = false;
    // ...and on the last cell of the last row adds a row.
    bool AdvanceInsert = false;
    TAdvanceDirection AdvanceDirection = TAdvanceDirection::adLeftRight;
    TInsertPosition InsertPosition = TInsertPosition::pInsertBefore;
};

// A grid refused an edit: the cell may not be edited, or a drop-down list
// does not hold the text.
class EGridEditError : public Exception { using Exception::Exception; };

using TCanEditCellEvent = TEvent<TObject*, int /*row*/, int /*col*/, bool& /*canEdit*/>;
using TGetEditorTypeEvent = TEvent<TObject*, int /*col*/, int /*row*/, TEditorType& /*editor*/>;
using TAutoRowEvent = TEvent<TObject*, int /*row*/>;

class TAdvStringGrid : public TStringGrid {
    QV_CLASS(TAdvStringGrid)
public:
    explicit TAdvStringGrid(TComponent* owner = nullptr);
    ~TAdvStringGrid() override;

    TGridNavigation* Navigation() const { return navigation_.get(); }
    // Banded rows: below the fixed rows, BandPrimaryCount rows in
    // BandPrimaryColor, then BandSecondaryCount in BandSecondaryColor, ...
    bool Bands = false;
    TColor BandPrimaryColor = clInfoBk, BandSecondaryColor = clWindow;
    int BandPrimaryCount = 1, BandSecondaryCount = 1;
    // The background a renderer paints the row with.
    TColor RowColor(int row) const;

    // --- cell check boxes.
    void AddCheckBox(int col, int row, bool state);
    void RemoveCheckBox(int col, int row);
    bool HasCheckBox(int col, int row) const;
    // The box's state; false for a cell without one.
    bool GetCheckBoxState(int col, int row) const;
    void SetCheckBoxState(int col, int row, bool state);

    // --- the items of the drop-down list editor (OnGetEditorType fills
    // them for the cell being edited).
    void ClearComboString() { comboItems_.Clear(); }
    void AddComboString(const std::string& s) { comboItems_.Add(s); }
    const TStringList& ComboItems() const { return comboItems_; }

    // --- what a user does.  Each raises EGridEditError when the grid
    // refuses it.
    // Whether the cell may be edited and with which editor.
    bool CanEditCell(int col, int row);
    TEditorType EditorType(int col, int row);
    // Types TEXT into a cell with a text editor (or a drop-down list that
    // allows typing).
    void EditCell(int col, int row, const std::string& text);
    // Chooses an item of the cell's drop-down list.
    void ChooseCell(int col, int row, const std::string& item);
    // Clicks the cell's check box.
    void ToggleCheckBox(int col, int row);
    // Moves the cursor (within the grid, below the fixed rows).
    void MoveTo(int col, int row);
    // A key pressed on the grid: the arrows, Enter, Insert, Ctrl+Delete.
    // True when the grid used it.
    bool KeyDown(uint16_t key, unsigned shift);

    TCanEditCellEvent OnCanEditCell;
    TGetEditorTypeEvent OnGetEditorType;
    TAutoRowEvent OnAutoAddRow, OnAutoInsertRow;
    TNotifyEvent OnRowDeleted;

protected:
    void RowCountChanged(int oldCount) override;

private:
    void InsertRowAt(int row);
    void AddRowAtEnd();
    void DeleteRowAt(int row);
    void Advance();

    std::unique_ptr<TGridNavigation> navigation_;
    std::map<std::pair<int, int>, bool> checks_;  // (row, col) -> state
    TStringList comboItems_;
};

}  // namespace qv
