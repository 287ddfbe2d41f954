// The launcher: opens documents and web addresses with the desktop's
// handler and starts programs, the way the Windows shell's "open" verb
// does.  Every request goes through one replaceable launcher, so tests and
// scripts can record the requests instead of starting anything.
#pragma once

#include <string>
#include <vector>

namespace qv {

// Window display requests (kept for the callers; a launched program's
// window is the desktop's business).
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWDEFAULT = 10;

// Results below 33 are failures, as the Windows shell numbers them.
constexpr int SE_ERR_FNF = 2;        // file or program not found
constexpr int SE_ERR_NOASSOC = 31;   // no handler for the verb
constexpr int SE_OK = 42;            // any value above 32 means success

struct TShellRequest {
    std::string Verb, File, Params, Dir;
    int ShowCmd = SW_SHOWNORMAL;
    bool operator==(const TShellRequest&) const = default;
};

class IShellLauncher {
public:
    virtual ~IShellLauncher() = default;
    // Above 32 on success, otherwise one of the SE_ERR codes.
    virtual int Launch(const TShellRequest& request) = 0;
};

// Starts things for real.  The verb "open" (or an empty verb) on an
// executable program file runs it with Params split into arguments (blanks
// separate them, double quotes group them; no shell is involved), in Dir
// when given; on anything else (a document, a folder, a web address) it
// runs `xdg-open File`.  "explore" opens a folder the same way.  Programs
// run detached: in their own session, not waited for, stdin from /dev/null.
class TSystemLauncher : public IShellLauncher {
public:
    int Launch(const TShellRequest& request) override;
};

// Records every request and starts nothing; answers with Result.
class TRecordingLauncher : public IShellLauncher {
public:
    int Launch(const TShellRequest& request) override;
    std::vector<TShellRequest> Calls;
    int Result = SE_OK;
};

// Installs a launcher (not owned; nullptr puts the system launcher back) and
// returns the one it replaces.
IShellLauncher* SetShellLauncher(IShellLauncher* launcher);
IShellLauncher& ShellLauncher();

int ShellExecute(const std::string& verb, const std::string& file, const std::string& params,
                 const std::string& dir, int showCmd);

// Splits a parameter text into arguments as TSystemLauncher does.
std::vector<std::string> SplitParams(const std::string& params);

}  // namespace qv
