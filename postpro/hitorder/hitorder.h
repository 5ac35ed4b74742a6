// HitOrder, the path sort program: rewrites one source file so that the punch hits of each tool
// are visited along a short path.
//
//   HitOrder input.src output.src input.gmt exit_switch
//
// The head and every line without a tool item are copied unchanged and at their place; each run of
// tool lines between two such lines (a group) is written back tool by tool, in the order of the
// machine/tool file, each tool's lines in the order of the path ordering. Exit 1 after a complete
// run, 3 after a fatal error (its message shown with a blank name), -1 for a wrong argument count.
#pragma once

namespace hitorder {

constexpr int kExitDone = 1;
constexpr int kExitFatal = 3;
constexpr int kExitUsage = -1;

// The whole program: arguments as main receives them; the exit code (fatal errors end the process
// from inside).
int HitOrderMain(int argc, char** argv);

} // namespace hitorder
