#pragma once
#include <QString>
#include <optional>

#include "client/connection/Reporting.h"

// What the code below the windows asks of the windows above it, in typed
// calls. These defaults are a run without windows: nothing opens. The
// download windows' layer installs its own (installDownloadWindows).
class RunWindows : public NamingWindow {
public:
    RunWindows() = default;
    virtual ~RunWindows() = default;
    RunWindows(const RunWindows&) = delete;
    RunWindows& operator=(const RunWindows&) = delete;

    // The naming options window, opened after a "path not found" so that the
    // user can pick another folder, and by the Options menus. `fullName`:
    // "FullName" as remembered.
    void showNamingOptions(std::optional<int> fullName) override { (void)fullName; }
};
