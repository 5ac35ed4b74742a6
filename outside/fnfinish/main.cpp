/*
 * Passes the command line to run and returns its exit code.
 */
#include "outside/fnfinish/fnfinish.h"

int main(int argc, char** argv) {
    return fnfinish::run(argc, argv);
}
