/*
 * Keeps a table of text cells in one flat vector and builds on it an advanced grid with check
 * boxes, combo choices and keyboard handling. Typing and choosing first ask CanEditCell, then
 * EditorType, and only then move the cursor and write, so a refused edit leaves cell and cursor
 * alone. Check boxes live in a map of their own, keyed by row and column, which must be shifted or
 * cut whenever rows come or go. KeyDown moves the cursor and adds or deletes rows as the
 * navigation object allows.
 */
#include "platform/vcl/Grids.h"

#include <algorithm>

#include "platform/vcl/ShortCuts.h"

namespace qv {

QV_CLASS_IMPL(TStringGrid, TCustomControl)
QV_CLASS_IMPL(TGridNavigation, TPersistent)
QV_CLASS_IMPL(TAdvStringGrid, TStringGrid)

QV_DEFINE_ENUM(TGridOption, "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
               "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving", "goEditing",
               "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking")
QV_DEFINE_ENUM(TEditorType, "edNormal", "edComboEdit", "edComboList", "edCheckBox")
QV_DEFINE_ENUM(TInsertPosition, "pInsertBefore", "pInsertAfter")
QV_DEFINE_ENUM(TAdvanceDirection, "adLeftRight", "adTopBottom")

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner) {
    Color = clWindow;
    Resize();
}

void TStringGrid::SetColCount(int n) {
    if (n < 1) throw EListError("A grid needs at least one column");
    // A cell's index depends on the column count, so the table is rebuilt from a copy. Going from
    // 5 columns to 3, the cell at column 2, row 1 moves from index 1 * 5 + 2 = 7 to 1 * 3 + 2 = 5.
    // Text in dropped columns is lost; new columns start empty.
    std::vector<std::string> old = cells_;
    int oldCols = colCount_;
    colCount_ = n;
    cells_.assign(size_t(colCount_) * size_t(rowCount_), {});
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < std::min(oldCols, n); ++c) cells_[size_t(r * n + c)] = old[size_t(r * oldCols + c)];
    Changed("ColCount");
}

void TStringGrid::SetRowCount(int n) {
    if (n < 1) throw EListError("A grid needs at least one row");
    const int old = rowCount_;
    // The count is set first because Resize and the RowCountChanged overrides read it. Rows are
    // added or cut at the end only, so the remaining cells keep their index.
    rowCount_ = n;
    Resize();
    if (old != n) RowCountChanged(old);
    Changed("RowCount");
}

void TStringGrid::Resize() { cells_.resize(size_t(colCount_) * size_t(rowCount_)); }

void TStringGrid::InsertGridRow(int row) {
    if (row < 0 || row > rowCount_) throw EListError("Grid row index out of range (" + std::to_string(row) + ")");
    cells_.insert(cells_.begin() + ptrdiff_t(size_t(row) * size_t(colCount_)), size_t(colCount_), std::string());
    ++rowCount_;
    // rowCount_ - 1 is the count before the insertion, so the cursor moves only if it stood on an
    // existing row. It stays with its text: inserting at 2 with the cursor on 3 puts it on 4.
    if (Row >= row && Row < rowCount_ - 1) ++Row;
    Changed("RowCount");
}

void TStringGrid::DeleteGridRow(int row) {
    if (row < 0 || row >= rowCount_ || rowCount_ <= 1)
        throw EListError("Grid row index out of range (" + std::to_string(row) + ")");
    auto first = cells_.begin() + ptrdiff_t(size_t(row) * size_t(colCount_));
    cells_.erase(first, first + colCount_);
    --rowCount_;
    // When the cursor's own row is deleted, Row then names the row that moved up; it is pulled
    // back only if there is none.
    if (Row >= rowCount_) Row = rowCount_ - 1;
    Changed("RowCount");
}

std::string TStringGrid::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return {};
    return cells_[size_t(row * colCount_ + col)];
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        throw EListError("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
    cells_[size_t(row * colCount_ + col)] = text;
    Changed("Cells");
}

int TStringGrid::ColWidth(int col) const {
    // The map holds only widths that were set, so a later change of DefaultColWidth still reaches
    // the other columns.
    auto it = colWidths_.find(col);
    return it == colWidths_.end() ? DefaultColWidth : it->second;
}

void TStringGrid::SetColWidth(int col, int width) {
    colWidths_[col] = width;
    Changed("ColWidths");
}

QV_PUBLISHED(TStringGrid) {
    PublishControl(PropertyTable(TStringGrid::StaticClass()), cpWindowed, clWindow, true);
    p.Prop("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount).Def(5).Range(1, 1 << 20);
    p.Field("DefaultColWidth", &TStringGrid::DefaultColWidth).Def(64);
    p.Field("DefaultRowHeight", &TStringGrid::DefaultRowHeight).Def(24);
    p.Field("FixedCols", &TStringGrid::FixedCols).Def(1);
    p.Field("FixedRows", &TStringGrid::FixedRows).Def(1);
    // 0x1F sets the five lowest options, goFixedVertLine to goRangeSelect. The Def values here
    // repeat the initial values in the class, so the two must change together.
    p.SetField("Options", &TStringGrid::Options, EnumTypeInfo<TGridOption>(), "TGridOptions").Def(0x1F);
    p.Prop("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount).Def(5).Range(1, 1 << 20);
    p.BagEvents({"OnSelectCell", "OnDrawCell", "OnSetEditText"});
    p.Creatable();
}

// --- TAdvStringGrid ----------------------------------------------------------------
QV_PUBLISHED(TGridNavigation) {
    p.Field("AllowInsertRow", &TGridNavigation::AllowInsertRow).Def(false);
    p.Field("AllowDeleteRow", &TGridNavigation::AllowDeleteRow).Def(false);
    p.Field("AdvanceOnEnter", &TGridNavigation::AdvanceOnEnter).Def(false);
    p.Field("AdvanceInsert", &TGridNavigation::AdvanceInsert).Def(false);
    p.Field("AdvanceDirection", &TGridNavigation::AdvanceDirection).Def(0);
    p.Field("InsertPosition", &TGridNavigation::InsertPosition).Def(0);
}

TAdvStringGrid::TAdvStringGrid(TComponent* owner)
    : TStringGrid(owner), navigation_(std::make_unique<TGridNavigation>()) {}

TAdvStringGrid::~TAdvStringGrid() = default;

TColor TAdvStringGrid::RowColor(int row) const {
    if (row < FixedRows) return clBtnFace;
    // The sum of the counts is the divisor below, so zero has to be turned away here.
    if (!Bands || BandPrimaryCount + BandSecondaryCount <= 0) return Color;
    // With one fixed row, two primary rows and one secondary, row 3 gives (3 - 1) % 3 = 2,
    // secondary, and row 4 gives 0, primary again.
    const int at = (row - FixedRows) % (BandPrimaryCount + BandSecondaryCount);
    return at < BandPrimaryCount ? BandPrimaryColor : BandSecondaryColor;
}

void TAdvStringGrid::AddCheckBox(int col, int row, bool state) {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        throw EListError("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
    checks_[{row, col}] = state;
    Changed("Cells");
}

void TAdvStringGrid::RemoveCheckBox(int col, int row) {
    checks_.erase({row, col});
    Changed("Cells");
}

bool TAdvStringGrid::HasCheckBox(int col, int row) const { return checks_.count({row, col}) != 0; }

bool TAdvStringGrid::GetCheckBoxState(int col, int row) const {
    auto it = checks_.find({row, col});
    return it != checks_.end() && it->second;
}

void TAdvStringGrid::SetCheckBoxState(int col, int row, bool state) {
    auto it = checks_.find({row, col});
    if (it == checks_.end()) throw EGridEditError("The cell (" + std::to_string(col) + ", " + std::to_string(row) + ") has no check box");
    it->second = state;
    Changed("Cells");
}

void TAdvStringGrid::RowCountChanged(int oldCount) {
    (void)oldCount;
    // Keys sort by row first, so everything from (RowCount(), 0) on belongs to rows that are gone.
    // SetRowCount leads here; inserting or deleting a single row does not, and those methods
    // adjust the map themselves.
    checks_.erase(checks_.lower_bound({RowCount(), 0}), checks_.end());
}

bool TAdvStringGrid::CanEditCell(int col, int row) {
    if (col < FixedCols || row < FixedRows || col >= ColCount() || row >= RowCount()) return false;
    // goEditing is only the starting answer, which the handler may turn either way. Fixed cells
    // and cells outside the grid are refused before it is asked.
    bool can = HasOption(TGridOption::goEditing);
    // This event takes row before column, while OnGetEditorType takes column before row.
    if (OnCanEditCell) OnCanEditCell(this, row, col, can);
    return can;
}

TEditorType TAdvStringGrid::EditorType(int col, int row) {
    // The list is emptied so that the handler fills it for this cell alone; items from the cell
    // asked about before would otherwise remain. A call therefore changes ComboItems().
    ClearComboString();
    TEditorType editor = HasCheckBox(col, row) ? TEditorType::edCheckBox : TEditorType::edNormal;
    if (OnGetEditorType) OnGetEditorType(this, col, row, editor);
    return editor;
}

namespace {
std::string CellName(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }
}  // namespace

void TAdvStringGrid::EditCell(int col, int row, const std::string& text) {
    if (!CanEditCell(col, row)) throw EGridEditError("The cell " + CellName(col, row) + " cannot be edited");
    switch (EditorType(col, row)) {
    case TEditorType::edComboList:
        throw EGridEditError("The cell " + CellName(col, row) + " takes a choice from its list, not typing");
    case TEditorType::edCheckBox:
        throw EGridEditError("The cell " + CellName(col, row) + " holds a check box");
    default: break;
    }
    MoveTo(col, row);
    SetCell(col, row, text);
}

void TAdvStringGrid::ChooseCell(int col, int row, const std::string& item) {
    if (!CanEditCell(col, row)) throw EGridEditError("The cell " + CellName(col, row) + " cannot be edited");
    const TEditorType editor = EditorType(col, row);
    if (editor != TEditorType::edComboList && editor != TEditorType::edComboEdit)
        throw EGridEditError("The cell " + CellName(col, row) + " has no drop-down list");
    bool listed = false;
    // EditorType has just refilled the list for this cell, so the check must follow that call.
    // With an empty list every choice is refused.
    for (int i = 0; i < comboItems_.Count(); ++i) listed = listed || comboItems_[i] == item;
    if (!listed)
        throw EGridEditError("The list of the cell " + CellName(col, row) + " has no item \"" + item + "\"");
    MoveTo(col, row);
    SetCell(col, row, item);
}

void TAdvStringGrid::ToggleCheckBox(int col, int row) {
    if (!HasCheckBox(col, row)) throw EGridEditError("The cell " + CellName(col, row) + " has no check box");
    // CanEditCell refuses all fixed cells, so boxes in the fixed columns below the header are let
    // through here, whatever goEditing says. MoveTo accepts those columns too.
    if (!CanEditCell(col, row) && !(col < FixedCols && row >= FixedRows))
        throw EGridEditError("The cell " + CellName(col, row) + " cannot be edited");
    MoveTo(col, row);
    SetCheckBoxState(col, row, !GetCheckBoxState(col, row));
}

void TAdvStringGrid::MoveTo(int col, int row) {
    if (col < 0 || col >= ColCount() || row < FixedRows || row >= RowCount())
        throw EGridEditError("The grid has no cell " + CellName(col, row) + " below its header");
    Col = col;
    Row = row;
    Changed("Row");
}

void TAdvStringGrid::InsertRowAt(int row) {
    InsertGridRow(row);
    std::map<std::pair<int, int>, bool> moved;
    // Map keys cannot be changed in place, so a new map is built. Boxes at or below the new row go
    // down by one: inserting at 2 turns key (3, 1) into (4, 1).
    for (const auto& [at, state] : checks_) moved[{at.first >= row ? at.first + 1 : at.first, at.second}] = state;
    checks_ = std::move(moved);
}

void TAdvStringGrid::AddRowAtEnd() {
    const int row = RowCount();
    InsertRowAt(row);
    Row = row;
    if (OnAutoAddRow) OnAutoAddRow(this, row);
}

void TAdvStringGrid::DeleteRowAt(int row) {
    DeleteGridRow(row);
    std::map<std::pair<int, int>, bool> moved;
    for (const auto& [at, state] : checks_) {
        if (at.first == row) continue;
        moved[{at.first > row ? at.first - 1 : at.first, at.second}] = state;
    }
    checks_ = std::move(moved);
    // With no data row left the cursor stays in the header: deleting row 1 of two, with one fixed
    // row, leaves Row at 0. The Insert key allows for that.
    if (Row < FixedRows && RowCount() > FixedRows) Row = FixedRows;
    if (OnRowDeleted) OnRowDeleted(this);
}

void TAdvStringGrid::Advance() {
    const int firstCol = FixedCols, lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    const bool leftRight = navigation_->AdvanceDirection == TAdvanceDirection::adLeftRight;
    const bool atEnd = leftRight ? (Col >= lastCol && Row >= lastRow) : (Row >= lastRow && Col >= lastCol);
    if (atEnd) {
        // The cursor stays where it is, though KeyDown still reports the key as used.
        if (!navigation_->AdvanceInsert) return;
        AddRowAtEnd();
        Col = leftRight ? firstCol : Col;
        return;
    }
    // The end was handled above, so a next cell exists. In a 5 by 5 grid with one fixed row and
    // column, column 4, row 2 leads to column 1, row 3; in top-to-bottom order, column 2, row 4
    // leads to column 3, row 1.
    if (leftRight) {
        if (Col < lastCol) ++Col;
        else {
            Col = firstCol;
            ++Row;
        }
    } else {
        if (Row < lastRow) ++Row;
        else {
            Row = FixedRows;
            ++Col;
        }
    }
}

bool TAdvStringGrid::KeyDown(uint16_t key, unsigned shift) {
    const bool ctrl = shift & ssCtrl;
    switch (key) {
    case VK_DOWN:
        if (Row + 1 < RowCount()) {
            ++Row;
        } else if (navigation_->AllowInsertRow) {
            AddRowAtEnd();
        } else {
            return false;
        }
        break;
    case VK_UP:
        if (Row <= FixedRows) return false;
        --Row;
        break;
    case VK_LEFT:
        // The arrows may enter the fixed columns, down to column 0, but Up stops below the fixed
        // rows.
        if (Col <= 0) return false;
        --Col;
        break;
    case VK_RIGHT:
        if (Col + 1 >= ColCount()) return false;
        ++Col;
        break;
    case VK_RETURN:
        if (!navigation_->AdvanceOnEnter) return false;
        Advance();
        break;
    case VK_INSERT: {
        if (!navigation_->AllowInsertRow) return false;
        const bool before = navigation_->InsertPosition == TInsertPosition::pInsertBefore;
        // With only the header left, the new row comes below it.
        const int row = RowCount() <= FixedRows ? FixedRows : before ? Row : Row + 1;
        InsertRowAt(row);
        // When inserting before, InsertGridRow has pushed the cursor down with its old row, so it
        // is set back onto the new one.
        Row = row;
        if (OnAutoInsertRow) OnAutoInsertRow(this, row);
        break;
    }
    case VK_DELETE:
        // Without Ctrl the key counts as unused. The row test protects the header, where the
        // cursor lies once the last data row is gone.
        if (!ctrl || !navigation_->AllowDeleteRow || Row < FixedRows || Row >= RowCount()) return false;
        DeleteRowAt(Row);
        break;
    default: return false;
    }
    // Each used key ends here, column moves included; unused keys returned false above.
    Changed("Row");
    return true;
}

QV_PUBLISHED(TAdvStringGrid) {
    // Navigation has a getter but no setter, as the grid owns the object; its properties are
    // changed in place.
    p.Add<TGridNavigation*>("Navigation", [](TObject* o) { return static_cast<TAdvStringGrid*>(o)->Navigation(); },
                            nullptr);
    p.Field("Bands", &TAdvStringGrid::Bands).Def(false);
    p.Field("BandPrimaryColor", &TAdvStringGrid::BandPrimaryColor).Type("TColor").Idents(ColorIdents()).NoDefault();
    p.Field("BandSecondaryColor", &TAdvStringGrid::BandSecondaryColor).Type("TColor").Idents(ColorIdents()).NoDefault();
    p.Field("BandPrimaryCount", &TAdvStringGrid::BandPrimaryCount).Def(1);
    p.Field("BandSecondaryCount", &TAdvStringGrid::BandSecondaryCount).Def(1);
    p.Field("OnCanEditCell", &TAdvStringGrid::OnCanEditCell);
    p.Field("OnGetEditorType", &TAdvStringGrid::OnGetEditorType);
    p.Field("OnAutoAddRow", &TAdvStringGrid::OnAutoAddRow);
    p.Field("OnAutoInsertRow", &TAdvStringGrid::OnAutoInsertRow);
    p.Field("OnRowDeleted", &TAdvStringGrid::OnRowDeleted);
    p.Creatable();
}

}  // namespace qv
