// The block of a drawing's forming tools that the automatic tooling library fills and the
// tool-change component shows: the drawing and the TCF of its material going in, the forming
// tools the drawing calls (name and angle) coming back. (The system passed a 4016-byte block whose
// first two words pointed to the two paths; here it is a plain struct.)
#pragma once

#include <string>
#include <vector>

struct FormingToolList {
    std::string partFile; // the drawing (part path, ".", its extension)
    std::string tcfPath;  // the TCF of the current material
    struct Tool {
        std::string name;
        double angle = 0.0;
    };
    std::vector<Tool> tools;
};
