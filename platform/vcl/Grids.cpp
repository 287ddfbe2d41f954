#include "platform/vcl/Grids.h"

namespace qv {

QV_CLASS_IMPL(TStringGrid, TCustomControl)

QV_DEFINE_ENUM(TGridOption, "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
               "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving", "goEditing",
               "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking")

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner) {
    Color = clWindow;
    Resize();
}

void TStringGrid::SetColCount(int n) {
    if (n < 1) throw EListError("A grid needs at least one column");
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
    rowCount_ = n;
    Resize();
    Changed("RowCount");
}

void TStringGrid::Resize() { cells_.resize(size_t(colCount_) * size_t(rowCount_)); }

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

QV_PUBLISHED(TStringGrid) {
    PublishControl(PropertyTable(TStringGrid::StaticClass()), cpWindowed, clWindow, true);
    p.Prop("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount).Def(5).Range(1, 1 << 20);
    p.Field("DefaultColWidth", &TStringGrid::DefaultColWidth).Def(64);
    p.Field("DefaultRowHeight", &TStringGrid::DefaultRowHeight).Def(24);
    p.Field("FixedCols", &TStringGrid::FixedCols).Def(1);
    p.Field("FixedRows", &TStringGrid::FixedRows).Def(1);
    p.SetField("Options", &TStringGrid::Options, EnumTypeInfo<TGridOption>(), "TGridOptions").Def(0x1F);
    p.Prop("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount).Def(5).Range(1, 1 << 20);
    p.BagEvents({"OnSelectCell", "OnDrawCell", "OnSetEditText"});
    p.Creatable();
}

}  // namespace qv
