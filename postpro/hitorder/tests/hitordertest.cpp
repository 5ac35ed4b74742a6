// The fixtures of HitOrder's tests.
#include "postpro/hitorder/tests/hitordertest.h"

#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/sourcefiles.h"

#include <cstring>
#include <sstream>

namespace hitordertest {

// Converts source lines between readable form and bytes, and implements the two fixtures. The
// conversions go through whole source files: a head is cut off or put in front so that the shared
// file routines can do the work. CoreTest works on the core's global state in this process and
// reads back what it wrote to a temporary file, while ProgramTest starts the built program in an
// installation that writeJob must have filled first.
std::vector<unsigned char> lineBytes(const std::string& form) {
    const std::string bytes = fixtures::sourceBytes(form + "\n");
    // Nothing after the head means the form gave no line; the failure is recorded and four zero
    // bytes let the caller carry on.
    if (bytes.size() <= sizeof(NsSourceHead)) {
        ADD_FAILURE() << "not a line: " << form;
        return std::vector<unsigned char>(4, 0);
    }
    return {bytes.begin() + sizeof(NsSourceHead), bytes.end()};
}

std::vector<std::string> lineForms(const std::string& sourceText) {
    std::vector<std::string> out;
    std::istringstream in(sourceText);
    std::string line;
    while (std::getline(in, line)) {
        // A counted line has its bracketed number as the first non-blank text: "  [1] pattern=2
        // len=22" yields "pattern=2 len=22". Other lines are skipped.
        const std::size_t open = line.find('[');
        const std::size_t close = line.find("] ");
        if (open == std::string::npos || close == std::string::npos ||
            line.find_first_not_of(' ') != open)
            continue;
        out.push_back(line.substr(close + 2));
    }
    return out;
}

std::string lineForm(const std::vector<unsigned char>& line) {
    // A head announcing one block with one line makes the bare line a complete source file that
    // can be turned into text.
    NsSourceHead head{};
    head.block_count = 1;
    head.line_count[0] = 1;
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    bytes.append(reinterpret_cast<const char*>(line.data()), line.size());
    const std::vector<std::string> forms = lineForms(fixtures::sourceText(bytes));
    return forms.empty() ? std::string("(no line)") : forms.front();
}

void CoreTest::SetUp() {
    // The state is global, so it is reset here and again in TearDown; tests also call the pair
    // themselves to start afresh for each case of a loop.
    hitorder::resetState();
    output_ = std::tmpfile();
    ASSERT_NE(output_, nullptr);
    hitorder::state().output = output_;
}

void CoreTest::TearDown() {
    // Detached before closing, so the state never points to a closed file.
    hitorder::state().output = nullptr;
    if (output_)
        std::fclose(output_);
    hitorder::resetState();
}

int CoreTest::add(const std::string& form) {
    return addBlock({form});
}

int CoreTest::addBlock(const std::vector<std::string>& forms) {
    std::vector<unsigned char> bytes;
    for (const std::string& f : forms) {
        const std::vector<unsigned char> line = lineBytes(f);
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    // All forms go into one run, and the index from addRun is what registerRun needs, so the order
    // is fixed.
    const int r = hitorder::addRun(std::move(bytes));
    hitorder::registerRun(r);
    return r;
}

std::vector<std::pair<std::int32_t, std::int32_t>> CoreTest::points() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const hitorder::Hit& h : hitorder::state().hits)
        out.emplace_back(h.x, h.y);
    return out;
}

std::vector<std::string> CoreTest::written() {
    // A stream must be flushed or repositioned between writing and reading; the seek to the end
    // below lets later writes append.
    std::fflush(output_);
    std::rewind(output_);
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, output_)) > 0)
        bytes.append(buffer, n);
    std::fseek(output_, 0, SEEK_END);
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size();) {
        // The first byte of a line is its whole length, itself included: a 22-byte line at 0 puts
        // the next at 22. A zero length would never advance, and one past the end would read
        // outside the buffer, so both end the list with "(broken)".
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        if (length == 0 || at + length > bytes.size()) {
            out.push_back("(broken)");
            break;
        }
        out.push_back(lineForm({bytes.begin() + at, bytes.begin() + at + length}));
        at += length;
    }
    return out;
}

_tools tool(int number, double sizeX, double sizeY, double angle, char autoIndex) {
    return fixtures::tool(number, 'B', "RO", sizeX, sizeY, angle, autoIndex);
}

const std::string ProgramTest::kInput = "C:\\KTV9R\\FMS\\TEMP\\FSR01000.SRC";
const std::string ProgramTest::kOutput = "C:\\KTV9R\\FMS\\TEMP\\FPS01000.SRC";
const std::string ProgramTest::kToolFile = "C:\\KTV9R\\OUT\\PAT01.GMT";

void ProgramTest::SetUp() {
    inst.linkProgram(testsupport::builtProgram("HitOrder"));
}

void ProgramTest::writeJob(const Job& job) {
    fixtures::writeSetup(inst, job.setup);
    fixtures::writeNstPr(inst, NsNstPrHead{}, job.machine);
    inst.writeFile(kToolFile, fixtures::gmtBytes(fixtures::gmtHead(job.machine), job.machine));
    std::string kalder = "*KALDER MACHINE LIST\r\n";
    if (job.kalder)
        kalder += job.machine.model + "\r\n";
    kalder += "*END KALDER MACHINE LIST\r\n";
    inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat", kalder);
    for (const auto& [name, value] : job.options)
        inst.setMachine("Option", name, value);
    std::string path;
    NsMakeHitOrderQudPath(path);
    // Without qud rows the file must be absent, so one left by an earlier writeJob in the same
    // installation is removed.
    if (job.writeQud) {
        ASSERT_EQ(NsWriteHitOrderQud(path, job.qud.data(), static_cast<int>(job.qud.size())), 1);
    } else if (inst.fileExists(path)) {
        ASSERT_TRUE(winpath::removeFile(path));
    }
}

testsupport::RunResult ProgramTest::run(const std::string& inputForm) {
    fixtures::writeSource(inst, kInput, inputForm);
    return runWith({kInput, kOutput, kToolFile, "20"});
}

testsupport::RunResult ProgramTest::runWith(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.args = args;
    options.env = inst.environment();
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    return testsupport::runProgram(testsupport::builtProgram("HitOrder"), options);
}

std::string ProgramTest::outputText() const {
    // A missing output becomes a text of its own, which shows up in the comparison.
    if (!inst.fileExists(kOutput))
        return "(no output)";
    return fixtures::sourceText(inst.readFile(kOutput));
}

} // namespace hitordertest
