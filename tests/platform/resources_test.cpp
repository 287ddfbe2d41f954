/*
 * Loads a test library with dlopen before each test and looks up the resources it carries through
 * the handle that gives. The tests compare a stream, a direct lookup and a full listing with known
 * content, then repeat the lookup with the module handle the library reports for itself. Failed
 * lookups have to raise EResNotFound, and a resource stream has to refuse writes.
 */
#include "platform/rtl/Resources.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/vcl/Graphics.h"

using namespace qv;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(QV_RESTEST_LIBRARY, RTLD_NOW);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, so the handle can still be
        // null here.
        if (handle_) dlclose(handle_);
    }
    void* handle_ = nullptr;
};

TEST_F(ResourcesTest, FindsResourcesByNameAndTypeIgnoringCase) {
    std::string icon = ReadFileBytes(QV_PLATFORM_FIXTURES "/sample.ico");
    TResourceStream stream(handle_, "idi_Sample", "img");
    EXPECT_EQ(stream.Size(), int64_t(icon.size()));
    EXPECT_EQ(stream.ReadRest(), icon);
    TResourceData text;
    ASSERT_TRUE(FindResourceData(handle_, "GREETING", "Text", text));
    // The data is built into a string from pointer and size, so the check does not rely on a
    // terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Data), text.Size), "Hello from a resource\r\n");
    auto all = ListResources(handle_);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Type, "IMG");
    // The listing gives names as they are stored, while the lookups above found them in another
    // case.
    EXPECT_EQ(all[0].Name, "IDI_SAMPLE");
    EXPECT_EQ(all[1].Name, "Greeting");
}

TEST_F(ResourcesTest, TheLibraryFindsItsOwnModule) {
    auto moduleOf = reinterpret_cast<void* (*)()>(dlsym(handle_, "qvrestest_module"));
    ASSERT_NE(moduleOf, nullptr);
    HMODULE self = moduleOf();
    ASSERT_NE(self, nullptr);
    TResourceStream stream(self, "IDI_SAMPLE", "IMG");
    TIcon icon;
    icon.LoadFromStream(stream);
    EXPECT_EQ(icon.Images().size(), 2u);
}

TEST_F(ResourcesTest, MissingResourcesRaiseResourceNotFound) {
    const std::pair<HMODULE, const char*> cases[] = {
        {handle_, "IDI_NONE"},  // no such name
        {handle_, "Greeting"},  // exists, but not as IMG
        {nullptr, "IDI_SAMPLE"},  // the program carries no resources
        {ModuleOfAddress(reinterpret_cast<const void*>(&ModuleOfAddress)), "IDI_SAMPLE"},  // nor does qvplatform
    };
    for (auto [module, name] : cases) {
        try {
            TResourceStream stream(module, name, "IMG");
            // ADD_FAILURE does not leave the loop, so the remaining cases still run.
            ADD_FAILURE() << name;
        } catch (const EResNotFound& e) {
            EXPECT_EQ(e.Message(), std::string("Resource ") + name + " not found");
        }
    }
    TResourceStream stream(handle_, "greeting", "TEXT");
    EXPECT_THROW(stream.WriteString("x"), EStreamError);
}
