// A test library with resources: tells the tests its own module handle as
// the code inside a library finds it.
#include "platform/rtl/Resources.h"

extern "C" __attribute__((visibility("default"))) void* qvrestest_module() {
    return qv::ModuleOfAddress(reinterpret_cast<const void*>(&qvrestest_module));
}
