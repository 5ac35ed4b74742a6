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

// Runs a build's run body with the job reset to the variant: returns 1 when the body returns; a
// GenExit ends it with its code, leaving nothing of a failed run (NC text, working file, pieces).
int ncgen_guarded(int argc, char** argv, const GenVariant& variant,
                  void (*body)(int argc, char** argv));
// The rejected command line: argument 0 and `afterProgram` (the combination build joins the
// arguments with a blank after the program, the turret build does not), arguments 1-3 each
// followed by " + ", "argc > 4 " when there are more, and " ... ERROR EXIT 3"; exit code 3.
[[noreturn]] void reject_command_line(int argc, char** argv, const char* afterProgram);
// The steps of job_setup a build composes: the clamp options of "Option"; the source opened;
// the NC text begun (and the working file named); the O line when there is an O number.
void read_clamp_options();
void open_source();
void open_nc_text();
void put_o_line();
// Puts the finished NC text in place.
void commit_nc_text();

// Fills the job folder and base name from a job path argument.
void split_path(const std::string& argument);
// Fills the configuration switches from FNCONF.DAT and NSTSETUP.DAT.
void read_gen_config();
// NSTSETUP.DAT of the data folder into the job, and the switches of its bytes 99 and 100 (with
// FNCONF.DAT's byte 22 as read before); false when the record could not be read whole.
bool read_setup_record();
// FNCONF.DAT of the data folder into the job (it stays zero when it cannot be read).
void read_fnconf_record();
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
// The long form's (seven arguments) flag word, fifth and sixth numbers, and the "/ATF" flag of
// argument 1.
void read_long_form(char** argv);
