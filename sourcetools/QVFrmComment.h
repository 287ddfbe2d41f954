// The comment striper's data and windows: one comment found in a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Classes.h"

namespace qv {

// One comment of a text: [BeginPos, EndPos) as byte offsets.  Data views the
// comment's characters in the text the striper keeps until its next strip.
class TComment : public TPersistent {
    QV_CLASS(TComment)
public:
    TComment() = default;
    TComment(bool isTodo, int32_t beginPos, int32_t endPos, std::string_view data, bool spacer)
        : IsTodo(isTodo), BeginPos(beginPos), EndPos(endPos), Data(data), Spacer(spacer) {}

    bool IsTodo = false;
    int32_t BeginPos = 0;
    int32_t EndPos = 0;
    std::string_view Data;
    // The code on both sides would join into one token: one blank takes the
    // comment's place.
    bool Spacer = false;

    std::string GetData() const { return std::string(Data); }
    bool GetIsTodo() const { return IsTodo; }
    int32_t GetBeginPos() const { return BeginPos; }
    int32_t GetEndPos() const { return EndPos; }
    void SetIsTodo(bool value) { IsTodo = value; }
    void SetBeginPos(int32_t value) { BeginPos = value; }
    void SetEndPos(int32_t value) { EndPos = value; }
    // How many bytes the buffer loses when this comment goes.
    int32_t RemovedLength() const { return EndPos - BeginPos - (Spacer ? 1 : 0); }
};

}  // namespace qv
