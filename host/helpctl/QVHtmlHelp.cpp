// Our HTML Help control: the library the host registers as the in-process
// server of the HTML Help class.  A "help file" is a folder of HTML topics,
// one per context number ("context-<n>.html"); opening a context opens its
// topic in the user's browser through the launcher.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/rtl/Shell.h"

namespace {

constexpr unsigned kHelpContext = 15;  // HH_HELP_CONTEXT

std::string TopicFile(std::string helpFile, uintptr_t context) {
    for (char& c : helpFile)
        if (c == '\\') c = '/';
    return helpFile + "/context-" + std::to_string(context) + ".html";
}

void* OpenHelp(const std::string& helpFile, unsigned command, uintptr_t data) {
    if (command != kHelpContext || helpFile.empty()) return nullptr;  // close-all and the rest: nothing open
    const std::string topic = TopicFile(helpFile, data);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(topic, ec)) return nullptr;
    if (qv::ShellExecute("open", topic, "", "", qv::SW_SHOWNORMAL) <= 32) return nullptr;
    static int window;  // stands for the help window's handle
    return &window;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* HtmlHelpA(void*, const char* file, unsigned command,
                                                                   uintptr_t data) {
    return OpenHelp(file ? file : "", command, data);
}

extern "C" __attribute__((visibility("default"))) void* HtmlHelpW(void*, const wchar_t* file, unsigned command,
                                                                   uintptr_t data) {
    std::string narrow;
    for (const wchar_t* p = file; p && *p; ++p) narrow += *p < 128 ? char(*p) : '?';
    return OpenHelp(narrow, command, data);
}
