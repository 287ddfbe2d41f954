// The notifiers an IDE object keeps: AddNotifier gives each its index,
// RemoveNotifier clears that slot (indices of the others stay valid).
// Iterating yields every slot, nil where a notifier was removed; copy the
// list first when a notifier may remove itself while it is told.
#pragma once

#include <vector>

#include "platform/rtl/System.h"

namespace qv {

template <class N>
class TNotifierList {
public:
    // The new notifier's index, or -1 for nil.
    int Add(const Intf<N>& notifier) {
        if (!notifier) return -1;
        slots_.push_back(notifier);
        return int(slots_.size()) - 1;
    }
    // Unknown indices are ignored.  The reference is taken out of the slot
    // before it is released, since releasing may call back into the owner.
    void Remove(int index) {
        if (index < 0 || index >= int(slots_.size())) return;
        Intf<N> gone = std::move(slots_[size_t(index)]);
        slots_[size_t(index)].reset();
    }
    void clear() { slots_.clear(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::vector<Intf<N>> slots_;
};

}  // namespace qv
