// A test fixture with the headless IDE started on a registry of its own in
// a temporary folder, the add-in (QV_ADDIN_LIBRARY) listed among its wizard
// libraries, dialogs answered by the test's driver and launches recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/Host.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Shell.h"
#include "tests/support/TestFolder.h"

namespace qv {

class TAddinHostTest : public ::testing::Test {
protected:
    // The folder is named after Prefix, the process and the test.
    TAddinHostTest(std::string prefix, IDialogDriver& driver) : prefix_(std::move(prefix)), driver_(driver) {}

    void SetUp() override {
        dir_ = qvtest::FreshTestFolder(prefix_);
        RegistryOpen((dir_ / "registry.reg").string());
        SetShellLauncher(&launcher_);
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
        Start();
    }
    void TearDown() override {
        host_.reset();
        SetShellLauncher(nullptr);
        RegistryClose();
        std::filesystem::remove_all(dir_);
    }

    // What a fixture changes in the host's options before it starts.
    virtual void AdjustOptions(THostOptions&) {}

    void Start() {
        THostOptions options;
        options.Report = [](const std::string& m) { ADD_FAILURE() << m; };
        AdjustOptions(options);
        host_ = std::make_unique<THostIDE>(options);
        host_->App().SetDialogDriver(&driver_);
        host_->Startup();
    }
    void Restart() {
        host_.reset();
        Start();
    }
    // Writes a file below the test's folder (creating its folders).
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        return qvtest::WriteFile(dir_ / name, text);
    }

    std::filesystem::path dir_;
    std::unique_ptr<THostIDE> host_;
    TRecordingLauncher launcher_;

private:
    std::string prefix_;
    IDialogDriver& driver_;
};

}  // namespace qv
