// What a batch run records of its nest: FnFinish puts each file's nested copies into the parts
// files, and ListMake's report counts them once.
#include "systemtests/tests/sampleruns.h"

#include "datalib/nsrecords.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>

namespace {

std::string lowerBatch(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A batch of one small file (two of the sample's parts, a few copies each): the parts file holds
// every copy nested, and the file's .RES says so once, nothing left to nest.
TEST(NestedBatch, TheBatchFilesCopiesAreRecordedOnce) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    const std::string job = inst.readFile("C:\\KTV9R\\INP\\JOB1.mrp");
    std::string small = job.substr(0, job.find('\n') + 1);
    const struct {
        const char* part;
        const char* quantity;
    } lines[] = {{"plate-a", "3"}, {"link-e", "2"}};
    for (const auto& l : lines) {
        const std::size_t at = lowerBatch(job).find(std::string("inp\\") + l.part + ",");
        ASSERT_NE(at, std::string::npos) << l.part;
        const std::size_t start = job.rfind('\n', at) + 1;
        std::string entry = job.substr(start, job.find('\n', at) + 1 - start);
        // Fields: path, part name, quantity, ...
        const std::size_t quantity = entry.find(',', entry.find(',') + 1) + 1;
        entry.replace(quantity, entry.find(',', quantity) - quantity, l.quantity);
        small += entry;
    }
    inst.writeFile("C:\\KTV9R\\INP\\SMALL.mrp", small);
    // A batch refuses a pattern below its minimum yield: the few copies' one is taken.
    for (const std::string& path :
         {inst.folder("FMS_DATA") + "NSTSETUP.DAT", std::string("C:\\KTV9R\\PERM\\M1.Ncnf")}) {
        std::string setup = inst.readFile(path);
        ASSERT_EQ(setup.size(), sizeof(NsSetupRecord)) << path;
        std::memset(setup.data() + offsetof(NsSetupRecord, batch_min_ratio), 0,
                    sizeof(std::int32_t));
        inst.writeFile(path, setup);
    }

    const testsupport::RunResult run =
        sampleruns::runInstallationProgram(inst, "nestrun", {"--batch", "SMALL.mrp"});
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const std::vector<sampleruns::PartCount> parts = sampleruns::partsFileOf(inst);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].quantity, 3);
    EXPECT_EQ(parts[0].nested, 3);
    EXPECT_EQ(parts[1].quantity, 2);
    EXPECT_EQ(parts[1].nested, 2);
    // The file's report (from its .RES), one line per part.
    const std::regex line(R"(required\s+(-?\d+)\s+nested\s+(-?\d+)\s+remain\s+(-?\d+))");
    int reported = 0;
    for (std::sregex_iterator m(run.out.begin(), run.out.end(), line), end; m != end; ++m) {
        EXPECT_EQ((*m)[1].str(), (*m)[2].str()) << run.out;
        EXPECT_EQ((*m)[3].str(), "0") << run.out;
        ++reported;
    }
    EXPECT_EQ(reported, 2) << run.out;
}

} // namespace
