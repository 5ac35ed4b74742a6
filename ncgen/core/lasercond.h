// Laser cutting conditions: the machine's laser parameter table (.TB2) and cutting-condition table
// (.TL3) read at set-up (made from the templates when missing), the choice of a condition by
// cutting size and shape, the words that carry a condition or the cutting values with their
// repeat suppression, and the laser material comment "M102".
//
// The tables are named by the machine name of the part file head; their folders and the texts of
// their failures come from the build's variant record (GenVariant::laserTables). None of their
// failures stops the run.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>
#include <string>

// The condition tables of the job's machine at set-up: copy_cond_tables, read_param_table and
// load_cond_table in this order.
void laser_tables_setup();
// Creates a missing <machine>.TL1, .TL3 and .TB2 from the templates NewLPM01.TBL, NewLPM03.TBL
// and LPM02.TBL of the tables' folder.
void copy_cond_tables();
// Reads <machine>.TB2 and sets the cut and raise heights.
void read_param_table();
// Reads the job's record of <machine>.TL3 (material and thickness); 1 when found.
int load_cond_table();

// The current condition for a cutting size (source units) of a shape row (0-5); falls back to
// the default condition, warning once per run when conditions are chosen automatically.
void find_cond_by_size(int shape, std::int32_t size);
// The current condition of a shape statement by its row and cutting size; a statement that
// repeats the shape before it (no I word) is that shape again and takes its row and size.
void find_shape_cond(int shape, std::int32_t size, bool repeat);
// The condition and edge flag from a laser flag word (nothing with explicit conditions).
void set_cond_from_flags(std::int32_t flags);
// The condition of a flag word (bits 8-15); one outside 1-10 becomes the .TB2's default
// condition + 1.
int laser_flag_condition(std::int32_t flags);
// The block "E" with the condition, when the E-word switch is on and it changed.
void put_e_word();
// "G24" with its values (and first a "G31" of kind 0); ends the block.
void put_g24(int lValue, bool first);
// The cutting values F S P Q into the open block.
void put_cut_values();
// "G31" of a kind (2: I and J, 3: "I0J0") with its piercing pair; ends the block.
void put_g31(int kind);
// "M102(...)" once per run (FS controllers, the first pattern 48 line).
void put_material_m102();

// The material text of a .TL1 record (at byte 4): one line, cut so that "M102(...)" stays within
// a block.
std::string laser_tl1_text(const NsTl1Record& record);

// The caches reset (every entry empty, -99).
void reset_g24_cache();
void reset_cut_cache();

// The folder of the .TL1, .TL3 and templates (the tables setting + "\PARAM\"); false when the
// setting is missing.
bool laser_tables_folder(std::string& folder);
// The machine name of the part file head, trailing blanks removed: the tables' base name.
std::string laser_machine_name();
