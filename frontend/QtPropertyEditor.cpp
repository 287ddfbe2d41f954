/*
 * Fills a two-column table from a component's property list and writes edited values back. An edit
 * goes first to the Write callback and then, if that is unset or declines, to reflection; either
 * way the table is read again afterwards. The component is held through a watch, and a flag
 * separates the table's own filling from edits by the user.
 */
#include "frontend/QtPropertyEditor.h"

#include <QHeaderView>
#include <QMessageBox>

#include "platform/streaming/TypInfo.h"

namespace qv {

TQtPropertyEditor::TQtPropertyEditor(QWidget* parent) : QTableWidget(parent) {
    setObjectName("ObjectInspector");
    setColumnCount(2);
    setHorizontalHeaderLabels({"Property", "Value"});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    connect(this, &QTableWidget::cellChanged, [this](int row, int column) {
        TComponent* c = Inspected();
        // Refresh fills cells with setItem, which raises this same signal; without the flag each
        // filled value would be written back and start another refresh.
        if (filling_ || column != 1 || !c) return;
        const std::string name = item(row, 0)->text().toStdString();
        for (const TPropInfo* p : GetPropList(c->ClassType()))
            if (p->Name == name) {
                try {
                    const std::string value = item(row, 1)->text().toStdString();
                    if (!Write || !Write(c, p->Name, value)) SetPropValue(c, *p, value);
                } catch (const std::exception& e) {
                    // A rejected value is reported here, and the Refresh below puts the property's
                    // real value back in the cell.
                    QMessageBox::warning(this, "Object Inspector", QString::fromStdString(e.what()));
                }
                break;
            }
        Refresh();
    });
}

void TQtPropertyEditor::Inspect(TComponent* component) {
    watch_.Watch(component);
    Refresh();
}

void TQtPropertyEditor::Refresh() {
    filling_ = true;
    TComponent* c = Inspected();
    std::vector<const TPropInfo*> props;
    if (c)
        for (const TPropInfo* p : GetPropList(c->ClassType()))
            if (p->Kind != TTypeKind::tkMethod) props.push_back(p);
    setRowCount(int(props.size()));
    for (int i = 0; i < int(props.size()); ++i) {
        const TPropInfo& p = *props[size_t(i)];
        auto* name = new QTableWidgetItem(QString::fromStdString(p.Name));
        name->setFlags(Qt::ItemIsEnabled);
        setItem(i, 0, name);
        std::string value;
        try {
            value = p.Kind == TTypeKind::tkClass ? "(" + p.TypeName + ")" : GetPropText(c, p);
        } catch (const std::exception&) {
            // One property that cannot be read must not keep the remaining rows from being filled.
            value = "?";
        }
        auto* cell = new QTableWidgetItem(QString::fromStdString(value));
        if (p.Kind == TTypeKind::tkClass || !p.Writable()) cell->setFlags(Qt::ItemIsEnabled);
        setItem(i, 1, cell);
    }
    filling_ = false;
}

}  // namespace qv
