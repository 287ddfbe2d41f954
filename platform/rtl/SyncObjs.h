// Named mutexes: a system-wide object identified by a name, which exists
// as long as some handle to it is open in some process (a handle goes at
// the latest when its process ends).  Each handle is a Unix socket bound to
// an abstract address derived from the user and the name, so the system
// removes it when the process goes, whatever way it ends.  Names are per
// user.
#pragma once

#include <string>

namespace qv {

using THandle = int;

// Creates the mutex, or opens it when it already exists (alreadyExists
// tells which).  Returns the handle, or -1 when the system refuses (the
// reason is in errno).  The handle is not inherited by launched programs.
THandle CreateNamedMutex(const std::string& name, bool* alreadyExists = nullptr);
// Whether a mutex of this name exists, in this or another process.
bool NamedMutexExists(const std::string& name);
void CloseHandle(THandle handle);

}  // namespace qv
