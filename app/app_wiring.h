#pragma once

struct AppContext;

// Connects every control of the window to its handler, subsystem by subsystem.
void connectAllHandlers(AppContext& ctx);
