#pragma once
#include <memory>

#include "client/connection/SplfScreenApi.h"
#include "client/connection/ui/ProgramWindows.h"
#include "client/download/RunContext.h"

class DownloadWindows;
class ViewerWindows;
struct OfficeWindows;

// What the windows of the download layer and of the layers above it reach:
// the run below them, the program's own windows, and each layer's windows,
// which that layer makes on first use. The program's windows hold one.
struct WindowContext {
    WindowContext(RunContext& run, ProgramWindows& program) : run(run), program(program) {}
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    RunContext& run;
    ProgramWindows& program;
    // The save-as and naming windows of the download layer.
    std::shared_ptr<DownloadWindows> downloadWindows;
    // The report viewers' windows and places.
    std::shared_ptr<ViewerWindows> viewerWindows;
    // The office deliveries' macro dialogs (client/delivery/ui).
    std::shared_ptr<OfficeWindows> officeWindows;

    SplfScreenApi& frmSplf() { return program.splfScreen(); }
};
