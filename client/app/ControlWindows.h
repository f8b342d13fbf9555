#pragma once

class AppContext;

// Installs the spooled-file screen's layer as the context's upper windows
// (UpperWindows): frmSplf as its spooled-file screen (loaded on first use), the
// File menu's settings files, and the save-as and macro dialogs' fields for the
// stop sequence.
void installWindows(AppContext& ctx);
