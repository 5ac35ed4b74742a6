// Macros and the working file: a macro is written at its first call. Its NC text goes into the
// working file <job path>.MWK and is measured in the controller's units; it gets a storage number,
// older stored macros are erased when the controller memory would overflow, and the text is
// copied into the NC output between the storage statements that the call line's handler writes
// in each macro phase. A macro that cannot be stored is written inline; one that does not fit the
// memory is cut into several storages.
#pragma once

#include "ncgen/core/job.h"

// Writes macro n and handles its call line (the current line).
void macro_ctl(int n);
// Erases stored macros as the memory needs and copies the working file into the output between
// the storage statements of the call line.
void macro_merge();
// Copies the working file into the NC output as it stands.
void mwk_copy();
// Gives macro n the current storage number; a macro that held that number loses it, and its size
// and blocks leave the totals.
void subprog_slot_assign(int n);

// The pieces of the macro writer a build with its own composes:
// the call line (or a macro line) handed to the dispatcher in a macro phase;
void macro_dispatch_in_phase(char phase);
// a line of the source kept aside (the call line, an inner call) and made current again;
struct MacroLine {
    unsigned char bytes[kGenLineMax];
    int items;
};
MacroLine macro_current_line();
void macro_restore_line(const MacroLine& line);
// the storage number after `counter`: 1 again after 99 on controller family 6, after 5 on
// families 200 and 3000, after 89 on a Corvel machine;
int macro_next_storage(int counter);
// the lines of a macro's block written (the seek's failure text given), each after its
// block-tool comments; where the memory is full a storable macro is cut into a further storage
// (phases "T" and "S" of the call line), one that cannot be stored is marked so (-1); `laser`
// notes the laser lines a macro holds;
void macro_write_lines(int block, GenMacro& macro, const MacroLine& call, bool storable, bool laser,
                       const char* seekFailure);
// the macro's net size and blocks added to the totals and kept (negative: written this call);
void macro_account(GenMacro& macro);
// the entry point and end position of the text just written;
void macro_remember_entry(GenMacro& macro);
// the source positioned at macro n's block (the failure text, after the source's extension, when
// the seek fails);
void macro_seek_block(int n, const char* failure);
// the running size beyond the controller memory, or family 3000's 50 blocks;
bool macro_memory_full();
// the running size and block count at the start of a storage;
void macro_restart_counters();
// the working file created ("wt") and closed (a failed close ends the run);
void macro_open_working_file();
void macro_close_working_file();
// the older stored macros erased while the totals exceed the memory (and family 3000's 50
// blocks); every macro cut into storages erased.
void macro_erase_for_memory();
void macro_erase_split();

// The number written after "U", "V" and "W" for macro m: the macro number on controller family 6
// of a machine that is not a Corvel machine, else its storage number.
int macro_storage_word(int m);
// Whether the controller stores a macro between "U" and "V" without running it, so that the
// storage must be followed by its call "W": the storage modes 2 and 3 of the machine/tool file
// (head byte 122, as the interpreter reads it), and 4 once a "G98" block was written. In any
// other mode the stored blocks run as they are stored.
bool macro_stored_without_running();
// The storage mode itself: head byte 122 as a digit; any other byte reads as 0, as the
// interpreter reads it.
int macro_storage_mode();
// Ends the run, naming the source line and the storage mode, when the current line is a layout
// call (pattern 23) or a symmetric call (pattern 38) that the controller would not cut once at
// each of its places: a layout of several parts on storage modes 0 and 1 (the controller takes
// no layout call, or its call cuts nothing), and above 2 x 2 parts on mode 4 (its call cuts at
// most two by two); and, when the line stores its macro (`storing`, its first call), a layout of
// several parts on modes 5 to 9 and a symmetric call on every controller that runs what it stores
// (the storage cuts the layout's first part, which the call cuts again, or the symmetric macro
// unmirrored where no quadrant asks for it). A line without a macro, a layout without a corner
// and a single part pass.
void macro_check_call(bool storing);
// A call makes the macro an ordinary stored one: a negative stored size becomes positive.
void macro_size_settled(int m);
// The running size a macro's text starts with (the storage statements' share).
long macro_start_size();
