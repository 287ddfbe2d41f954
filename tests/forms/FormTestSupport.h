// Helpers shared by the form-file tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/streaming/FormFile.h"

namespace qv::formtest {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef QV_FORMS_FIXTURES
inline std::string Fixture(const std::string& name) { return std::string(QV_FORMS_FIXTURES) + "/" + name; }
#endif

// Every LF of Lines as CR LF.
inline std::string Crlf(std::string_view lines) {
    std::string out;
    for (char c : lines) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// "0A ff" -> bytes; blanks are ignored.
inline std::string Unhex(std::string_view hex) {
    std::string out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ') continue;
        int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) high = v;
        else out += char((high << 4) | v), high = -1;
    }
    return out;
}

inline std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

// A form "A: T" holding one property P.
inline TFormNode FormWith(TFormValue value) {
    TFormNode node;
    node.Name = "A";
    node.ClassName = "T";
    node.Properties.emplace_back("P", std::move(value));
    return node;
}

}  // namespace qv::formtest
