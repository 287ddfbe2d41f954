/*
 * Builds the copy in one anonymous mapping: enough pages for the text and its NUL, then one page
 * stripped of all access, with the text pushed up against it.
 */
#include "tests/sourcetools/GuardedText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace qv::test {

GuardedText::GuardedText(std::string_view text) : size_(text.size()) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds the text plus its NUL up to whole pages: with 4096-byte pages, 4095 characters take
    // one page and 4096 take two.
    const size_t dataPages = (text.size() + 1 + page - 1) / page;
    mappingSize_ = (dataPages + 1) * page;
    mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) throw std::runtime_error("GuardedText: mmap failed");
    char* guard = static_cast<char*>(mapping_) + dataPages * page;
    if (mprotect(guard, page, PROT_NONE) != 0) {
        // A constructor that throws runs no destructor, so the mapping is released here.
        munmap(mapping_, mappingSize_);
        throw std::runtime_error("GuardedText: mprotect failed");
    }
    char* data = guard - (text.size() + 1);
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    data_ = data;
}

GuardedText::~GuardedText() { munmap(mapping_, mappingSize_); }

}  // namespace qv::test
