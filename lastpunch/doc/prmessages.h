// The last-hit program's message boxes: plain boxes captioned with the application's name, and
// its questions, through the one message layer (a box in the window, the console and the run log
// without a display, a recording in tests).
#pragma once

#include "platform/nstnotice/nstnotice.h"

#include <string>

// String 57344: the application's name, also the caption of its boxes.
constexpr const char* kPartReleaseAppName = "Last Hit Assignment";

void PrMessage(const std::string& text);
// A question with the given buttons; the answer (notice::kIdYes ...).
int PrAsk(const std::string& text, notice::Buttons buttons);
// printf of one text argument ("%s" formats of the system's messages).
std::string PrFormat(const char* format, const std::string& text);
