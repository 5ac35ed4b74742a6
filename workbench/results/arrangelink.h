// What the pattern choice calls of the layout-editor exchange library ArrangeLink.
#pragma once

namespace ui {
class Window;
}

// Writes the layout editor's exchange files (LeLayout.dat and the others in FMS_TEMP) from the
// current nest data: 1, or 0 when they could not be written.
int LeExportDataToLE(ui::Window* parent);
