// Macros and the working file: a macro is written at its first call. Its NC text goes into the
// working file <job path>.MWK and is measured in the controller's units; it gets a storage number,
// older stored macros are erased when the controller memory would overflow, and the text is
// copied into the NC output between the storage statements that the call line's handler writes
// in each macro phase. A macro that cannot be stored is written inline; one that does not fit the
// memory is cut into several storages.
#pragma once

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

// The number written after "U", "V" and "W" for macro m: the macro number on controller family 6
// of a machine that is not a Corvel machine, else its storage number.
int macro_storage_word(int m);
// A call makes the macro an ordinary stored one: a negative stored size becomes positive.
void macro_size_settled(int m);
// The running size a macro's text starts with (the storage statements' share).
long macro_start_size();
