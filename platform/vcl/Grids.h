// String grids: a table of text cells with fixed header rows and columns.
#pragma once

#include <string>
#include <vector>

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

private:
    void Resize();
    int colCount_ = 5, rowCount_ = 5;
    std::vector<std::string> cells_;  // row by row
};

}  // namespace qv
