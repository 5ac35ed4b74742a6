// The drawing view's rubber band: the platform's rectangle tracker under the frame's name.
#pragma once

#include "platform/ui/tracker.h"

#include <utility>

class Tracker : public ui::RubberBand {
  public:
    // From the empty rectangle at (x, y); see ui::RubberBand. False at once while another window
    // holds the capture.
    bool TrackRubberBand(ui::Canvas& window, int x, int y, bool allowInvert, Done done) {
        return track(window, x, y, allowInvert, std::move(done));
    }
};
