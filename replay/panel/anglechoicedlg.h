// Dialog 140 "Gcode Drawing": the angle of a program with last-hit angle sections to simulate.
// An angle whose program has no last-hit data cannot be chosen.
#pragma once

#include "platform/ui/dialog.h"

#include <array>

enum : int {
    kIdcAngle0 = 1009,
    kIdcAngle90 = 1010,
    kIdcAngle180 = 1038,
    kIdcAngle270 = 1039,
};

class CAngleChoiceDlg : public ui::Dialog {
  public:
    explicit CAngleChoiceDlg(const std::array<bool, 4>& hasData);
    // The angle chosen with OK (0, 90, 180, 270).
    int angle() const;

  protected:
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;

  private:
    std::array<bool, 4> hasData_;
    int choice_ = 0; // 0 to 3
};
