// What the last-hit core's tests share: a view that records what the model asks of it, and a
// fixture that starts every test from the process's start state with the geometry's settings.
#pragma once

#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/rewrite/kzpparams.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lasthittest {

class RecordingView : public LastHitView {
  public:
    unsigned modeBits = 0;
    std::vector<BoundingBox> redrawn;
    std::vector<std::string> statusTexts;
    CanvasPens pens;

    unsigned GetModeBits() const override { return modeBits; }
    void RedrawBox(const BoundingBox& box) override { redrawn.push_back(box); }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    const CanvasPens& GetPens() const override { return pens; }
};

class LastHitTest : public ::testing::Test {
  protected:
    LastHitTest() {
        ResetProcessState();
        ResetSuctionCupState();
        ResetKzpParameters();
        SetCurrentView(&view);
    }
    ~LastHitTest() override {
        SetCurrentView(nullptr);
        ResetProcessState();
        ResetSuctionCupState();
        ResetKzpParameters();
    }

    GeometryScope geometry;
    testsupport::RecordingSink sink;
    RecordingView view;
};

} // namespace lasthittest
