// The sub-program rewrite of the FS-16 controller: after the conversion every stored macro of the
// NC text ("U" k ... "V" k) becomes a numbered sub-program after the main program, every call
// "W" k becomes "M98P"/"M96P" with its number, and a "/nest" run gets a driver program that calls
// the main one. The numbers run on from job to job through CSUBNUMB.DAT of the data folder.
#pragma once

#include <string>
#include <string_view>

// The base of a CSUBNUMB.DAT's bytes: the 16-bit value of a 2-byte file when it is 1000-8000,
// else 1000.
int beam_sub_base_of(std::string_view bytes);
// The sub-program number of macro n: from the base up to 7999, then on from 1000.
int beam_sub_number(long long n, int base);

// The rewritten NC text (LF line ends): the call words by the call style ('b': "M98P" and "M99",
// else "M96P" and "M97"), the driver program when asked for. A body stored under a storage
// number that an earlier body already had gets a number beyond every storage number of the text.
// `highest` gets the highest number called or given so (and the driver's), from which the next
// base follows.
std::string beam_sub_rewrite(std::string_view text, int base, char style, bool driver,
                             long long& highest);

// The base for this run (CSUBNUMB.DAT), read when the rewrite switch is on.
void beam_read_sub_base();
// The rewrite of the committed NC output and the next base written to CSUBNUMB.DAT.
void beam_rewrite_subprograms();
