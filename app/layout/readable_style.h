#pragma once

// The widget style away from Windows. Call once the application object exists, before the window is
// built.
void useReadableStyle();
