// The stepping engine.
#include "replay/panel/stepping.h"

#include "replay/app/replaystate.h"
#include "replay/sim/simrecords.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdlib>

namespace {

// Moves the current line, and the hit within it, through the simulated program, either on timer
// ticks or by single steps. All functions share ReplayState().step: lines count from 1, hitCount
// is 0 when the line is not walked hit by hit, and hitIndex counts from 0. StartRun sets the timer
// and direction, StepTick advances until either end of the program, and StopRun ends a run early.
// Nothing is drawn here; the return values tell the caller what to redraw.
constexpr int kSpeedCodes[9] = {1000, 800, 600, 400, 200, 201, 202, 203, 204};

void stopStepping(StepTimer& timer, SteppingState& st) {
    timer.Stop();
    st.runTimer = 0;
    st.hitCount = st.hitIndex = 0;
}

} // namespace

// Positions outside 1 to 9 are clamped, so 0 gives 1000 and 12 gives 204.
int SpeedCodeOfSlider(int position) {
    if (position < 1)
        position = 1;
    if (position > 9)
        position = 9;
    return kSpeedCodes[position - 1];
}

// Codes between the slow steps fall to the next lower one: 700 gives 3. Below 400, whatever is not
// 200 to 203 gives 9.
int SliderOfSpeedCode(int code) {
    if (code >= 1000)
        return 1;
    if (code >= 800)
        return 2;
    if (code >= 600)
        return 3;
    if (code >= 400)
        return 4;
    switch (code) {
    case 200:
        return 5;
    case 201:
        return 6;
    case 202:
        return 7;
    case 203:
        return 8;
    default:
        return 9;
    }
}

// Codes 201 to 204 hardly change the interval; the speed comes from the skipped lines. With its
// own line, a tick covers 5, 10, 50 or 100.
int ExtraLinesOfSpeedCode(int code) {
    switch (code) {
    case 201:
        return 4;
    case 202:
        return 9;
    case 203:
        return 49;
    case 204:
        return 99;
    default:
        return 0;
    }
}

int SteppingLineCount() {
    return ReplayState().sim.lineCount;
}

int HitsOfLine(int line, bool keepOne) {
    const SimulationState& s = ReplayState().sim;
    if (line < 1 || line > s.lineCount || !s.lineIndex)
        return 0;
    const SimLineIndexEntry& e = s.lineIndex[line - 1];
    int hits = 0;
    for (int i = 0; i < e.record_count; ++i) {
        const int index = e.first_record + i;
        if (index < 0 || index >= s.recordCount)
            break;
        if (s.records[index].substep == kSimHitEnd)
            ++hits;
    }
    // A single hit counts as none, so the line is passed in one step; keepOne reports it as 1.
    return hits == 1 && !keepOne ? 0 : hits;
}

void StartRun(StepTimer& timer, int direction) {
    SteppingState& st = ReplayState().step;
    timer.Stop();
    const int code = ReplayState().settings.speed;
    timer.Start(code);
    st.runTimer = 1;
    st.direction = direction ? 1 : 0;
}

// Without a run nothing is touched, so a hit position set by StepHit survives.
bool StopRun(StepTimer& timer) {
    SteppingState& st = ReplayState().step;
    if (!st.runTimer)
        return false;
    stopStepping(timer, st);
    return true;
}

bool StepTick(StepTimer& timer) {
    SteppingState& st = ReplayState().step;
    const int count = SteppingLineCount();
    const int extra = ExtraLinesOfSpeedCode(ReplayState().settings.speed);
    if (st.direction == 1) {
        st.line += extra;
        if (st.line >= count) {
            st.line = count;
            stopStepping(timer, st);
        } else if (st.hitCount > 0 && ++st.hitIndex < st.hitCount) {
            // the same line, its next hit
        } else {
            st.line += 1;
            st.hitCount = st.hitIndex = 0;
            // With 3 hits the index goes 0, 1, 2 on successive ticks before the line advances.
            if (st.oneHit && st.runTimer)
                st.hitCount = HitsOfLine(st.line);
        }
        return !st.oneHit;
    }
    st.line -= extra;
    if (st.line <= 1) {
        st.line = 1;
        stopStepping(timer, st);
    } else if (st.hitCount > 0 && --st.hitIndex >= 0) {
        // the same line, its hit before
    } else {
        st.line -= 1;
        st.hitCount = st.hitIndex = 0;
        if (st.oneHit && st.runTimer) {
            st.hitCount = HitsOfLine(st.line);
            // Going backward a line starts at its last hit: 3 hits give index 2, then 1 and 0,
            // then the line before.
            st.hitIndex = st.hitCount - 1;
        }
    }
    return true;
}

void SpeedSliderReleased(StepTimer& timer, int position) {
    const int code = SpeedCodeOfSlider(position);
    // Stored even without a run, since StartRun takes its interval and StepTick its skipped lines
    // from this setting.
    ReplayState().settings.speed = code;
    if (ReplayState().step.runTimer)
        timer.Start(code);
}

StepAction StepLine(StepTimer& timer, int delta) {
    SteppingState& st = ReplayState().step;
    const int count = SteppingLineCount();
    if (delta <= 0) {
        if (st.line >= count)
            return StepAction::None;
        st.line += 1;
    } else {
        if (st.line <= 1)
            return StepAction::None;
        st.line -= 1;
    }
    // Reached only when the line moved; at either end of the program the early return leaves a run
    // going.
    StopRun(timer);
    return StepAction::Draw;
}

StepAction StepHit(int delta) {
    SteppingState& st = ReplayState().step;
    const int count = SteppingLineCount();
    if (delta < 0) {
        if (st.hitCount > 0) {
            if (++st.hitIndex < st.hitCount)
                return StepAction::Repaint;
            st.hitCount = st.hitIndex = 0;
        }
        if (st.line >= count)
            return StepAction::Repaint;
        st.line += 1;
        // A line with one hit gets count 0 here, so the next forward step leaves it at once.
        st.hitCount = HitsOfLine(st.line);
        st.hitIndex = 0;
        return StepAction::Draw;
    }
    if (st.hitCount > 0)
        --st.hitIndex;
    if (st.hitIndex < 0 || st.hitCount == 0) {
        if (st.line >= 2) {
            st.line -= 1;
            // keepOne makes a lone hit count as 1 with index 0; the next step back takes the index
            // to -1 and so moves to the line before.
            st.hitCount = HitsOfLine(st.line, true);
            st.hitIndex = st.hitCount > 0 ? st.hitCount - 1 : 0;
            return StepAction::Draw;
        }
        // At the first line the hit index stays within the line's hits.
        st.hitIndex = 0;
    }
    return StepAction::Repaint;
}

int StepToError(StepTimer& timer, int delta) {
    SteppingState& st = ReplayState().step;
    const std::vector<SimErrorRecord>& errors = ReplayState().sim.shownErrors;
    int found = 0;
    // A lone error is found from anywhere, even when its line is already current.
    if (errors.size() == 1) {
        found = errors.front().line;
    } else if (delta > 0) {
        for (auto e = errors.rbegin(); e != errors.rend(); ++e)
            if (e->line < st.line) {
                found = e->line;
                break;
            }
    } else {
        for (const SimErrorRecord& e : errors)
            if (e.line > st.line) {
                found = e.line;
                break;
            }
    }
    if (found <= 0)
        return 0;
    st.line = found;
    StopRun(timer);
    return found;
}

bool IsProgramEndLine(const std::string& line) {
    if (line.find('%') != std::string::npos)
        return true;
    const std::size_t g = line.find_first_of("Gg");
    if (g == std::string::npos)
        return false;
    // Only the first G counts: "G50X100" ends the program, "G90G50" does not.
    const int code = std::atoi(line.c_str() + g + 1);
    return code == 10 || code == 50;
}

bool SelectListLine(int caretItem, const std::vector<std::string>& items) {
    SteppingState& st = ReplayState().step;
    const int before = st.line;
    st.line = caretItem + 1;
    const int count = SteppingLineCount();
    if (st.line <= count)
        return true;
    int end = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Cuts the "0001:  " prefix of seven characters. Five-digit numbers leave one blank in
        // front, which does not affect the test.
        const std::string text = items[i].size() > 7 ? items[i].substr(7) : std::string();
        if (IsProgramEndLine(text)) {
            end = static_cast<int>(i);
            break;
        }
    }
    if (end < 0 || caretItem <= end) {
        st.line = count;
        disp_error("G-code emulate is not continued ");
        return true;
    }
    // A line after the program's end: the current line and the picture stay as they were.
    st.line = before >= 1 && before <= count ? before : count;
    return false;
}
