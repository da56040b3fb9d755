#pragma once

class QHeaderView;

namespace layout {

// The widget style away from Windows. Call once the application object exists, before the window is
// built.
void useReadableStyle();

// Whether the header's style fills a section with the background brush the model gives it. The
// classic styles do; the native Windows style draws its own look and leaves the brush unseen.
bool headerShowsSectionBrushes(const QHeaderView* header);

} // namespace layout
