// A panel whose lines of text scroll upwards through it, one pixel a tick,
// while it is active; a cycling panel starts again when the last line has
// left the top, another one stops there.
#pragma once

#include <memory>

#include "platform/vcl/ExtCtrls.h"
#include "platform/rtl/StringList.h"

namespace qv {

class TSecretPanel : public TCustomPanel {
    QV_CLASS(TSecretPanel)
public:
    explicit TSecretPanel(TComponent* owner = nullptr);
    ~TSecretPanel() override;

    TStringList& Lines() { return *lines_; }
    const TStringList& Lines() const { return *lines_; }
    void SetLines(const TStrings& lines);

    bool Active() const { return active_; }
    void SetActive(bool active);
    bool Cycled = false;
    unsigned Interval() const;
    void SetInterval(unsigned ms);
    int LineHeight = 16;

    // How far the text has moved up: the first line's top is at
    // Height - ScrollPos, so the text starts just below the panel.
    int ScrollPos() const { return scroll_; }
    // The top of line `index` in the panel.
    int LineTop(int index) const { return Height - scroll_ + index * LineHeight; }

private:
    void Tick(TObject* sender);

    std::unique_ptr<TStringList> lines_;
    TTimer* timer_ = nullptr;
    bool active_ = false;
    int scroll_ = 0;
};

// A component that only holds a list of strings, for a form to keep texts
// in its form description.
class TStrHolder : public TComponent {
    QV_CLASS(TStrHolder)
public:
    explicit TStrHolder(TComponent* owner = nullptr);
    ~TStrHolder() override;
    TStringList& Strings() { return *strings_; }
    const TStringList& Strings() const { return *strings_; }

private:
    std::unique_ptr<TStringList> strings_;
};

}  // namespace qv
