// What the report tests share: the main dialog's test installation with pattern files built field
// by field (a .SCH with its part records, a .GMT with its machine and tools, a .GSP), schedules,
// results files, the report clock fixed, and the report files read back.
#pragma once

#include "datamanager/main/tests/planfixture.h"

#include "datalib/nsformat.h"
#include "datalib/nslists.h"
#include "platform/textfile/textfile.h"
#include "testsupport/golden.h"
#include "testsupport/recordingstub.h"

#include <chrono>
#include <thread>

namespace reporttest {

using namespace plantest;

const char* const kOut = "C:\\KTV9R\\OUT";
const char* const kScheduleFolder = "C:\\KTV9R\\SCHEDULE\\";
const char* const kBatchFolder = "C:\\KTV9R\\BATCH\\";

// A part record of a .SCH; sizes in the pattern's unit.
inline NsSchRecord partRecord(const std::string& path, const std::string& number, int quantity,
                              int bin, int sequence, double x, double y, bool turned = false,
                              bool filler = false) {
    NsSchRecord r{};
    nsfield::setText(r.part_path, path);
    nsfield::setText(r.part_number, number);
    r.quantity = quantity;
    r.bin = static_cast<std::int16_t>(bin);
    r.order_number = static_cast<std::int16_t>(sequence);
    r.size_x = static_cast<std::int32_t>(x * 1000 + 0.5);
    r.size_y = static_cast<std::int32_t>(y * 1000 + 0.5);
    r.turned = turned ? 1 : 0;
    r.filler = filler ? 1 : 0;
    return r;
}

// A tool with its hits per sheet.
inline _tools usedTool(int number, char station, const char* shape, double x, double y, int hits) {
    _tools t = fixtures::tool(number, station, shape, x, y);
    t.hits = static_cast<std::uint16_t>(hits);
    t.key = 'K';
    return t;
}

// The text of a pattern's tool file head: sheet data, clamps, names.
struct ToolFileDesc {
    double thickness = 1.6;
    double clamps[4] = {300.0, 1200.0, 0.0, 0.0};
    std::string material = "SPCC";
    std::string programmer = "JSMITH";
    std::string comment = "FIRST RUN";
    std::string version; // "ver" marks the extended head
    int versionByte = 0;
    char unit = 'M';
};

class ReportTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        writeFamilyLists();
    }

    // A pattern's .SCH: the head of `desc` with the records, created at `created`.
    void schFile(const std::string& folder, const std::string& name, fixtures::SchDesc desc,
                 const std::vector<NsSchRecord>& records, std::int64_t created = 0,
                 int oNumber = 1234, int version = kSchVersionCurrent) {
        NsSchHead h = fixtures::schHead(desc);
        h.version = version;
        h.created = static_cast<std::int32_t>(created ? created : utc(2026, 12, 1, 9, 30));
        h.o_number = static_cast<std::int16_t>(oNumber);
        h.record_count = static_cast<std::int16_t>(records.size());
        std::string bytes = fixtures::bytesOf(h);
        for (const NsSchRecord& r : records)
            bytes += fixtures::bytesOf(r);
        fixtures::writeSch(inst, folder, name, bytes, utc(2026, 12, 1));
    }

    // A pattern's .GMT with the machine and its tools.
    void gmtFile(const std::string& folder, const std::string& name,
                 const fixtures::MachineDesc& machine, const ToolFileDesc& d = {}) {
        NsGmtHead h = fixtures::gmtHead(machine, d.version);
        h.version_byte = static_cast<std::uint8_t>(d.versionByte);
        h.thickness = static_cast<std::int32_t>(d.thickness * 1000 + 0.5);
        for (int k = 0; k < 4; ++k)
            h.clamp_x[k] = static_cast<std::int32_t>(d.clamps[k] * 1000 + 0.5);
        nsfield::setText(h.material, d.material);
        nsfield::setText(h.programmer, d.programmer);
        nsfield::setText(h.comment, d.comment);
        h.unit = d.unit;
        h.actual_sheet_x = 2490000;
        h.actual_sheet_y = 1240000;
        inst.writeFile(folder + "\\" + name + ".GMT", fixtures::gmtBytes(h, machine));
    }

    void gspFile(const std::string& folder, const std::string& name,
                 const std::vector<std::pair<int, std::string>>& tools) {
        const std::string path = folder + "\\" + name + ".GSP";
        inst.writeFile(path, "");
        ASSERT_EQ(NsCreateSpToolFile(path), 1);
        for (const auto& t : tools)
            ASSERT_EQ(NsAddSpToolToFile(path, t.first, t.second.c_str()), 1);
    }

    // A schedule of patterns in the output folder, made the schedule of the last run.
    void schedule(const std::string& name, const std::vector<std::string>& patterns) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < patterns.size(); ++i)
            lines.push_back(
                NsFormat("%d,%s,%s", static_cast<int>(i + 1), kOut, patterns[i].c_str()));
        inst.writeFile(kScheduleFolder + name + ".LIN",
                       fixtures::linText("5.00", name, static_cast<int>(patterns.size()), lines));
        writeCurrentMachine(name);
        inst.setUser("System data", "Schedule name", name);
    }

    // The main dialog with the report clock fixed.
    std::unique_ptr<nstplan::MainDialogCore> dialog() {
        auto d = start();
        d->reportWork().clock = utc(2026, 12, 15, 14, 5);
        return d;
    }

    // Lets the watch see the started program end.
    static void waitForTheProgram(nstplan::MainDialogCore& d) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (d.Busy() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            d.OnTimer();
        }
        EXPECT_FALSE(d.Busy());
    }

    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }
    std::string report(const std::string& name = "nstprint.txt") const {
        return inst.readFile(temp(name));
    }

    // The golden case of a name.
    static testsupport::golden::Case goldenCase(const std::string& name) {
        for (const testsupport::golden::Case& c : testsupport::golden::cases(
                 NST_SOURCE_DIR "/datamanager/reports/tests/golden", {"expected.txt"}))
            if (c.name == name)
                return c;
        ADD_FAILURE() << "no golden case " << name;
        return {};
    }
};

// The lines of a report (CR LF ends).
inline std::vector<std::string> reportLines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string_view l : textfile::splitLines(text))
        out.emplace_back(l);
    return out;
}

} // namespace reporttest
