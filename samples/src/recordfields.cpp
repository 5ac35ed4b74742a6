// Field tables of the records the sample sources describe, and setting a field by name.
#include "samples/src/recordfields.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace sample {

// A field of record R: its name, offset, element size, element count and type.
#define FIELD(R, f, type)                                                                          \
    FieldSpec {                                                                                    \
#f, offsetof(R, f), sizeof(R::f), 1, FieldType::type                                       \
    }
// An array of integers as one table entry: the size is that of one element and the count is the
// whole member divided by it, so an array of four 2-byte integers gives size 2 and count 4. The
// null pointer appears only inside sizeof, which doesn't evaluate it. The type is fixed to Int, so
// character arrays go through FIELD, where the whole array counts as one element.
#define ARRAY(R, f)                                                                                \
    FieldSpec {                                                                                    \
#f, offsetof(R, f), sizeof(static_cast <R*>(nullptr)->f[0]),                               \
            sizeof(R::f) / sizeof(static_cast <R*>(nullptr)->f[0]), FieldType::Int                 \
    }

// The keys a NSTSETUP source may use. Each key is the member's own name, turned into text by the
// macro, so renaming a member in the record also changes the key the source texts must use. The
// table has no array entries, so a key with an index is refused here.
const std::vector<FieldSpec>& setupFields() {
    using R = NsSetupRecord;
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const std::vector<FieldSpec> table = {
        FIELD(R, input_drive, Char),
        FIELD(R, input_dir, Text),
        FIELD(R, output_dir, Text),
        FIELD(R, clamp1, Int),
        FIELD(R, clamp2, Int),
        FIELD(R, clamp3, Int),
        FIELD(R, nest_in_dead_zone, Int),
        FIELD(R, optimize, Int),
        FIELD(R, time_study, Int),
        FIELD(R, loader, Int),
        FIELD(R, unloader, Int),
        FIELD(R, manipulator, Int),
        FIELD(R, across_station, Int),
        FIELD(R, zrn_dead_zone_x, Int),
        FIELD(R, zrn_dead_zone_y, Int),
        FIELD(R, hold_down_y, Int),
        FIELD(R, zrn_holddown_width, Int),
        FIELD(R, nest_y_oversized, Int),
        FIELD(R, trim_low_left, Int),
        FIELD(R, nest_low_left, Int),
        FIELD(R, nest_filler, Int),
        FIELD(R, rotation_default, Int),
        FIELD(R, global_tool_priority, Int),
        FIELD(R, original_only, Int),
        FIELD(R, ai_angle_sort, Int),
        FIELD(R, ai_angle_sizes, Int),
        FIELD(R, engine_value_1, Int),
        FIELD(R, bypass_confirmation, Int),
        FIELD(R, laser_code_flags, Int),
        FIELD(R, first_reposition, Int),
        FIELD(R, eliminate_m00, Int),
        FIELD(R, one_sheet_size, Int),
        FIELD(R, thickness_detector, Int),
        FIELD(R, bottom_trim, Int),
        FIELD(R, remnant_scrap, Int),
        FIELD(R, zrn_unloader, Int),
        FIELD(R, table_x, Int),
        FIELD(R, table_y, Int),
        FIELD(R, blade_x, Int),
        FIELD(R, blade_y, Int),
        FIELD(R, scrap_max_y, Int),
        FIELD(R, min_unload_x, Int),
        FIELD(R, nest_type, Int),
        FIELD(R, nest_filler_copy, Int),
        FIELD(R, part_gap_x, Int),
        FIELD(R, part_gap_y, Int),
        FIELD(R, o_number, Int),
        FIELD(R, filler_tool_assign, Int),
        FIELD(R, output_drive, Char),
        FIELD(R, auto_tool_assign, Int),
        FIELD(R, fms_schedule, Int),
        FIELD(R, batch_conditional, Int),
        FIELD(R, batch_min_ratio, Int),
        FIELD(R, primary_x, Int),
        FIELD(R, primary_y, Int),
        FIELD(R, batch_trimming, Int),
        FIELD(R, batch_min_x, Int),
        FIELD(R, batch_max_x, Int),
        FIELD(R, batch_increment, Int),
        FIELD(R, primary_min_ratio, Int),
        FIELD(R, engine_value_2, Int),
        FIELD(R, shift_parts, Int),
        FIELD(R, zrn_thickness_detector, Int),
        FIELD(R, zrn_clamp_left, Int),
        FIELD(R, zrn_clamp_second, Int),
        FIELD(R, zrn_clamp_right, Int),
        FIELD(R, default_bin, Int),
        FIELD(R, mcode_from_part, Int),
        FIELD(R, wkt_tool_change, Int),
        FIELD(R, slitting_length, Int),
        FIELD(R, parting_deviation, Int),
        FIELD(R, source_input, Int),
        FIELD(R, auto_tool_priority, Int),
        FIELD(R, setup_sheet_in_nc, Int),
        FIELD(R, common_cut_priority, Char),
        FIELD(R, laser_path_layout, Int),
        FIELD(R, legacy_flags, Int),
        FIELD(R, engine_value_3, Int),
        FIELD(R, punch_over_sheet, Int),
    };
    return table;
}

// The keys a FNCONF source may use. Both users in sample.cpp call copyFnConfSecondCopies after
// applySource; a field set after that call would differ from its second copy.
const std::vector<FieldSpec>& fnConfFields() {
    using R = NsFnConfRecord;
    // The order of the entries has no effect on the result, since assignField finds a field by
    // comparing names and takes the position from the entry's offset.
    static const std::vector<FieldSpec> table = {
        FIELD(R, grid_scale, Int),
        FIELD(R, gap_b, Int),
        FIELD(R, engine_value_3, Int),
        FIELD(R, array_margin, Int),
        FIELD(R, gap_a, Int),
        FIELD(R, combi_laser_par, Text),
        FIELD(R, export_type, Int),
        FIELD(R, kz_feed_rate, Int),
        FIELD(R, window_nest_later, Int),
        FIELD(R, manual_unload, Int),
        FIELD(R, export_material, Int),
        FIELD(R, sheet_return_x, Int),
        FIELD(R, sheet_return_y, Int),
        FIELD(R, small_part_x, Int),
        FIELD(R, small_part_y, Int),
        FIELD(R, small_parts_first, Int),
        FIELD(R, corner_feed_rate, Int),
        FIELD(R, lin_version, Int),
        FIELD(R, shuttle_m707, Int),
        FIELD(R, kz_type, Int),
        FIELD(R, kz_layout_with_mrp, Int),
        FIELD(R, grid_unit, Int),
        FIELD(R, laser_station, Int),
        FIELD(R, qvt_min_part, Int),
        FIELD(R, trapdoor_max, Int),
        FIELD(R, arc_ij, Int),
        FIELD(R, reposition_after, Int),
        FIELD(R, window_min_hole, Int),
        FIELD(R, use_cut_condition, Int),
        FIELD(R, sub_program_mode, Int),
        FIELD(R, sub_program_seq, Int),
        FIELD(R, clamp4, Int),
        FIELD(R, tool_conflict, Int),
        FIELD(R, press_mcode_overwrite, Int),
        FIELD(R, m228_max_x, Int),
        FIELD(R, m228_max_y, Int),
        FIELD(R, m229_max_x, Int),
        FIELD(R, m229_max_y, Int),
        FIELD(R, xw_machine, Int),
        FIELD(R, sort_bin, Int),
        FIELD(R, max_chop, Int),
        FIELD(R, chop_size, Int),
        FIELD(R, min_supported, Int),
        FIELD(R, box_scrap_max, Int),
        FIELD(R, scrap_hits_max, Int),
        FIELD(R, right_scrap_mode, Int),
        FIELD(R, bypass_zrn, Int),
        FIELD(R, left_edge_scrap, Int),
        FIELD(R, keep_bottom, Int),
        FIELD(R, wire_joint_max, Int),
        FIELD(R, max_entities, Int),
        FIELD(R, grid_analysis, Int),
        FIELD(R, airblow_mcode_overwrite, Int),
        FIELD(R, edge_detect, Int),
        FIELD(R, edge_mode, Int),
        FIELD(R, edge_value1, Int),
        FIELD(R, edge_value2, Int),
        FIELD(R, edge_value3, Int),
        FIELD(R, edge_value4, Int),
        FIELD(R, edge_value5, Int),
        FIELD(R, edge_value6, Int),
        FIELD(R, shape_options, Int),
        FIELD(R, laser_seq_flags, Int),
        FIELD(R, remnant_x_pct, Int),
        FIELD(R, remnant_y_pct, Int),
        FIELD(R, limit_filler, Int),
        FIELD(R, auto_pickup_sequence, Int),
        FIELD(R, unload_sheet_to, Int),
        FIELD(R, fill_window_first, Int),
        FIELD(R, edge_value7, Int),
        FIELD(R, engine_value_5, Int),
    };
    return table;
}

// The keys of a machine source, and the one table with ARRAY entries: those need an index or a
// range in the key, as in "x_high[0-3]". The FullText entries may fill their field to the last
// byte, so a reader can't count on a NUL at the end.
const std::vector<FieldSpec>& machineFields() {
    using R = _machine;
    static const std::vector<FieldSpec> table = {
        FIELD(R, machine_name, FullText),
        FIELD(R, model, FullText),
        FIELD(R, unit, FullText),
        FIELD(R, model_digit, Char),
        FIELD(R, size_x, Int),
        FIELD(R, size_y, Int),
        ARRAY(R, x_high),
        ARRAY(R, x_low),
        ARRAY(R, y_high),
        ARRAY(R, y_low),
        FIELD(R, max_pitch, Int),
        FIELD(R, max_angle_step, Int),
        FIELD(R, auto_index1, Int),
        FIELD(R, auto_index2, Int),
        FIELD(R, clamp_kind, Char),
        FIELD(R, controller, FullText),
        FIELD(R, type_letter, Char),
        FIELD(R, reposition_square, Int),
        FIELD(R, hold_down_width, Int),
        FIELD(R, clamp_size1, Int),
        FIELD(R, clamp_size2, Int),
        FIELD(R, dead_zone_x, Int),
        FIELD(R, dead_zone_y, Int),
        FIELD(R, common_dz_width, Int),
        FIELD(R, common_dz_depth, Int),
        ARRAY(R, station_dz_width),
        ARRAY(R, station_dz_depth),
        FIELD(R, head_offset_x, Int),
        FIELD(R, head_offset_y, Int),
        FIELD(R, macro_capacity, Int),
        FIELD(R, sp_tool_name1, FullText),
        FIELD(R, sp_tool_name2, FullText),
        FIELD(R, origin_x, Int),
        FIELD(R, origin_y, Int),
        FIELD(R, version, FullText),
        FIELD(R, station_count, Int),
        FIELD(R, slot_side_angle, Int),
        FIELD(R, clamp_reposition, Int),
        FIELD(R, mcode_family, Int),
        FIELD(R, unloader_tool, Int),
        FIELD(R, sub_call_kind, Char),
        FIELD(R, reserved_tools, Char),
        FIELD(R, shuttle_clamp, Int),
    };
    return table;
}

#undef FIELD
#undef ARRAY

namespace {

// Reads a plain decimal index and leaves `value` alone when the text is refused.
bool parseIndex(const std::string& text, std::size_t& value) {
    // strtoul alone would take leading blanks and a sign, and would stop quietly at the first
    // other character. Requiring digits only also refuses "[1-2-3]", because the part after the
    // first dash is then "2-3".
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = static_cast<std::size_t>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// Copies the low `size` bytes of the number: 300 in two bytes becomes 2C 01, and -1 becomes FF FF.
// Nothing is checked here, so the caller must have passed the number through fits() first; that
// also keeps the size within the eight bytes of the value.
void storeInt(unsigned char* at, std::size_t size, std::int64_t value) {
    // Little-endian, as the records are (the host is asserted little-endian).
    std::memcpy(at, &value, size);
}

// Accepts what either the signed or the unsigned reading of the width can hold, so a two-byte
// field takes -32768 to 65535. 65535 is stored as FF FF, the same bytes as -1, while 70000 is
// refused instead of being cut off. The comparisons are made in 64 bits, which keeps the four-byte
// limits exact.
bool fits(std::int64_t value, std::size_t size) {
    switch (size) {
    case 1:
        return value >= -128 && value <= 255;
    case 2:
        return value >= std::numeric_limits<std::int16_t>::min() &&
               value <= std::numeric_limits<std::uint16_t>::max();
    case 4:
        return value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::uint32_t>::max();
    // Integer fields of other widths can't be set.
    default:
        return false;
    }
}

} // namespace

// Works in three steps: split the key into name and index range, find and check the field, then
// convert and store by type. All checks come before the first write, so a refused assignment
// leaves the record's bytes as they were.
bool assignField(unsigned char* record, std::size_t recordSize, const std::vector<FieldSpec>& table,
                 const std::string& key, const Value& value, std::string& error) {
    std::string name = key;
    std::size_t first = 0, last = 0;
    bool indexed = false;
    const std::size_t open = key.find('[');
    // For "x_high[2-5]" the bracket is at 6 and the length is 11, so the range is the 3 characters
    // "2-5", giving first 2 and last 5. A single index "[4]" has no dash and is read twice, giving
    // 4 and 4. Empty brackets fail in parseIndex.
    if (open != std::string::npos) {
        // This check must precede the length computed below: with a closing bracket after the
        // opening one, size - open - 2 can't go below zero.
        if (key.back() != ']') {
            error = "bad field index: " + key;
            return false;
        }
        name = key.substr(0, open);
        const std::string range = key.substr(open + 1, key.size() - open - 2);
        const std::size_t dash = range.find('-');
        if (!parseIndex(range.substr(0, dash), first) ||
            !parseIndex(dash == std::string::npos ? range.substr(0, dash) : range.substr(dash + 1),
                        last) ||
            last < first) {
            error = "bad field index: " + key;
            return false;
        }
        indexed = true;
    }
    const FieldSpec* desc = nullptr;
    // The match is exact, including upper and lower case. The loop runs to the end, so if a name
    // were listed twice the last entry would count.
    for (const FieldSpec& f : table)
        if (name == f.name)
            desc = &f;
    if (!desc) {
        error = "no field " + name;
        return false;
    }
    // A field with one element takes no index at all, not even "[0]". Checking `last` is enough
    // for arrays, because first <= last was checked above.
    if (indexed && (desc->count == 1 || last >= desc->count)) {
        error = "index outside the field: " + key;
        return false;
    }
    // Without this, a bare array name would set element 0 only.
    if (!indexed && desc->count > 1) {
        error = "an array field needs an index: " + key;
        return false;
    }
    // Catches a table used with a smaller record than the one it describes, before any address is
    // formed from the offset.
    if (desc->offset + desc->size * desc->count > recordSize) {
        error = "field outside the record: " + name;
        return false;
    }
    unsigned char* at = record + desc->offset;
    switch (desc->type) {
    case FieldType::Text:
    case FieldType::FullText: {
        if (value.kind != Value::Kind::Text) {
            error = name + " takes a text";
            return false;
        }
        // Text keeps one byte for the closing NUL: a 20-byte field takes 19 characters as Text and
        // 20 as FullText.
        const std::size_t room = desc->type == FieldType::Text ? desc->size - 1 : desc->size;
        if (value.text.size() > room) {
            error = "text too long for " + name;
            return false;
        }
        // Clearing the whole field first removes the rest of a longer earlier text and supplies
        // the NUL.
        std::memset(at, 0, desc->size);
        std::memcpy(at, value.text.data(), value.text.size());
        return true;
    }
    // Both types are handled alike; what decides whether a character is accepted is the one-byte
    // size, not the type.
    case FieldType::Char:
    case FieldType::Int: {
        std::int64_t number = 0;
        if (value.kind == Value::Kind::Char && desc->size == 1) {
            // Going through unsigned char gives byte E9 the number 233 on hosts with signed char
            // too.
            number = static_cast<unsigned char>(value.character);
        } else if (value.kind == Value::Kind::Number) {
            number = value.number;
        } else {
            error = name + " takes a number";
            return false;
        }
        if (!fits(number, desc->size)) {
            error = "value does not fit " + name;
            return false;
        }
        // A range puts the same number into each element, both ends included; without an index the
        // loop runs once, for element 0.
        for (std::size_t i = indexed ? first : 0; i <= (indexed ? last : 0); ++i)
            storeInt(at + i * desc->size, desc->size, number);
        return true;
    }
    }
    return false;
}

// Changes only the fields the lines name, so a record that already holds values keeps the rest;
// otherMachine builds on the first machine's configuration this way. Lines apply in order, and a
// later assignment to the same field replaces the earlier one.
template <class R>
bool applySource(R& record, const std::vector<FieldSpec>& table,
                 const std::vector<SourceLine>& lines, const std::string& path,
                 std::string& error) {
    // The work is done on a copy of the bytes that goes back only after the last line, so an error
    // half-way leaves the caller's record unchanged. Copying by bytes requires a trivially
    // copyable record.
    unsigned char bytes[sizeof(R)];
    std::memcpy(bytes, &record, sizeof(R));
    for (const SourceLine& line : lines) {
        // Other lines are left to the caller: readMachine goes through the same list again for its
        // tool lines.
        if (!line.assignment)
            continue;
        Value value;
        std::string problem;
        // The order matters: assignField runs only with a value that was parsed. Whichever of the
        // two fails leaves its reason in `problem`, which then gets the file and line in front.
        if (!parseValue(line.value, value, problem) ||
            !assignField(bytes, sizeof(R), table, line.key, value, problem)) {
            error = where(path, line.number) + problem;
            return false;
        }
    }
    std::memcpy(&record, bytes, sizeof(R));
    return true;
}

// The template's body is in this source file, so each record type used elsewhere needs an
// instantiation here; a new record without one fails at link time.
template bool applySource<NsSetupRecord>(NsSetupRecord&, const std::vector<FieldSpec>&,
                                         const std::vector<SourceLine>&, const std::string&,
                                         std::string&);
template bool applySource<NsFnConfRecord>(NsFnConfRecord&, const std::vector<FieldSpec>&,
                                          const std::vector<SourceLine>&, const std::string&,
                                          std::string&);
template bool applySource<_machine>(_machine&, const std::vector<FieldSpec>&,
                                    const std::vector<SourceLine>&, const std::string&,
                                    std::string&);

} // namespace sample
