// The turret generator's macro writing: a macro and first any macro it calls that is not stored
// yet are written, storage statements and all, into the working file at the first call, which
// is then copied into the NC text.
#pragma once

// Writes macro n (and its inner macros) and handles its call line (the current line).
void turret_macro_ctl(int n);
// Erases as the memory needs, copies the working file into the NC text and removes it, erases
// every macro cut into storages.
void turret_macro_merge();
