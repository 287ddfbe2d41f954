// A test fixture with the headless IDE, without wizard libraries, on a
// registry in a fresh folder of the test's own; a fixture may have the
// folder filled with a copy of another first (the example projects, say).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "host/Host.h"
#include "platform/rtl/Registry.h"
#include "tests/support/TestFolder.h"

namespace qv {

class TBareHostTest : public ::testing::Test {
protected:
    // The folder is named after Prefix, the process and the test; CopyOf,
    // where given, is copied into it before the host starts.
    explicit TBareHostTest(std::string prefix, std::filesystem::path copyOf = {})
        : prefix_(std::move(prefix)), copyOf_(std::move(copyOf)) {}

    void SetUp() override {
        dir_ = qvtest::FreshTestFolder(prefix_);
        if (!copyOf_.empty()) std::filesystem::copy(copyOf_, dir_, std::filesystem::copy_options::recursive);
        THostOptions options;
        options.RegistryPath = (dir_ / "registry.reg").string();
        options.LoadWizards = false;
        host_ = std::make_unique<THostIDE>(options);
    }
    void TearDown() override {
        host_.reset();
        RegistryClose();
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }

    std::filesystem::path dir_;
    std::unique_ptr<THostIDE> host_;

private:
    std::string prefix_;
    std::filesystem::path copyOf_;
};

}  // namespace qv
