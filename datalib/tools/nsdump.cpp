// nsdump: prints a nest data file field by field (developer tool; host paths as arguments).
//
//   nsdump [--kind=KIND] FILE...
//
// The kind follows from the file name (NSTSETUP.DAT, FNCONF.DAT, NSTPARTS.DAT, PARTSBENCH.DAT,
// STOCKENROLL.DAT, BLANKRUN.DAT, NSTZRN.DAT, NSTTMP.DAT, NSTQNTY.DAT, NSTPTRN.DAT, NSTLOC.DAT,
// *.SCH, BATPTRN.ERR, *.Ncnf, *.Fcnf); --kind forces one of: nstsetup fnconf nstparts stockenroll
// blankrun nstzrn nsttmp nstqnty nstptrn nstloc sch batptrnerr. Each line is "+offset name =
// value"; texts are quoted with C escapes, reserved bytes are shown in hex. A count that does not
// fit the file is reported and only the records present are shown. Exit code 0, or 1 when a file
// could not be read, its kind is unknown or it is broken.
#include "datalib/nsrecords.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

enum class Type { Signed, Unsigned, Char, Text, Bytes };

struct Field {
    const char* name;
    std::size_t offset;
    std::size_t size;
    Type type;
};

template <class M> constexpr Type typeOf() {
    if constexpr (std::is_array_v<M>)
        return std::is_same_v<std::remove_extent_t<M>, char> ? Type::Text : Type::Bytes;
    else if constexpr (std::is_same_v<M, char>)
        return Type::Char;
    else if constexpr (std::is_signed_v<M>)
        return Type::Signed;
    else
        return Type::Unsigned;
}

#define F(T, f)                                                                                    \
    Field {                                                                                        \
#f, offsetof(T, f), sizeof(T::f), typeOf < decltype(T::f)>()                               \
    }

const std::vector<Field> kSetup = {
    F(NsSetupRecord, input_drive),
    F(NsSetupRecord, input_dir),
    F(NsSetupRecord, output_dir),
    F(NsSetupRecord, clamp1),
    F(NsSetupRecord, clamp2),
    F(NsSetupRecord, clamp3),
    F(NsSetupRecord, nest_in_dead_zone),
    F(NsSetupRecord, optimize),
    F(NsSetupRecord, time_study),
    F(NsSetupRecord, loader),
    F(NsSetupRecord, unloader),
    F(NsSetupRecord, manipulator),
    F(NsSetupRecord, across_station),
    F(NsSetupRecord, reserved_103),
    F(NsSetupRecord, zrn_dead_zone_x),
    F(NsSetupRecord, zrn_dead_zone_y),
    F(NsSetupRecord, hold_down_y),
    F(NsSetupRecord, zrn_holddown_width),
    F(NsSetupRecord, nest_y_oversized),
    F(NsSetupRecord, trim_low_left),
    F(NsSetupRecord, nest_low_left),
    F(NsSetupRecord, nest_filler),
    F(NsSetupRecord, rotation_default),
    F(NsSetupRecord, global_tool_priority),
    F(NsSetupRecord, original_only),
    F(NsSetupRecord, ai_angle_sort),
    F(NsSetupRecord, ai_angle_sizes),
    F(NsSetupRecord, reserved_129),
    F(NsSetupRecord, engine_value_1),
    F(NsSetupRecord, bypass_confirmation),
    F(NsSetupRecord, laser_code_flags),
    F(NsSetupRecord, first_reposition),
    F(NsSetupRecord, eliminate_m00),
    F(NsSetupRecord, one_sheet_size),
    F(NsSetupRecord, thickness_detector),
    F(NsSetupRecord, bottom_trim),
    F(NsSetupRecord, remnant_scrap),
    F(NsSetupRecord, zrn_unloader),
    F(NsSetupRecord, table_x),
    F(NsSetupRecord, table_y),
    F(NsSetupRecord, blade_x),
    F(NsSetupRecord, blade_y),
    F(NsSetupRecord, scrap_max_y),
    F(NsSetupRecord, min_unload_x),
    F(NsSetupRecord, nest_type),
    F(NsSetupRecord, nest_filler_copy),
    F(NsSetupRecord, part_gap_x),
    F(NsSetupRecord, part_gap_y),
    F(NsSetupRecord, o_number),
    F(NsSetupRecord, filler_tool_assign),
    F(NsSetupRecord, output_drive),
    F(NsSetupRecord, auto_tool_assign),
    F(NsSetupRecord, fms_schedule),
    F(NsSetupRecord, batch_conditional),
    F(NsSetupRecord, batch_min_ratio),
    F(NsSetupRecord, primary_x),
    F(NsSetupRecord, primary_y),
    F(NsSetupRecord, batch_trimming),
    F(NsSetupRecord, batch_min_x),
    F(NsSetupRecord, batch_max_x),
    F(NsSetupRecord, batch_increment),
    F(NsSetupRecord, primary_min_ratio),
    F(NsSetupRecord, engine_value_2),
    F(NsSetupRecord, shift_parts),
    F(NsSetupRecord, zrn_thickness_detector),
    F(NsSetupRecord, zrn_clamp_left),
    F(NsSetupRecord, zrn_clamp_second),
    F(NsSetupRecord, zrn_clamp_right),
    F(NsSetupRecord, default_bin),
    F(NsSetupRecord, mcode_from_part),
    F(NsSetupRecord, wkt_tool_change),
    F(NsSetupRecord, slitting_length),
    F(NsSetupRecord, parting_deviation),
    F(NsSetupRecord, source_input),
    F(NsSetupRecord, auto_tool_priority),
    F(NsSetupRecord, setup_sheet_in_nc),
    F(NsSetupRecord, common_cut_priority),
    F(NsSetupRecord, laser_path_layout),
    F(NsSetupRecord, legacy_flags),
    F(NsSetupRecord, engine_value_3),
    F(NsSetupRecord, punch_over_sheet),
};

const std::vector<Field> kFnConf = {
    F(NsFnConfRecord, grid_scale),
    F(NsFnConfRecord, gap_b),
    F(NsFnConfRecord, engine_value_3),
    F(NsFnConfRecord, array_margin),
    F(NsFnConfRecord, gap_a),
    F(NsFnConfRecord, combi_laser_par),
    F(NsFnConfRecord, export_type),
    F(NsFnConfRecord, kz_feed_rate),
    F(NsFnConfRecord, window_nest_later),
    F(NsFnConfRecord, manual_unload),
    F(NsFnConfRecord, export_material),
    F(NsFnConfRecord, sheet_return_x),
    F(NsFnConfRecord, sheet_return_y),
    F(NsFnConfRecord, small_part_x),
    F(NsFnConfRecord, small_part_y),
    F(NsFnConfRecord, small_parts_first),
    F(NsFnConfRecord, corner_feed_rate),
    F(NsFnConfRecord, lin_version),
    F(NsFnConfRecord, shuttle_m707),
    F(NsFnConfRecord, kz_type),
    F(NsFnConfRecord, kz_layout_with_mrp),
    F(NsFnConfRecord, reserved_46),
    F(NsFnConfRecord, grid_unit),
    F(NsFnConfRecord, laser_station),
    F(NsFnConfRecord, qvt_min_part),
    F(NsFnConfRecord, trapdoor_max),
    F(NsFnConfRecord, arc_ij),
    F(NsFnConfRecord, reposition_after),
    F(NsFnConfRecord, window_min_hole),
    F(NsFnConfRecord, use_cut_condition),
    F(NsFnConfRecord, sub_program_mode),
    F(NsFnConfRecord, reserved_86),
    F(NsFnConfRecord, sub_program_seq),
    F(NsFnConfRecord, clamp4),
    F(NsFnConfRecord, tool_conflict),
    F(NsFnConfRecord, turret_generation_value),
    F(NsFnConfRecord, press_mcode_overwrite),
    F(NsFnConfRecord, m228_max_x),
    F(NsFnConfRecord, m228_max_y),
    F(NsFnConfRecord, m229_max_x),
    F(NsFnConfRecord, m229_max_y),
    F(NsFnConfRecord, xw_machine),
    F(NsFnConfRecord, sort_bin),
    F(NsFnConfRecord, max_chop),
    F(NsFnConfRecord, chop_size),
    F(NsFnConfRecord, min_supported),
    F(NsFnConfRecord, box_scrap_max),
    F(NsFnConfRecord, scrap_hits_max),
    F(NsFnConfRecord, right_scrap_mode),
    F(NsFnConfRecord, bypass_zrn),
    F(NsFnConfRecord, left_edge_scrap),
    F(NsFnConfRecord, keep_bottom),
    F(NsFnConfRecord, no_pattern_shift),
    F(NsFnConfRecord, wire_joint_max),
    F(NsFnConfRecord, max_entities),
    F(NsFnConfRecord, grid_analysis),
    F(NsFnConfRecord, airblow_mcode_overwrite),
    F(NsFnConfRecord, edge_detect),
    F(NsFnConfRecord, edge_mode),
    F(NsFnConfRecord, edge_value1),
    F(NsFnConfRecord, edge_value2),
    F(NsFnConfRecord, edge_value3),
    F(NsFnConfRecord, edge_value4),
    F(NsFnConfRecord, edge_value5),
    F(NsFnConfRecord, edge_value6),
    F(NsFnConfRecord, shape_options),
    F(NsFnConfRecord, laser_seq_flags),
    F(NsFnConfRecord, remnant_x_pct),
    F(NsFnConfRecord, remnant_y_pct),
    F(NsFnConfRecord, limit_filler),
    F(NsFnConfRecord, auto_pickup_sequence),
    F(NsFnConfRecord, unload_sheet_to),
    F(NsFnConfRecord, fill_window_first),
    F(NsFnConfRecord, edge_value7),
    F(NsFnConfRecord, grid_unit_2),
    F(NsFnConfRecord, reserved_196),
    F(NsFnConfRecord, qvt_min_part_2),
    F(NsFnConfRecord, trapdoor_max_2),
    F(NsFnConfRecord, arc_ij_2),
    F(NsFnConfRecord, reserved_207),
    F(NsFnConfRecord, window_min_hole_2),
    F(NsFnConfRecord, use_cut_condition_2),
    F(NsFnConfRecord, sub_program_mode_2),
    F(NsFnConfRecord, reserved_214),
    F(NsFnConfRecord, sub_program_seq_2),
    F(NsFnConfRecord, clamp4_2),
    F(NsFnConfRecord, reserved_220),
    F(NsFnConfRecord, engine_value_5),
};

const std::vector<Field> kParts = {
    F(NsPartsRecord, work_name),
    F(NsPartsRecord, part_name),
    F(NsPartsRecord, material),
    F(NsPartsRecord, thickness),
    F(NsPartsRecord, machine),
    F(NsPartsRecord, quantity),
    F(NsPartsRecord, bin),
    F(NsPartsRecord, reserved_90),
    F(NsPartsRecord, rotation),
    F(NsPartsRecord, reserved_95),
    F(NsPartsRecord, nested),
    F(NsPartsRecord, priority),
    F(NsPartsRecord, orientation),
    F(NsPartsRecord, common_cut),
    F(NsPartsRecord, sequence),
    F(NsPartsRecord, reserved_104),
    F(NsPartsRecord, unloading_flags),
    F(NsPartsRecord, reserved_119),
};

const std::vector<Field> kStock = {
    F(NsStockRecord, material),    F(NsStockRecord, thickness),   F(NsStockRecord, sheet_x),
    F(NsStockRecord, sheet_y),     F(NsStockRecord, trim),        F(NsStockRecord, quantity),
    F(NsStockRecord, reserved_28), F(NsStockRecord, min_ratio),   F(NsStockRecord, shelf),
    F(NsStockRecord, selected),    F(NsStockRecord, material_id), F(NsStockRecord, reserved_58),
};

const std::vector<Field> kBlankRun = {
    F(NsBlankRunRecord, reserved_0),
    F(NsBlankRunRecord, material),
    F(NsBlankRunRecord, thickness),
    F(NsBlankRunRecord, reserved_50),
};

const std::vector<Field> kZrn = {
    F(NsZrnRecord, material), F(NsZrnRecord, thickness),   F(NsZrnRecord, growth_x),
    F(NsZrnRecord, growth_y), F(NsZrnRecord, reserved_20),
};

const std::vector<Field> kTmp = {
    F(NsTmpRecord, program_name),    F(NsTmpRecord, part_name),    F(NsTmpRecord, size_x),
    F(NsTmpRecord, size_y),          F(NsTmpRecord, quantity),     F(NsTmpRecord, unloader),
    F(NsTmpRecord, reserved_76),     F(NsTmpRecord, trim_x0),      F(NsTmpRecord, trim_y1),
    F(NsTmpRecord, trim_x1),         F(NsTmpRecord, trim_y0),      F(NsTmpRecord, top_limit),
    F(NsTmpRecord, bottom_limit),    F(NsTmpRecord, filler),       F(NsTmpRecord, reserved_105),
    F(NsTmpRecord, order_number),    F(NsTmpRecord, reserved_108), F(NsTmpRecord, raise_to),
    F(NsTmpRecord, rotation_option), F(NsTmpRecord, priority),     F(NsTmpRecord, reserved_122),
    F(NsTmpRecord, option_bits),     F(NsTmpRecord, reserved_124),
};

const std::vector<Field> kQnty = {
    F(NsQntyRecord, pattern),    F(NsQntyRecord, part),        F(NsQntyRecord, per_sheet),
    F(NsQntyRecord, reserved_8), F(NsQntyRecord, reserved_12),
};

const std::vector<Field> kPtrn = {
    F(NsPtrnRecord, pattern_name), F(NsPtrnRecord, material),       F(NsPtrnRecord, thickness),
    F(NsPtrnRecord, sheet_count),  F(NsPtrnRecord, sheet_x),        F(NsPtrnRecord, sheet_y),
    F(NsPtrnRecord, trim),         F(NsPtrnRecord, net_yield),      F(NsPtrnRecord, shelf),
    F(NsPtrnRecord, reserved_42),  F(NsPtrnRecord, location_count), F(NsPtrnRecord, kind_count),
    F(NsPtrnRecord, present),      F(NsPtrnRecord, reserved_49),    F(NsPtrnRecord, shift_cells),
    F(NsPtrnRecord, reserved_54),  F(NsPtrnRecord, material_id),    F(NsPtrnRecord, used_x),
    F(NsPtrnRecord, used_y),       F(NsPtrnRecord, gross_yield),    F(NsPtrnRecord, reserved_88),
};

const std::vector<Field> kLoc = {
    F(NsLocRecord, pattern),     F(NsLocRecord, part),        F(NsLocRecord, x),
    F(NsLocRecord, y),           F(NsLocRecord, window_nest), F(NsLocRecord, reserved_13),
    F(NsLocRecord, count_x),     F(NsLocRecord, count_y),     F(NsLocRecord, common_line),
    F(NsLocRecord, reserved_20), F(NsLocRecord, pitch_x),     F(NsLocRecord, pitch_y),
    F(NsLocRecord, reserved_52),
};

const std::vector<Field> kSchHead = {
    F(NsSchHead, version),
    F(NsSchHead, created),
    F(NsSchHead, material),
    F(NsSchHead, thickness),
    F(NsSchHead, pattern_quantity),
    F(NsSchHead, sheet_x),
    F(NsSchHead, sheet_y),
    F(NsSchHead, trim),
    F(NsSchHead, ratio),
    F(NsSchHead, shelf),
    F(NsSchHead, punch_time),
    F(NsSchHead, reserved_44),
    F(NsSchHead, record_count),
    F(NsSchHead, names_only),
    F(NsSchHead, shear_pattern),
    F(NsSchHead, material_id),
    F(NsSchHead, o_number),
    F(NsSchHead, shear_time),
    F(NsSchHead, unit),
    F(NsSchHead, reserved_75),
    F(NsSchHead, gross_ratio),
};

const std::vector<Field> kSchRecord = {
    F(NsSchRecord, part_path),    F(NsSchRecord, part_number),  F(NsSchRecord, quantity),
    F(NsSchRecord, bin),          F(NsSchRecord, reserved_328), F(NsSchRecord, turned),
    F(NsSchRecord, filler),       F(NsSchRecord, order_number), F(NsSchRecord, size_x),
    F(NsSchRecord, size_y),       F(NsSchRecord, part_area),    F(NsSchRecord, reserved_364),
    F(NsSchRecord, reserved_388),
};

const std::vector<Field> kBatSlot = {
    F(NsBatPtrnErrSlot, code1),
    F(NsBatPtrnErrSlot, code2),
    F(NsBatPtrnErrSlot, code3),
};

#undef F

std::string quoted(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        }
    }
    return out + "\"";
}

std::string value(const unsigned char* p, const Field& f) {
    switch (f.type) {
    case Type::Signed: {
        long long v = 0;
        if (f.size == 1) {
            std::int8_t x;
            std::memcpy(&x, p, 1);
            v = x;
        } else if (f.size == 2) {
            std::int16_t x;
            std::memcpy(&x, p, 2);
            v = x;
        } else {
            std::int32_t x;
            std::memcpy(&x, p, 4);
            v = x;
        }
        return std::to_string(v);
    }
    case Type::Unsigned: {
        unsigned long long v = 0;
        if (f.size == 1)
            v = p[0];
        else if (f.size == 2) {
            std::uint16_t x;
            std::memcpy(&x, p, 2);
            v = x;
        } else {
            std::uint32_t x;
            std::memcpy(&x, p, 4);
            v = x;
        }
        return std::to_string(v);
    }
    case Type::Char:
        if (p[0] >= 0x20 && p[0] < 0x7f)
            return std::string("'") + static_cast<char>(p[0]) + "' (" + std::to_string(p[0]) + ")";
        return std::to_string(p[0]);
    case Type::Text: {
        const char* text = reinterpret_cast<const char*>(p);
        std::string out = quoted(std::string_view(text, ::strnlen(text, f.size)));
        // Bytes after the terminator that are not zero are shown too: they are carried along.
        const std::size_t used = ::strnlen(text, f.size);
        for (std::size_t i = used + 1; i < f.size; ++i) {
            if (p[i] != 0) {
                out += " tail " + quoted(std::string_view(text + used, f.size - used));
                break;
            }
        }
        return out;
    }
    case Type::Bytes: {
        bool zero = true;
        for (std::size_t i = 0; i < f.size; ++i)
            zero = zero && p[i] == 0;
        if (zero)
            return "zero x " + std::to_string(f.size);
        std::string out;
        for (std::size_t i = 0; i < f.size; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%s%02x", i ? " " : "", p[i]);
            out += hex;
        }
        return out;
    }
    }
    return {};
}

// Prints the fields of one record that lie within `size` bytes.
void printRecord(const unsigned char* p, std::size_t size, const std::vector<Field>& fields,
                 const char* indent) {
    for (const Field& f : fields)
        if (f.offset + f.size <= size)
            std::printf("%s+%zu %s = %s\n", indent, f.offset, f.name,
                        value(p + f.offset, f).c_str());
}

bool dumpSingle(const std::string& bytes, std::size_t size, const std::vector<Field>& fields) {
    if (bytes.size() < size) {
        std::printf("broken: %zu bytes, the record has %zu\n", bytes.size(), size);
        return false;
    }
    if (bytes.size() > size)
        std::printf("note: %zu bytes after the record\n", bytes.size() - size);
    printRecord(reinterpret_cast<const unsigned char*>(bytes.data()), size, fields, "");
    return true;
}

bool dumpCounted(const std::string& bytes, std::size_t size, const std::vector<Field>& fields) {
    if (bytes.size() < 4) {
        std::printf("broken: %zu bytes, no count\n", bytes.size());
        return false;
    }
    std::int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    const std::size_t held = (bytes.size() - 4) / size;
    std::printf("count = %d\n", count);
    bool ok = true;
    if (count < 0) {
        std::printf("broken: negative count\n");
        ok = false;
    } else if (static_cast<std::size_t>(count) > held) {
        std::printf("broken: the file holds %zu records\n", held);
        ok = false;
    } else if (static_cast<std::size_t>(count) < held) {
        std::printf("note: %zu records after the counted ones\n", held - count);
    }
    const std::size_t shown = count < 0 ? 0 : std::min<std::size_t>(count, held);
    for (std::size_t i = 0; i < shown; ++i) {
        std::printf("[%zu]\n", i + 1);
        printRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + 4 + i * size, size,
                    fields, "  ");
    }
    return ok;
}

bool dumpSch(const std::string& bytes) {
    if (bytes.size() < sizeof(NsSchHead)) {
        std::printf("broken: %zu bytes, no head\n", bytes.size());
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    printRecord(p, sizeof(NsSchHead), kSchHead, "");
    NsSchHead head;
    std::memcpy(&head, p, sizeof head);
    const std::size_t size =
        head.version >= kSchVersionCurrent ? sizeof(NsSchRecord) : kSchOldRecordSize;
    const int count = head.record_count;
    const std::size_t held = (bytes.size() - sizeof head) / size;
    bool ok = true;
    if (count < 0) {
        std::printf("broken: negative count\n");
        ok = false;
    } else if (static_cast<std::size_t>(count) > held) {
        std::printf("broken: the file holds %zu records of %zu bytes\n", held, size);
        ok = false;
    }
    const std::size_t shown = count < 0 ? 0 : std::min<std::size_t>(count, held);
    for (std::size_t i = 0; i < shown; ++i) {
        std::printf("[%zu]\n", i + 1);
        printRecord(p + sizeof head + i * size, size, kSchRecord, "  ");
    }
    return ok;
}

bool dumpBatPtrnErr(const std::string& bytes) {
    const std::size_t slots = bytes.size() / sizeof(NsBatPtrnErrSlot);
    std::printf("slots = %zu (only slots holding a code are shown)\n", slots);
    for (std::size_t k = 0; k < slots; ++k) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + k * 6;
        if (std::memcmp(p, "\0\0\0\0\0\0", 6) == 0)
            continue;
        std::printf("[%zu]\n", k + 1);
        printRecord(p, 6, kBatSlot, "  ");
    }
    return bytes.size() % sizeof(NsBatPtrnErrSlot) == 0;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string kindOfName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = upper(slash == std::string::npos ? path : path.substr(slash + 1));
    if (endsWith(name, "NSTSETUP.DAT") || endsWith(name, ".NCNF"))
        return "nstsetup";
    if (endsWith(name, "FNCONF.DAT") || endsWith(name, ".FCNF"))
        return "fnconf";
    if (name == "NSTPARTS.DAT" || name == "PARTSBENCH.DAT")
        return "nstparts";
    if (name == "STOCKENROLL.DAT")
        return "stockenroll";
    if (name == "BLANKRUN.DAT")
        return "blankrun";
    if (name == "NSTZRN.DAT")
        return "nstzrn";
    if (name == "NSTTMP.DAT")
        return "nsttmp";
    if (name == "NSTQNTY.DAT")
        return "nstqnty";
    if (name == "NSTPTRN.DAT")
        return "nstptrn";
    if (name == "NSTLOC.DAT")
        return "nstloc";
    if (endsWith(name, ".SCH"))
        return "sch";
    if (name == "BATPTRN.ERR")
        return "batptrnerr";
    return {};
}

// Dumps one file; false when it is unreadable, of unknown kind or broken.
bool dump(const std::string& path, std::string kind) {
    if (kind.empty())
        kind = kindOfName(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nsdump: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s: %s, %zu bytes\n", path.c_str(), kind.empty() ? "?" : kind.c_str(),
                bytes.size());
    if (kind == "nstsetup")
        return dumpSingle(bytes, sizeof(NsSetupRecord), kSetup);
    if (kind == "fnconf")
        return dumpSingle(bytes, sizeof(NsFnConfRecord), kFnConf);
    if (kind == "nstparts")
        return dumpCounted(bytes, sizeof(NsPartsRecord), kParts);
    if (kind == "stockenroll")
        return dumpCounted(bytes, sizeof(NsStockRecord), kStock);
    if (kind == "blankrun")
        return dumpCounted(bytes, sizeof(NsBlankRunRecord), kBlankRun);
    if (kind == "nstzrn")
        return dumpCounted(bytes, sizeof(NsZrnRecord), kZrn);
    if (kind == "nsttmp")
        return dumpCounted(bytes, sizeof(NsTmpRecord), kTmp);
    if (kind == "nstqnty")
        return dumpCounted(bytes, sizeof(NsQntyRecord), kQnty);
    if (kind == "nstptrn")
        return dumpCounted(bytes, sizeof(NsPtrnRecord), kPtrn);
    if (kind == "nstloc")
        return dumpCounted(bytes, sizeof(NsLocRecord), kLoc);
    if (kind == "sch")
        return dumpSch(bytes);
    if (kind == "batptrnerr")
        return dumpBatPtrnErr(bytes);
    std::fprintf(stderr, "nsdump: unknown kind of file %s (use --kind=)\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::string kind;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--kind=", 0) == 0)
            kind = arg.substr(7);
        else if (arg == "--help" || arg == "-h") {
            std::printf("usage: nsdump [--kind=KIND] FILE...\n");
            return 0;
        } else
            files.push_back(arg);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: nsdump [--kind=KIND] FILE...\n");
        return 1;
    }
    bool ok = true;
    for (const std::string& file : files)
        ok = dump(file, kind) && ok;
    return ok ? 0 : 1;
}
