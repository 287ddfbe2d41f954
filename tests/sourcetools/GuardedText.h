// A copy of a text, NUL-terminated, whose NUL is the last byte before a page
// that cannot be read: any read past the NUL stops the program at once,
// with or without the sanitizers.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv::test {

class GuardedText {
public:
    explicit GuardedText(std::string_view text);
    ~GuardedText();
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const char* Data() const { return data_; }
    size_t Size() const { return size_; }  // without the NUL

private:
    void* mapping_ = nullptr;
    size_t mappingSize_ = 0;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace qv::test
