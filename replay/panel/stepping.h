// The stepping engine of the G-code panel: the run on the view's timer 1 at nine speeds, the single
// steps by line, by hit and by error line, and the rule of a click in the panel's list. It works on
// the program-wide stepping state (ReplayState().step) and the simulation's line index; the timer
// itself and the drawing are the window's (StepTimer, and what each call answers).
#pragma once

#include <string>
#include <vector>

// The view's timer 1 as the engine starts and stops it.
class StepTimer {
  public:
    virtual ~StepTimer() = default;
    // Sets the timer with an interval in milliseconds (a running one is replaced).
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};

// The speed slider (1-9) and the speed code (the timer interval in milliseconds): slider to code
// by the table, code to slider as the panel's opening sets it.
int SpeedCodeOfSlider(int position);
int SliderOfSpeedCode(int code);
// The lines a tick skips besides its own: 0, 4, 9, 49, 99 for codes 200-204, else 0.
int ExtraLinesOfSpeedCode(int code);

// The number of hits of line-index entry `line` (1-based): its records that end a hit; 0 when it
// has only one (or none) unless `keepOne`.
int HitsOfLine(int line, bool keepOne = false);
// The line count the stepping walks (the simulation's line index).
int SteppingLineCount();

// "<<" and ">>": a run backward (0) or forward (1) at the current speed code.
void StartRun(StepTimer& timer, int direction);
// Kills a running run: the timer identifier, H and h cleared. True when a run was on.
bool StopRun(StepTimer& timer);
// One tick of the run. True when the view is invalidated with erasing (every tick but a forward
// one with the one-hit switch on).
bool StepTick(StepTimer& timer);
// The speed slider released at a position: the code from the table; a running timer is set again
// with the new interval.
void SpeedSliderReleased(StepTimer& timer, int position);

// What a single step asks of the window afterwards.
enum class StepAction {
    None,    // nothing moved
    Repaint, // the same line, another hit: repaint only
    Draw,    // the line changed: clear the list selection and draw with the panel-redraw flag
};
// Spin1: delta <= 0 one line forward, > 0 one line back; a run is stopped when the line moved.
StepAction StepLine(StepTimer& timer, int delta);
// Spin3 (and the hidden "one hit >>" with delta -1): delta < 0 one hit forward, >= 0 one hit back.
StepAction StepHit(int delta);
// Spin2: the line of the next (delta <= 0) or previous (delta > 0) error line; with one error its
// line. Moves L and stops the run when one was found; the line, 0 when none.
int StepToError(StepTimer& timer, int delta);

// A click in the panel's list: L = caret item + 1. When L passes the simulated lines, the first
// item that ends the program is looked for among the list's items ("%04d:  " and the line): on or
// before it L becomes the line count after "G-code emulate is not continued "; after it L stays
// where it was and the picture too (false). True: the picture is drawn.
bool SelectListLine(int caretItem, const std::vector<std::string>& items);

// A line that ends the program: it holds "%", or its first G word is G10 or G50.
bool IsProgramEndLine(const std::string& line);
