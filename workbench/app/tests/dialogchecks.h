// Checks the window tests of the workbench's dialogs share: the control and label checks reported
// one failure a line, and the lines of a list.
#pragma once

#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialogtest {

inline void expectNoFailures(const std::vector<std::string>& failures, const char* dialog) {
    for (const std::string& f : failures)
        ADD_FAILURE() << dialog << ": " << f;
}

inline std::vector<std::string> listLines(const ui::Control& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(list.itemText(i));
    return lines;
}

} // namespace dialogtest
