// Work that must happen when a scope ends, however it ends: the cleanup of
// a try/finally, or (dismissed on success) the rollback of a half-done step.
//
//   TScopeGuard restore([&] { Screen()->Cursor = crDefault; });
//   TScopeGuard rollback([&] { delete c; });  ...  rollback.Dismiss();
//
// A cleanup that throws while an exception is already on its way is
// ignored, so the first error is the one reported; otherwise its exception
// leaves the scope.
#pragma once

#include <exception>
#include <utility>

namespace qv {

template <class F>
class TScopeGuard {
public:
    explicit TScopeGuard(F cleanup) : cleanup_(std::move(cleanup)), exceptions_(std::uncaught_exceptions()) {}
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;
    ~TScopeGuard() noexcept(false) {
        if (dismissed_) return;
        if (std::uncaught_exceptions() == exceptions_) {
            cleanup_();
            return;
        }
        try {
            cleanup_();
        } catch (...) {
        }
    }
    // The step succeeded: nothing to undo.
    void Dismiss() { dismissed_ = true; }

private:
    F cleanup_;
    int exceptions_;
    bool dismissed_ = false;
};

}  // namespace qv
