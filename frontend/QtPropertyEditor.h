// The Object Inspector: a component's published properties, read through
// reflection, one row each; editing a value sets it through reflection.
#pragma once

#include <QTableWidget>

#include <functional>
#include <string>

#include "platform/rtl/Classes.h"

namespace qv {

class TQtPropertyEditor : public QTableWidget {
public:
    explicit TQtPropertyEditor(QWidget* parent = nullptr);
    // Shows the component's properties (nil: none).
    void Inspect(TComponent* component);
    TComponent* Inspected() const { return watch_.Target(); }
    // Reads the values again (after the component changed).
    void Refresh();
    // Who writes an edited value when the component is on a designed form
    // (the form editor, so that its notifiers hear of it); true when it
    // took it.  Otherwise the value is set by reflection.
    std::function<bool(TComponent* component, const std::string& property, const std::string& value)> Write;

private:
    TFreeWatch watch_;
    bool filling_ = false;
};

}  // namespace qv
