// The fixture of BeamGen's in-process tests: a fresh job of BeamGen's variant whose NC text goes
// to memory, metric on family 6 with the decimals character '3' unless a test says otherwise.
#pragma once

#include "ncgen/beamgen/beamjob.h"
#include "ncgen/beamgen/beamrun.h"
#include "ncgen/beamgen/beamwords.h"
#include "ncgen/core/tests/genfixture.h"

namespace beamtest {

class BeamTest : public gentest::GenTest {
  protected:
    void SetUp() override {
        GenTest::SetUp();
        gen_reset(beamGenVariant());
        clearText();
        beam_reset();
        job().laserRapidMove = beam_rapid_move;
        job().laser.lastE = -1;
        job().metric = true;
        job().family = 6;
        beam().digits = '3';
    }
    BeamState& beam() { return beam_state(); }
};

} // namespace beamtest
