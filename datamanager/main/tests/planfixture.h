// What the tests of the main dialog's logic share: an installation with a configuration and a
// current machine, a fake window host that records what the dialog does to its window and
// answers its small dialogs from a script, the local time zone fixed, and pattern files.
#pragma once

#include "datalib/nsdata.h"
#include "datamanager/main/commands.h"
#include "datamanager/main/maindialog.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/schedulefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "testsupport/scopedenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plantest {

// Records the window's side of the dialog as lines ("text 1070 C:\KTV9R\OUT", "end 1").
class FakeHost : public nstplan::PlanHost {
  public:
    nstplan::ListGrid& grid() override { return grid_; }
    nstplan::MemoryGrid& memoryGrid() { return grid_; }
    void setControlText(int id, const std::string& text) override {
        texts[id] = text;
        note("text " + std::to_string(id) + " " + text);
    }
    void showControl(int id, bool visible) override {
        shown[id] = visible;
        note("show " + std::to_string(id) + " " + (visible ? "1" : "0"));
    }
    void enableControl(int id, bool enabled) override {
        enabled_[id] = enabled;
        note("enable " + std::to_string(id) + " " + (enabled ? "1" : "0"));
    }
    void selectMode(const std::string& text) override {
        mode = text;
        note("mode " + text);
    }
    void focusGrid() override { note("focus grid"); }
    void setCaption(const std::string& text) override { note("caption " + text); }
    void minimize() override { note("minimize"); }
    void raiseMainWindow() override { note("raise"); }
    void bringToFront() override { note("front"); }
    void enableWindow(bool on) override { note(std::string("window ") + (on ? "1" : "0")); }
    void enableSystemMenu() override { note("system menu"); }
    void setTimer(int id, int ms) override {
        note("timer " + std::to_string(id) + " " + std::to_string(ms));
    }
    void killTimer(int id) override { note("kill " + std::to_string(id)); }
    void pumpMessages() override {}
    void sleep(int) override {}
    void beep(int hertz, int ms) override {
        note("beep " + std::to_string(hertz) + " " + std::to_string(ms));
    }
    void endDialog(int code) override {
        exitCode = code;
        note("end " + std::to_string(code));
    }
    int runScheduleChoice(std::string& name) override {
        note("schedule choice");
        if (scheduleChoices.empty()) {
            ADD_FAILURE() << "the schedule choice was not expected";
            return 2;
        }
        auto answer = scheduleChoices.front();
        scheduleChoices.pop_front();
        name = answer.second;
        return answer.first;
    }
    int runFindFile(const std::string& folder) override {
        note("find " + folder);
        return findRow;
    }
    int folderPick(const std::string& start, std::string& folder) override {
        note("folder pick " + start);
        folder = pickedFolder;
        return pickResult;
    }
    void showAbout() override { note("about"); }
    int runDeleteMode(int& scheduleFilesOnly) override {
        note("delete mode");
        scheduleFilesOnly = deleteModeFilesOnly;
        return deleteModeResult;
    }
    int runRename(const std::string& current, std::string& newName) override {
        note("rename " + current);
        newName = renameTo;
        return renameResult;
    }
    int runFileSelect(const std::string& first, const std::string& second,
                      int& firstChosen) override {
        note("choose " + first + " " + second);
        firstChosen = chooseFirst;
        return chooseResult;
    }
    void runGcodeList(const std::string& path) override { note("gcode list " + path); }
    void runPartsList(FILE* sch, int partRecords) override {
        note("parts list " + std::to_string(partRecords));
        if (onPartsList)
            onPartsList(sch, partRecords);
    }
    void runSheetParts(FILE*, const NsSchHead& head) override {
        note("sheet parts " + std::to_string(head.record_count));
    }
    void runPartsStatus(const std::string& name) override { note("parts status " + name); }
    void runMaterialUsage(const std::string& name) override { note("material usage " + name); }
    void runSetupSheet(const std::string& toolFile, const std::string& sch) override {
        note("setup " + toolFile + " " + sch);
    }
    int runServerSave(const nstplan::ServerSaveRequest& request) override {
        std::string line = "server save " + std::to_string(request.punch) + " " +
                           (request.schedule ? request.scheduleName : std::string("-"));
        for (const std::string& p : request.paths)
            line += " " + p;
        note(line);
        return nstplan::PlanHost::runServerSave(request);
    }

    // Lines that begin with `prefix`.
    std::vector<std::string> linesOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : trace)
            if (l.compare(0, prefix.size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
    bool saw(const std::string& line) const {
        for (const std::string& l : trace)
            if (l == line)
                return true;
        return false;
    }

    std::vector<std::string> trace;
    std::map<int, std::string> texts;
    std::map<int, bool> shown;
    std::map<int, bool> enabled_;
    std::string mode;
    int exitCode = 0;
    std::deque<std::pair<int, std::string>> scheduleChoices; // (1 OK / 2 Cancel, name)
    int findRow = 0;
    int pickResult = 0;
    std::string pickedFolder;
    int deleteModeResult = 1; // OK
    int deleteModeFilesOnly = 1;
    int renameResult = 1;
    std::string renameTo;
    int chooseResult = 1;
    int chooseFirst = 1;
    std::function<void(FILE*, int)> onPartsList;

  private:
    void note(const std::string& line) { trace.push_back(line); }
    nstplan::MemoryGrid grid_;
};

// The failures of a window's control and label checks, one test failure each.
inline void expectNoFailures(const std::vector<std::string>& failures, const char* where) {
    for (const std::string& f : failures)
        ADD_FAILURE() << where << ": " << f;
}

// Seconds since 1970 of a date and time in the fixed time zone of the tests (UTC).
inline std::int64_t utc(int year, int month, int day, int hour = 12, int minute = 0,
                        int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&t));
}

// Makes a folder the program folder (the current folder) for the life of the object.
class ProgramFolder {
  public:
    explicit ProgramFolder(const std::string& folder) : old_(std::filesystem::current_path()) {
        EXPECT_TRUE(winpath::setCurrentFolder(folder));
    }
    ~ProgramFolder() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

// A menu of the host as the enabling sees it.
class TestMenu : public nstplan::MenuView {
  public:
    struct Entry {
        int id;
        int firstId;
        bool enabled = true;
    };
    explicit TestMenu(std::vector<Entry> entries) : entries(std::move(entries)) {}
    int count() const override { return static_cast<int>(entries.size()); }
    int id(int i) const override { return entries[i].id; }
    int firstIdOf(int i) const override { return entries[i].firstId; }
    void enable(int i, bool on) override { entries[i].enabled = on; }
    std::vector<Entry> entries;
};

class PlanTest : public testing::Test {
  protected:
    void SetUp() override {
        tzset();
        NsResetLibraryState();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        writeCurrentMachine("");
        ASSERT_EQ(NsReadConfiguration(), 1);
    }
    void TearDown() override { NsResetLibraryState(); }

    // NST.PR whose head names the schedule of the last run (empty: no schedule run).
    void writeCurrentMachine(const std::string& scheduleName) {
        NsNstPrHead head{};
        nsfield::setText(head.schedule_name, scheduleName);
        fixtures::writeNstPr(inst, head, fixtures::MachineDesc());
    }

    // A pattern in a folder: its .SCH with the head of `desc` and a modification time.
    void pattern(const std::string& folder, const std::string& name, const fixtures::SchDesc& desc,
                 std::int64_t modified) {
        fixtures::writeSch(inst, folder, name, fixtures::schBytes(desc), modified);
    }

    // A tool file of a machine: the head's program name padded with zero bytes (.GMT) or blanks
    // (.LMT).
    static std::string toolFileBytes(const std::string& programName, char pad,
                                     const fixtures::MachineDesc& machine = {}) {
        NsGmtHead h = fixtures::gmtHead(machine);
        std::memset(h.reserved_0, pad, sizeof h.reserved_0);
        std::memcpy(h.reserved_0, programName.data(),
                    std::min<std::size_t>(40, programName.size()));
        return fixtures::gmtBytes(h, machine);
    }

    // A pattern in a folder: its .SCH and its other files by extension (".GMT" and ".LMT" tool
    // files with the pattern's name, the others a line naming themselves).
    void patternFiles(const std::string& folder, const std::string& name,
                      const std::vector<std::string>& extensions, std::int64_t modified,
                      const fixtures::SchDesc& desc = {}) {
        pattern(folder, name, desc, modified);
        for (const std::string& ext : extensions) {
            const std::string path = folder + "\\" + name + ext;
            if (ext == ".GMT" || ext == ".LMT")
                inst.writeFile(path, toolFileBytes(name, ext == ".GMT" ? '\0' : ' '));
            else
                inst.writeFile(path, name + ext + "\r\n");
        }
    }

    // The machine family lists of FMS_BIN: "KALD1000" a Kalder machine, "CRV2510" a Corvel one.
    void writeFamilyLists() {
        inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat",
                       "*KALDER MACHINE LIST\r\nKALD1000\r\n*END KALDER MACHINE LIST\r\n");
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                       "*CORVEL MACHINE LIST\r\nCRV2510\r\n*END CORVEL MACHINE LIST\r\n");
    }

    // The names of the files in a folder of the installation, as the host spells them.
    std::vector<std::string> hostNames(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(inst.host(folder)))
            if (e.is_regular_file())
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Makes a file of the installation read-only (or writable again).
    void readOnly(const std::string& path, bool on = true) {
        std::filesystem::permissions(
            inst.host(path),
            on ? std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                     std::filesystem::perms::others_read
               : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                     std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    }

    std::unique_ptr<nstplan::MainDialogCore> start(nstplan::StartOptions options = {}) {
        auto d = std::make_unique<nstplan::MainDialogCore>(host, options);
        d->OnInitDialog();
        return d;
    }

    // The texts of one column of the listed rows (as written, or as shown).
    std::vector<std::string> column(int col, int rows, bool shown = false) {
        std::vector<std::string> out;
        for (int r = 1; r <= rows; ++r)
            out.push_back(shown ? host.grid().shownText(r, col) : host.grid().text(r, col));
        return out;
    }

    testsupport::ScopedEnv tz{"TZ", "UTC"};
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    FakeHost host;
    const std::string out = "C:\\KTV9R\\OUT";
};

} // namespace plantest
