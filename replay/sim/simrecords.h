// The simulator interface object and its records: what the simulator's caller hands the outside
// simulator libraries (outside/simtrace) and what they give back. One definition for every caller
// (the simulator NcReplay and the part-open preview of the workbench).
//
// The object held 32-bit pointers in the original; here it is a plain struct with the fields in
// the original order, their offsets noted. The records are packed little-endian records of fixed
// size. Buffers the libraries return come from malloc and are freed by the caller with free.
#pragma once

#include "datalib/nsfield.h"
#include "datalib/nsrecords.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The simulator's unit: 1/1000 inch for inch programs, 1/100 mm for millimetre programs; world
// units (what the records' doubles hold) are the simulator's units times 0.001.
constexpr double kSimScaleInch = 1000.0;
constexpr double kSimScaleMm = 100.0;

#pragma pack(push, 1)

// Record types of SimDrawRecord.
enum SimRecordType : std::int32_t {
    kSimPoint = 0,
    kSimLine = 1,
    kSimArc = 2,
    kSimCircle = 3,
    kSimText = 4, // the part-open preview reads type 4 as a point at 40/48
    kSimArrow = 10,
    kSimSmallArrow = 11,
};

// The sub-step mark at 124: the last record of each hit of a line of several hits.
constexpr std::int16_t kSimHitEnd = 999;

// A drawing record (128 bytes). Doubles are world units; angles as named.
struct SimDrawRecord {
    std::int32_t type; // 0: SimRecordType
    std::int32_t pen;  // 4: pen 0-15 of the simulator's colour table
    std::uint8_t reserved_8[4];
    char text[4];    // 12: type 4: the text; it runs on over 16-39 (centre and radius, which a text
                     //     record does not use): read and write it through SimRecordText and
                     //     SetSimRecordText
    double centre_x; // 16: arcs and circles
    double centre_y; // 24
    double radius;   // 32
    double start_x;  // 40: lines, arcs, arrows; the point of types 0 and 4
    double start_y;  // 48
    double end_x;    // 56
    double end_y;    // 64
    union {
        double start_angle; // 72: arcs: radians
        double arrow_x;     // 72: types 10 and 11: the arrow head's point
    };
    union {
        double end_angle; // 80: arcs: radians
        double arrow_y;   // 80: types 10 and 11
    };
    union {
        double start_degrees;   // 88: arcs
        double arrow_direction; // 88: types 10 and 11: radians
    };
    double end_degrees;      // 96: arcs
    std::int32_t axis[4];    // 104-116: axis positions when the record was made (simulator units)
    std::int16_t background; // 120: a background record is drawn only while this is 0
    std::int16_t hidden;     // 122: non-zero: hidden while hidden records are not drawn
    std::int16_t substep;    // 124: kSimHitEnd on the last record of a hit
    std::uint8_t reserved_126[2];
};
static_assert(sizeof(SimDrawRecord) == 128);
NS_FIELD_AT(SimDrawRecord, type, 0);
NS_FIELD_AT(SimDrawRecord, pen, 4);
NS_FIELD_AT(SimDrawRecord, reserved_8, 8);
NS_FIELD_AT(SimDrawRecord, text, 12);
NS_FIELD_AT(SimDrawRecord, centre_x, 16);
NS_FIELD_AT(SimDrawRecord, centre_y, 24);
NS_FIELD_AT(SimDrawRecord, radius, 32);
NS_FIELD_AT(SimDrawRecord, start_x, 40);
NS_FIELD_AT(SimDrawRecord, start_y, 48);
NS_FIELD_AT(SimDrawRecord, end_x, 56);
NS_FIELD_AT(SimDrawRecord, end_y, 64);
NS_FIELD_AT(SimDrawRecord, start_angle, 72);
NS_FIELD_AT(SimDrawRecord, arrow_x, 72);
NS_FIELD_AT(SimDrawRecord, end_angle, 80);
NS_FIELD_AT(SimDrawRecord, arrow_y, 80);
NS_FIELD_AT(SimDrawRecord, start_degrees, 88);
NS_FIELD_AT(SimDrawRecord, arrow_direction, 88);
NS_FIELD_AT(SimDrawRecord, end_degrees, 96);
NS_FIELD_AT(SimDrawRecord, axis, 104);
NS_FIELD_AT(SimDrawRecord, background, 120);
NS_FIELD_AT(SimDrawRecord, hidden, 122);
NS_FIELD_AT(SimDrawRecord, substep, 124);
NS_FIELD_AT(SimDrawRecord, reserved_126, 126);

// The text of a type-4 record: bytes 12-39, at most 27 characters and a NUL.
constexpr std::size_t kSimTextAt = 12;
constexpr std::size_t kSimTextWidth = 28;
inline std::string SimRecordText(const SimDrawRecord& record) {
    char bytes[kSimTextWidth];
    std::memcpy(bytes, reinterpret_cast<const char*>(&record) + kSimTextAt, kSimTextWidth);
    return nsfield::str(bytes);
}
// False (record unchanged) when the text does not fit.
inline bool SetSimRecordText(SimDrawRecord& record, std::string_view text) {
    char bytes[kSimTextWidth];
    if (!nsfield::setText(bytes, text))
        return false;
    std::memcpy(reinterpret_cast<char*>(&record) + kSimTextAt, bytes, kSimTextWidth);
    return true;
}

// An error record (152 bytes): an interpreter error, or a travel or clamp-zone violation.
struct SimErrorRecord {
    std::int32_t line; // 0: G-code line number (1-based; 0: not of a line)
    std::int32_t code; // 4: the interpreter's error number (0 for a message of the set-up)
    std::int32_t x;    // 8: the point of a violation, simulator units
    std::int32_t y;    // 12
    std::uint8_t reserved_16[56];
    char text[79];            // 72: the error's text
    std::uint8_t over_travel; // 151: non-zero: a travel or clamp-zone violation, shown for a
                              //      single part only while its over-travel check is on
};
static_assert(sizeof(SimErrorRecord) == 152);
NS_FIELD_AT(SimErrorRecord, line, 0);
NS_FIELD_AT(SimErrorRecord, code, 4);
NS_FIELD_AT(SimErrorRecord, x, 8);
NS_FIELD_AT(SimErrorRecord, y, 12);
NS_FIELD_AT(SimErrorRecord, reserved_16, 16);
NS_FIELD_AT(SimErrorRecord, text, 72);
NS_FIELD_AT(SimErrorRecord, over_travel, 151);

// A line index entry (20 bytes): one per G-code line of the program.
struct SimLineIndexEntry {
    std::int32_t line;         // 0: G-code line number, 1-based
    std::int32_t line_record;  // 4: index of the line's line record, -1 none
    std::int32_t record_count; // 8: drawing records of the line
    std::int32_t first_record; // 12: index of its first drawing record
    std::int32_t reserved_16;
};
static_assert(sizeof(SimLineIndexEntry) == 20);
NS_FIELD_AT(SimLineIndexEntry, line, 0);
NS_FIELD_AT(SimLineIndexEntry, line_record, 4);
NS_FIELD_AT(SimLineIndexEntry, record_count, 8);
NS_FIELD_AT(SimLineIndexEntry, first_record, 12);
NS_FIELD_AT(SimLineIndexEntry, reserved_16, 16);

// Pattern kinds of a line record.
constexpr std::int16_t kSimLineG66 = 66;     // line pattern
constexpr std::int16_t kSimLineG28 = 28;     // line of hits
constexpr std::int16_t kSimLineSingle = 101; // single hit; on a shear program a shear cut

// A line record (64 bytes), one per pattern line; the pattern editors copy it into their pattern
// edit record. A shear cut of a .ZRN program reads the bytes at 10 and 40 its own way.
struct SimLineRecord {
    std::int16_t kind;  // 0: kSimLineG66, kSimLineG28, kSimLineSingle; others not editable
    std::int32_t ref_x; // 2: reference point: the centre of the line's first hit (simulator
    std::int32_t ref_y; // 6:   units); a shear cut: the cut's corner
    union {
        std::int16_t station; // 10: tool station
        std::int16_t m_code;  // 10: shear cut: its M code (400-499)
    };
    std::int16_t auto_index; // 12: 1 for an auto-index tool
    std::int32_t ai_angle;   // 14: auto-index angle x 100
    std::uint8_t reserved_18[22];
    union {
        std::int32_t pattern_angle; // 40: hundredths of a degree
        std::int32_t slit;          // 40: shear cut: 1 for a slitting step
    };
    std::int16_t preview_44; // 44: 1 when the remnant-cut preview made the record
    std::int16_t preview_46; // 46: the same
    std::uint8_t reserved_48[16];
};
static_assert(sizeof(SimLineRecord) == 64);
NS_FIELD_AT(SimLineRecord, kind, 0);
NS_FIELD_AT(SimLineRecord, ref_x, 2);
NS_FIELD_AT(SimLineRecord, ref_y, 6);
NS_FIELD_AT(SimLineRecord, station, 10);
NS_FIELD_AT(SimLineRecord, m_code, 10);
NS_FIELD_AT(SimLineRecord, auto_index, 12);
NS_FIELD_AT(SimLineRecord, ai_angle, 14);
NS_FIELD_AT(SimLineRecord, reserved_18, 18);
NS_FIELD_AT(SimLineRecord, pattern_angle, 40);
NS_FIELD_AT(SimLineRecord, slit, 40);
NS_FIELD_AT(SimLineRecord, preview_44, 44);
NS_FIELD_AT(SimLineRecord, preview_46, 46);
NS_FIELD_AT(SimLineRecord, reserved_48, 48);

// Word flags of PatternEditRecord::present, in this order.
enum PatternWord {
    kWordG,
    kWordX,
    kWordY,
    kWordI,
    kWordJ,
    kWordP,
    kWordQ,
    kWordD,
    kWordC,
    kWordT,
    kWordK,
    kPatternWordCount
};

// The pattern edit record (680 bytes): one G-code pattern line with its geometry, as the pattern
// editors fill it and make_DB_by_pattern reads it. Lengths in program units unless said.
struct PatternEditRecord {
    double shift_x; // 0: preview displacement along X, simulator units
    double shift_y; // 8
    std::int32_t g; // 16: G number
    std::uint8_t reserved_20[4];
    double x;                                // 24
    double y;                                // 32
    double i;                                // 40: pattern length, signed
    double j;                                // 48: pattern angle, degrees
    double p;                                // 56: tool length
    double q;                                // 64: tool width
    double d;                                // 72
    double c;                                // 80: tool rotation angle, degrees
    std::int32_t t;                          // 88: tool station
    std::int32_t k;                          // 92: number of hits
    std::int32_t present[kPatternWordCount]; // 96: 1 when the word was given (PatternWord order)
    char text[256];                          // 140: the source line
    SimLineRecord line;                      // 396: the pattern's line record
    std::uint8_t reserved_460[4];
    double direction;         // 464: radians
    double draw_direction;    // 472: the direction turned by pi when I is negative, within 0..2 pi
    double tool_angle;        // 480: radians
    double tool_size_x;       // 488: along the tool
    double tool_size_y;       // 496: across the tool
    double ref_x;             // 504: the line record's reference point divided by the scale
    double ref_y;             // 512
    double corners[8];        // 520: the outline's four corners (X, Y each); the first is the start
    double pick_x;            // 584
    double pick_y;            // 592
    double slide;             // 600: slide distance along the pattern
    double slide_x;           // 608: slide displacement
    double slide_y;           // 616
    std::int32_t picked_part; // 624: 1 start, 2 end, 0 middle
    std::int32_t orientation; // 628: case 1-4
    double shortest;          // 632: shortest allowed length
    double box_min_u;         // 640: pick box
    double box_min_v;         // 648
    double box_max_u;         // 656
    double box_max_v;         // 664
    std::int32_t new_k;       // 672: hit count of a G28 line after a slide
    std::uint8_t reserved_676[4];
};
static_assert(sizeof(PatternEditRecord) == 680);
NS_FIELD_AT(PatternEditRecord, shift_x, 0);
NS_FIELD_AT(PatternEditRecord, shift_y, 8);
NS_FIELD_AT(PatternEditRecord, g, 16);
NS_FIELD_AT(PatternEditRecord, reserved_20, 20);
NS_FIELD_AT(PatternEditRecord, x, 24);
NS_FIELD_AT(PatternEditRecord, y, 32);
NS_FIELD_AT(PatternEditRecord, i, 40);
NS_FIELD_AT(PatternEditRecord, j, 48);
NS_FIELD_AT(PatternEditRecord, p, 56);
NS_FIELD_AT(PatternEditRecord, q, 64);
NS_FIELD_AT(PatternEditRecord, d, 72);
NS_FIELD_AT(PatternEditRecord, c, 80);
NS_FIELD_AT(PatternEditRecord, t, 88);
NS_FIELD_AT(PatternEditRecord, k, 92);
NS_FIELD_AT(PatternEditRecord, present, 96);
NS_FIELD_AT(PatternEditRecord, text, 140);
NS_FIELD_AT(PatternEditRecord, line, 396);
NS_FIELD_AT(PatternEditRecord, reserved_460, 460);
NS_FIELD_AT(PatternEditRecord, direction, 464);
NS_FIELD_AT(PatternEditRecord, draw_direction, 472);
NS_FIELD_AT(PatternEditRecord, tool_angle, 480);
NS_FIELD_AT(PatternEditRecord, tool_size_x, 488);
NS_FIELD_AT(PatternEditRecord, tool_size_y, 496);
NS_FIELD_AT(PatternEditRecord, ref_x, 504);
NS_FIELD_AT(PatternEditRecord, ref_y, 512);
NS_FIELD_AT(PatternEditRecord, corners, 520);
NS_FIELD_AT(PatternEditRecord, pick_x, 584);
NS_FIELD_AT(PatternEditRecord, pick_y, 592);
NS_FIELD_AT(PatternEditRecord, slide, 600);
NS_FIELD_AT(PatternEditRecord, slide_x, 608);
NS_FIELD_AT(PatternEditRecord, slide_y, 616);
NS_FIELD_AT(PatternEditRecord, picked_part, 624);
NS_FIELD_AT(PatternEditRecord, orientation, 628);
NS_FIELD_AT(PatternEditRecord, shortest, 632);
NS_FIELD_AT(PatternEditRecord, box_min_u, 640);
NS_FIELD_AT(PatternEditRecord, box_min_v, 648);
NS_FIELD_AT(PatternEditRecord, box_max_u, 656);
NS_FIELD_AT(PatternEditRecord, box_max_v, 664);
NS_FIELD_AT(PatternEditRecord, new_k, 672);
NS_FIELD_AT(PatternEditRecord, reserved_676, 676);

#pragma pack(pop)

// The simulator interface object (156 bytes of 32-bit fields in the original; the offsets are
// noted). "in/out": the caller's kept value in, the library's new value out.
struct SimInterface {
    char** words = nullptr;           // 0: 9 strings of 256 characters: the command-line words;
                                      //    string 1 the work base path (make_DB_by_pattern:
                                      //    2 strings, string 0 the work base path)
    std::int32_t word_count = 0;      // 4: strings given (at most 9)
    SimDrawRecord* records = nullptr; // 8: in/out; null: none yet (the library allocates)
    std::int32_t record_count = 0;    // 12
    std::int32_t record_alloc = 0;    // 16: records allocated
    SimLineIndexEntry* line_index = nullptr; // 20: in/out
    std::int32_t line_count = 0;             // 24
    std::int32_t line_alloc = 0;             // 28: kept for the library (entries allocated)
    SimErrorRecord* errors = nullptr;        // 32: in/out
    std::int32_t error_count = 0;            // 36
    std::int32_t error_alloc = 0;            // 40
    std::int16_t inch = 0;                   // 44: out: 1 inch (1/1000 inch), 0 mm (1/100 mm)
    std::int32_t sub_programs = 0;           // 48: out: 1 when the program calls sub-programs
    SimLineRecord* line_records = nullptr;   // 52: in/out
    std::int32_t zrn_prepared = 0;      // 56: in/out: 1 once a shear pattern is prepared (its work
                                        //     copy is simulated as a .ZRN; hidden records are
                                        //     then not drawn)
    std::int32_t line_record_alloc = 0; // 60: kept for the library (line records allocated)
    std::int32_t reference[12] = {};    // 64: out: the clamp and sheet reference block
    std::uint8_t reserved_112[16] = {};
    std::int32_t reserved_128 = 0;  // 128: out, not used
    std::int32_t message_flag = 0;  // 132: in 0; out 1: show the text of `message`
    char* message = nullptr;        // 136: the caller's message buffer (256 characters)
    std::int32_t xw_shear = 0;      // 140: 1 = the shear head names the XW machine
    std::int32_t multi_pattern = 0; // 144: 1 = one pattern of a multi-pattern run
    std::int32_t fixed_2000 = 0;    // 148: 2000
    std::int32_t reserved_152 = 0;
};

// Words of the interface object: at most this many strings of this many characters.
constexpr int kSimWordSlots = 9;
constexpr int kSimWordSize = 256;
