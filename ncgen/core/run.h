// The generator run: the command line, the job names, the configuration switches, the order of
// the steps and the exit codes (1 after a finished run and after "/ver", 3 after an error, -1 when
// the configuration data cannot be read).
//
// The NC text goes into a replacement of <job path>.GCD that is put in place only after a complete
// run: after any error no NC text of the run is left and an earlier file stays as it was.
#pragma once

#include "ncgen/core/job.h"

#include <string>

// The version text of the banners.
constexpr const char* kGenVersion = "Version 1.00";

// The whole run; returns the exit code.
int ncgen_main(int argc, char** argv, const GenVariant& variant);

// Fills the job folder and base name from a job path argument.
void split_path(const std::string& argument);
// Fills the configuration switches from FNCONF.DAT and NSTSETUP.DAT.
void read_gen_config();
// Resets and reads what the run needs: the clamp options, the part machine/tool file, the source
// and the NC output, whose head it writes.
void job_setup(int argc);
// Closes the source and finishes the NC text.
void job_close();
// Byte 22 of the current-machine head.
bool is_batch_run();
// The decimal conversion of the numeric arguments: an optional sign and the leading digits (0
// when there are none).
int argument_number(const char* text);
