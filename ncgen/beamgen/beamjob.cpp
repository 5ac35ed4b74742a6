// The laser build's job state.
#include "ncgen/beamgen/beamjob.h"

BeamState& beam_state() {
    static BeamState state;
    return state;
}

void beam_reset() {
    beam_state() = BeamState{};
}
