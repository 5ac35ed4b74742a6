// The execution loop's test fixture: a run of comment lines sets up the machine, the tools and
// the per-line table; the records are then appended by hand, so each case shows exactly which
// record fields matter.
#pragma once

#include "ncshape/tests/fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace nctest {

class LoopTest : public NcTest {
  protected:
    // Sets up a run of `lines` comment lines (one table entry each, no records).
    void prepare(int lines = 6) {
        std::string program;
        for (int i = 0; i < lines; ++i)
            program += "(LINE)\n";
        ASSERT_EQ(run(program), 0);
        gNc.store.clear();
    }

    // A record as a handler would leave it.
    static CommandRecord record(int cls, int x, int y, int toolNo, int line) {
        CommandRecord r{};
        r.cls = static_cast<std::int16_t>(cls);
        r.x = x;
        r.y = y;
        r.tool = static_cast<std::int16_t>(toolNo);
        r.line = line;
        return r;
    }

    // Appends the records and an end record, and runs the loop.
    void execute(const std::vector<CommandRecord>& records) {
        for (const CommandRecord& r : records)
            gNc.store.append() = r;
        gNc.store.append().cls = 50;
        EXPECT_EQ(RunCommands(), 0);
    }

    // The groups filed under a line (1-based), one line of text each: "ref x,y:" then the
    // primitives as "L a,b-c,d", "A centre a,b from c,d to e,f r", "C a,b r".
    std::vector<std::string> groups(int line) const {
        std::vector<std::string> out;
        for (const PrimNode* n = gNc.blocks.at(line - 1).primitives; n; n = n->next)
            out.push_back(groupText(*n));
        return out;
    }
    // The reference points of a line's groups (the hits).
    std::vector<std::pair<int, int>> hits(int line) const {
        std::vector<std::pair<int, int>> out;
        for (const PrimNode* n = gNc.blocks.at(line - 1).primitives; n; n = n->next)
            out.emplace_back(n->refX, n->refY);
        return out;
    }

    void writeConfigSizes(std::int32_t s, std::int32_t t) {
        std::string config(60, '\0');
        std::memcpy(&config[14], &s, 4);
        std::memcpy(&config[18], &t, 4);
        inst.writeFile("C:\\KTV9R\\PERM\\CONFIG.DAT", config);
    }
};

} // namespace nctest
