// nst_nestingdriver: the Nesting program with its Nesting command given at once, for the tests
// that stop the window program's run while one of its steps works (nobody clicks in a test).
#include "workbench/app/nestingapp.h"
#include "workbench/entry/entrycommands.h"

int main(int argc, char** argv) {
    return workbench::RunNestingProgram(argc, argv, [](workbench::CNestingApp& nesting) {
        nesting.mainFrame()->dispatchCommand(kCmdNesting);
    });
}
