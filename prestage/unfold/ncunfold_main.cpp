// NcUnfold: converts one part program (G-code) into a source file.
//
//   NcUnfold in_GCDname in_GMTname out_SRCname [/M0 ... /M6]
//   NcUnfold /ver
#include "prestage/unfold/unfold.h"

int main(int argc, char** argv) {
    return NcUnfoldMain(argc, argv);
}
