// quorvel-ide: the IDE with the add-in in real windows (started by
// "quorvel ide").  With --screenshot it runs a script and saves a PNG of
// every dialog shown and of the main window.
#include <QApplication>
#include <QDir>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "apps/ide/ScreenshotDriver.h"
#include "frontend/QtDialogDriver.h"
#include "frontend/QtFormRenderer.h"
#include "frontend/QtIDEWindow.h"
#include "host/Automation.h"
#include "host/Host.h"

namespace {

// A variable that is set but empty counts as missing; one non-empty value is enough, and whether
// the display answers is not tried.
bool HasDisplay() {
    for (const char* var : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

// Makes one quoted script argument, with quotes and backslashes escaped. The path is made absolute
// against the working directory: a"b.pas in /src becomes "/src/a\"b.pas".
std::string Quoted(const std::string& path) {
    std::string out = "\"";
    for (char c : std::filesystem::absolute(path).lexically_normal().string()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli("the IDE with the add-in in real windows", "quorvel ide");
    std::string registry, screenshots, scriptFile, addin;
    bool makeFolder = false;
    std::vector<std::string> files;
    cli.add_option("--registry", registry, "the registry file")->required();
    cli.add_flag("--registry-folder-made", makeFolder, "make the registry file's folders when missing");
    cli.add_option("--addin", addin, "the add-in library")->required();
    cli.add_option("--screenshot", screenshots, "save a PNG of each dialog and of the main window in DIR")
        ->type_name("DIR");
    cli.add_option("--script", scriptFile, "the automation script to run")->type_name("SCRIPT");
    cli.add_option("FILE", files, "files to open");
    CLI11_PARSE(cli, argc, argv);

    // Tested before QApplication is built, because Qt aborts the process when it finds no usable
    // display, leaving no chance to return a status.
    if (!HasDisplay()) {
        std::fprintf(stderr, "quorvel ide: no display to show the IDE on (DISPLAY is not set; try xvfb-run)\n");
        return 1;
    }
    qv::TAutomationScript script;
    try {
        // The files become "open" lines placed ahead of the script's own, so the script starts
        // with them already opened.
        std::string opens;
        for (const std::string& f : files) opens += "open " + Quoted(f) + "\n";
        script = qv::TAutomationScript::Parse(opens, "(command line)");
        if (!scriptFile.empty()) {
            qv::TAutomationScript more = qv::TAutomationScript::Load(scriptFile);
            script.Lines.insert(script.Lines.end(), more.Lines.begin(), more.Lines.end());
            script.FileName = more.FileName;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel ide: %s\n", e.what());
        return 1;
    }
    if (!screenshots.empty()) {
        std::error_code ec;
        // A folder that already exists is no error here; the error code form keeps a failure from
        // throwing out of main.
        std::filesystem::create_directories(screenshots, ec);
        if (ec) {
            std::fprintf(stderr, "quorvel ide: cannot make %s: %s\n", screenshots.c_str(), ec.message().c_str());
            return 1;
        }
    }

    // Has to exist before any widget; being declared first, it also outlives the renderer, window
    // and drivers below.
    QApplication app(argc, argv);
    qv::THostOptions options;
    options.RegistryPath = registry;
    options.RegistryFolderMade = makeFolder;
    options.AddinLibrary = addin;
    options.Report = [](const std::string& m) { std::fprintf(stderr, "quorvel ide: %s\n", m.c_str()); };
    // Null until the runner calls the factory below. The window's lambda captures it by reference
    // and so sees each new host; the real-clock call near the end needs it set.
    qv::THostIDE* current = nullptr;
    qv::TAutomationRunner runner(
        [&] {
            auto host = std::make_unique<qv::THostIDE>(options);
            current = host.get();
            return host;
        },
        std::cout);
    qv::TQtFormRenderer renderer;
    qv::TQtIDEWindow window([&] { return current; }, renderer);
    qv::TQtDialogDriver dialogs(renderer);
    // Wraps the runner's own driver, so a dialog is first pictured and then answered by the
    // script.
    qv::TScreenshotDriver shots(runner.Driver(), renderer, QString::fromStdString(screenshots));
    const bool shooting = !screenshots.empty();
    // A window the add-in shows without ShowModal (Correct Property) is saved
    // when it opens; the start-up splash, a window without a frame that goes
    // before anything is drawn on it, is not.
    bool shotFailed = false;
    // A failed save only sets the flag, so the script runs on and the failure shows in the exit
    // status at the end.
    if (shooting)
        renderer.WindowShown = [&](qv::TCustomForm& form, QWidget& shown) {
            if (form.BorderStyle == qv::TFormBorderStyle::bsNone) return;
            if (!shots.Save(shown, QString::fromStdString(form.Caption()))) shotFailed = true;
        };
    // With screenshots the script answers the dialogs through shots; without them they go to the
    // Qt dialog driver.
    runner.SetOuterDriver(shooting ? static_cast<qv::IDialogDriver*>(&shots) : &dialogs);

    int status = 0;
    try {
        runner.Run(script, !shooting);
    } catch (const qv::EScriptError& e) {
        // Flushed so that the script's output so far comes out ahead of the error message.
        std::cout.flush();
        std::fprintf(stderr, "quorvel ide: %s\n", e.what());
        status = 1;
        // When shooting, the run goes on to picture the main window as the failed script left it,
        // and status stays 1.
        if (!shooting) return status;
    }
    window.RebuildMenu();
    window.Refresh();
    if (shooting) {
        // Save stands first in the test, so the main window is still saved when an earlier
        // dialog's picture failed.
        if (!shots.Save(window, "main window") || shotFailed) status = 1;
        return status;
    }
    // A person at the screen: the clock runs as theirs does.
    current->App().UseRealClock(true);
    window.show();
    return app.exec();
}
