// The laser build's program frame: the material comment at the top, the start block (coordinate
// system, the edge-detection block of the outside library, the sheet-end offset, the laser
// head's "M100"), the M-code statement, the program ends and the unload move.
#pragma once

// "M102" with the .TL1's material text (else material and thickness), then "M707" when the
// switch asks for it at the top.
void beam_material_comment();
// "G90G92" with the program origin, the edge-detection block, the sheet-end "G93", "M100".
void beam_start_block();

// Pattern 9: "M" with item 31 ("M33" never skipped), then the start block when it is due.
void beam_m_code();
// Patterns 28 and 317: while the program is open, "M101", the end word ("M30" or "G50"), "%".
void beam_end();
// Pattern 29: "M101", the unload move or "G10", "%"; the program is closed.
void beam_unload();
