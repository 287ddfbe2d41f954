// A test fixture for running quorvel (QV_QUORVEL) as a user runs it: a
// fresh folder for each test, named after Prefix, whose registry.reg is the
// registry of every run, so no run touches the user's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TestFolder.h"

namespace qvtest {

class TQuorvelCliTest : public ::testing::Test {
protected:
    // Command (say {"strip"}) goes before the arguments of every Run.
    explicit TQuorvelCliTest(std::string prefix, std::vector<std::string> command = {})
        : prefix_(std::move(prefix)), command_(std::move(command)) {}

    void SetUp() override {
        dir_ = FreshTestFolder(prefix_);
        registry_ = (dir_ / "registry.reg").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // quorvel --registry REGISTRY COMMAND ARGS, with Input on standard input.
    TRunResult Run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), command_.begin(), command_.end());
        args.insert(args.begin(), {"--registry", registry_});
        return RunProgram(QV_QUORVEL, args, input);
    }
    // Writes a file below the test's folder and gives its path.
    std::string Write(const std::string& name, const std::string& text) {
        return WriteFile(dir_ / name, text).string();
    }
    // Every file below Dir with its content, but the runs' registry.
    std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) const {
        return qvtest::Snapshot(dir, registry_);
    }

    std::filesystem::path dir_;
    std::string registry_;

private:
    std::string prefix_;
    std::vector<std::string> command_;
};

}  // namespace qvtest
