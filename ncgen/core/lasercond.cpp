// Laser cutting conditions.
#include "ncgen/core/lasercond.h"

#include "datalib/nsformat.h"
#include "ncgen/core/frame.h"
#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/run.h"
#include "ncgen/core/split.h"
#include "ncgen/core/textutil.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

const LaserTableNames& tableNames() {
    return gen_job().variant->laserTables;
}

// A machine name that holds a folder separator or a drive colon would name a file outside the
// tables' folder: such a name names no table.
bool bareName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name != "." &&
           name != "..";
}

// A folder setting's value with one backslash at its end.
std::string withBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// "<text><path>" with the system's error text (a read that met the end of the file sets none:
// it found no data).
void showFileFailure(const char* text, const std::string& path, int error) {
    wfcermsg((text + path).c_str(), std::strerror(error != 0 ? error : ENODATA));
}

void codeBlock(const char* code) {
    put_text(code);
    put_block_c();
}

// A word of an integer value.
void intWord(const char* letter, std::int32_t value) {
    put_word_c(letter, value, 0, 0.0, 1, kWordRaw);
}

// The value of a word the source gave, written when it is 0 or more and the cache is invalid or
// holds another value.
bool wanted(const LaserValue& value, const LaserCache& cache, int i) {
    return value.given && value.value >= 0 && (!cache.valid || value.value != cache.values[i]);
}

void keep(const LaserValue (&values)[4], LaserCache& cache) {
    for (int i = 0; i < 4; ++i)
        cache.values[i] = values[i].given ? values[i].value : kLaserCacheEmpty;
    cache.valid = true;
}

} // namespace

std::string laser_tl1_text(const NsTl1Record& record) {
    constexpr std::size_t kMaxText = 72;
    std::string text;
    for (std::uint8_t c : record.reserved_4) {
        if (c < 0x20 || text.size() == kMaxText)
            break;
        text += static_cast<char>(c);
    }
    return text;
}

std::string laser_machine_name() {
    return ncgen::cutAfterLastVisible(nsfield::str(gen_job().head.machine_name));
}

bool laser_tables_folder(std::string& folder) {
    const std::optional<std::string> value = NstRegi_getenv(tableNames().tablesSetting);
    if (!value)
        return false;
    std::string base = *value;
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    folder = base + "\\PARAM\\";
    return true;
}

void laser_tables_setup() {
    copy_cond_tables();
    read_param_table();
    // A record that is not found leaves the table all zero.
    (void)load_cond_table();
}

void copy_cond_tables() {
    std::string folder;
    if (!laser_tables_folder(folder)) {
        disp_error(tableNames().noFolderFatal);
        return;
    }
    const std::string machine = laser_machine_name();
    if (!bareName(machine))
        return;
    struct Table {
        const char* extension;
        const char* templateName;
    };
    static const Table tables[] = {
        {".TL1", "NewLPM01.TBL"},
        {".TL3", "NewLPM03.TBL"},
        {".TB2", "LPM02.TBL"},
    };
    for (const Table& t : tables) {
        const std::string target = folder + machine + t.extension;
        if (winpath::exists(target))
            continue;
        // The copy goes into a temporary file renamed into place: a failed copy leaves no cut
        // table that a later run would read as the machine's.
        const std::string source = folder + t.templateName;
        errno = 0;
        if (copy_file(source, target))
            continue;
        showFileFailure("Cannot copy a file to ", target, errno);
        wfcermsg("Fail to copy condition table", source.c_str());
    }
}

void read_param_table() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const LaserTableNames& names = tableNames();
    const std::string folder =
        withBackslash(NstRegi_getenv(names.paramSetting).value_or(names.paramDefault));
    const std::string machine = laser_machine_name();
    const std::string path = folder + machine + ".TB2";
    l.tb2CutZ = 0;
    l.tb2RapidZ = 0;
    l.tb2Compensation = 0;
    l.tb2DefaultCondition = 1;
    l.tb2A0 = 0;
    l.cornerAngle = 90000;
    FILE* file = bareName(machine) ? textfile::open(path, "rb") : nullptr;
    if (!file) {
        showFileFailure(names.cantOpen, path, bareName(machine) ? errno : EINVAL);
    } else {
        NsTb2Head head{};
        errno = 0;
        if (std::fread(&head, 1, sizeof head, file) != sizeof head) {
            showFileFailure(names.cantRead, path, std::ferror(file) ? errno : 0);
        } else {
            l.tb2CutZ = head.cut_z;
            l.tb2RapidZ = head.rapid_z;
            l.tb2Compensation = head.compensation;
            l.tb2DefaultCondition = head.default_condition;
            l.tb2A0 = head.a0_flag;
            NsTb2Record record{};
            if (std::fread(&record, 1, sizeof record, file) == sizeof record)
                l.cornerAngle = record.corner_angle;
        }
        std::fclose(file);
    }
    // The heights above the sheet, from the thickness as the part file head stores it.
    const std::int32_t thickness = job.head.thickness;
    l.cutHeight = add_milli(thickness, l.tb2CutZ);
    l.raiseHeight = add_milli(thickness, l.tb2RapidZ);
}

int load_cond_table() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    l.condTable = NsTl3Record{};
    l.condTablePath.clear();
    std::string folder;
    if (!laser_tables_folder(folder)) {
        disp_error(tableNames().noFolder);
        return 0;
    }
    const std::string machine = laser_machine_name();
    const std::string path = folder + machine + ".TL3";
    if (!bareName(machine))
        return 0;
    // The table a condition not found sends the user to, read or not.
    l.condTablePath = path;
    if (!winpath::exists(path))
        return 0;
    const std::string material =
        ncgen::cutAfterLastVisible(nsfield::str(job.head.material).substr(0, 10));
    NsTl3Record record{};
    if (!NsReadTl3Record(path, material, job.head.thickness, record))
        return 0;
    std::memcpy(&l.condTable, &record, sizeof record);
    return 1;
}

void find_cond_by_size(int shape, std::int32_t size) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    l.condition = 0;
    // Sizes of an inch job come in ten-thousandths; the table holds thousandths.
    const std::int32_t wantedSize = job.metric ? size : size / 10;
    if (shape >= 0 && shape < 6) {
        NsTl3Group group{};
        std::memcpy(&group, &l.condTable.groups[shape], sizeof group);
        for (int c = 0; c < 6; ++c) {
            if (group.values[c] >= wantedSize) {
                l.condition = group.codes[c];
                break;
            }
        }
    }
    // The controller knows the conditions 1 to 10: another number in the table would be written
    // as an "E" word it cannot take, or turned into the default without a word. Said once.
    if (l.condition != 0 && (l.condition < 1 || l.condition > 10)) {
        if (job.conditionSwitch == 0 && !l.codeWarned) {
            if (is_batch_run())
                NsWriteBatPtrnErr(job.batchPattern, 100);
            else
                disp_error(NsFormat("The cutting condition %d of %s is not one of 1 to 10.\n"
                                    "Default condition is applied.",
                                    l.condition, l.condTablePath.c_str())
                               .c_str());
            l.codeWarned = true;
        }
        l.condition = l.defaultCondition;
        return;
    }
    if (l.condition != 0)
        return;
    if (job.conditionSwitch == 0 && !l.condWarned) {
        const char* const notFound = "Cutting condition was not found for at least one cutting "
                                     "size and shape.\nDefault condition is applied.";
        if (is_batch_run())
            NsWriteBatPtrnErr(job.batchPattern, 100);
        else if (l.condTablePath.empty())
            disp_error(notFound);
        else // with the table to look at
            wfcermsg(notFound, l.condTablePath.c_str());
        l.condWarned = true;
    }
    l.condition = l.defaultCondition;
}

void find_shape_cond(int shape, std::int32_t size, bool repeat) {
    GenLaser& l = gen_job().laser;
    if (repeat && l.shapeRow >= 0) {
        find_cond_by_size(l.shapeRow, l.shapeSize);
        return;
    }
    l.shapeRow = shape;
    l.shapeSize = size;
    find_cond_by_size(shape, size);
}

int laser_flag_condition(std::int32_t flags) {
    const int condition = static_cast<int>((static_cast<std::uint32_t>(flags) >> 8) & 0xffu);
    if (condition < 1 || condition > 10)
        return gen_job().laser.tb2DefaultCondition + 1;
    return condition;
}

void set_cond_from_flags(std::int32_t flags) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (job.conditionSwitch != 0)
        return;
    const int low = static_cast<int>(flags & 0xff);
    l.flagLowByte = low;
    if (l.g24Mode) {
        l.bit24Flag = l.g24Bit24;
    } else {
        l.edgeFlag = low;
        if (low != 0)
            l.bit24Flag = (flags & (1 << 24)) ? 0 : 1;
    }
    l.condition = laser_flag_condition(flags);
}

void put_e_word() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (!job.eWordSwitch)
        return;
    l.cutCache.valid = false;
    if (l.eSuppressed)
        return;
    const int n = l.condition < 0 ? 1 : l.condition - 1;
    if (n == l.lastE)
        return;
    put_text("E");
    put_word_c("", n + 1, 0, 0.0, 1, kWordRaw);
    put_block_c();
    l.lastE = n;
}

void put_g24(int lValue, bool first) {
    GenLaser& l = gen_job().laser;
    if (first)
        put_g31(0);
    put_text("G24");
    static const char* const letters[4] = {"S", "P", "Q", "R"};
    for (int i = 0; i < 4; ++i) {
        if (!wanted(l.g24Values[i], l.g24Cache, i))
            continue;
        if (i == 3)
            put_word_c(letters[i], 0, 0, l.g24Values[i].value, 0, kWordMilli2);
        else
            intWord(letters[i], l.g24Values[i].value);
    }
    if (lValue >= 0)
        intWord("L", lValue);
    put_block_c();
    keep(l.g24Values, l.g24Cache);
    l.g24Written = true;
}

void put_cut_values() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    static const char* const letters[4] = {"F", "S", "P", "Q"};
    for (int i = 0; i < 4; ++i) {
        if (!wanted(l.cutValues[i], l.cutCache, i))
            continue;
        job.laserFeedFormat = i == 0;
        intWord(letters[i], l.cutValues[i].value);
        job.laserFeedFormat = false;
    }
    keep(l.cutValues, l.cutCache);
}

void put_g31(int kind) {
    GenLaser& l = gen_job().laser;
    put_text("G31");
    if (kind == 2) {
        if (l.pierceValues[0].given)
            intWord("I", l.pierceValues[0].value);
        if (l.pierceValues[1].given)
            intWord("J", l.pierceValues[1].value);
    } else if (kind == 3) {
        put_text("I0J0");
    }
    // Kind 0 pierces as the "G24" set-up says, the contours as the piercing set-up of "G31".
    const LaserValue* pair = kind == 0 ? &l.g24Values[1] : &l.pierceValues[2];
    // The controller refuses a "G31" without P or Q; a value the source left out goes out as 1
    // (P not 0 switches the beam on; "P0Q0" is the pair that ends a cut).
    intWord("P", pair[0].given ? pair[0].value : 1);
    intWord("Q", pair[1].given ? pair[1].value : 1);
    put_block_c();
    l.lastG31Pair[0] = pair[0];
    l.lastG31Pair[1] = pair[1];
}

void put_material_m102() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (l.materialComment)
        return;
    l.materialComment = true;
    std::string text;
    std::string folder;
    if (!laser_tables_folder(folder)) {
        disp_error(tableNames().noFolder);
    } else {
        const std::string machine = laser_machine_name();
        const std::string path = folder + machine + ".TL1";
        NsTl1Record record{};
        if (bareName(machine) && winpath::exists(path) &&
            NsReadTl1Record(path, job.material.substr(0, 6), job.head.thickness, record))
            text = laser_tl1_text(record);
    }
    if (text.empty()) {
        char thickness[64];
        std::snprintf(thickness, sizeof thickness, "%.*f", job.metric ? 2 : 3,
                      static_cast<double>(job.thickness));
        text = job.material + thickness;
    }
    codeBlock(("M102(" + text + ")").c_str());
}

void reset_g24_cache() {
    GenLaser& l = gen_job().laser;
    l.g24Cache = LaserCache{};
    l.g24Cache.valid = true;
    l.g24Written = false;
}

void reset_cut_cache() {
    GenLaser& l = gen_job().laser;
    l.cutCache = LaserCache{};
    l.cutCache.valid = true;
}
