// The turret generator's macro writing, in the process: the storage numbers handed out (their
// wrap, inner macros first), the running size a storage starts with, and the seek failures of
// the inner-macro search.
#include "ncgen/core/tests/handlerfixture.h"
#include "ncgen/turretgen/turretrun.h"

#include <string>

namespace {

class TurretMacros : public gentest::SourceTest {
  protected:
    // A fresh turret job of the fixture with an empty NC text.
    void freshTurret(int family) {
        gen_reset(turretGenVariant());
        clearText();
        standardJob();
        job().family = family;
        job().machine.macro_capacity = 8000;
    }
};

// Macro 2 calls macro 5; macro 4 stands alone.
const char* const kMacros =
    "block 2\npattern=2: 1=5000 2=5000 37=1\npattern=7: 23=20000 24=0 29=5\n"
    "block 4\npattern=2: 1=10000 2=10000 37=1\n"
    "block 5\npattern=2: 1=1000 2=1000 37=1\n";

TEST_F(TurretMacros, StorageNumbersHandedOut) {
    struct Case {
        const char* what;
        int family;
        int counter; // on entry
        int called;
        int storage;          // of the called macro afterwards
        int innerStorage;     // of macro 5 when macro 2 is called
        const char* storages; // the storage starts in the NC text
    };
    const Case cases[] = {
        {"family 6: the 99th", 6, 98, 4, 99, 0, "U4"},
        {"family 6: the 100th is 1 again", 6, 99, 4, 1, 0, "U4"},
        {"family 200: the sixth is 1 again", 200, 5, 4, 1, 0, "U1"},
        {"family 3000: the sixth is 1 again", 3000, 5, 4, 1, 0, "U1"},
        {"the inner macro first, with the next number", 6, 3, 2, 4, 5, "U5 U2"},
        {"the inner macro's number wraps, the caller's does not", 6, 98, 2, 99, 1, "U5 U2"},
        {"family 200: storage numbers after U", 200, 3, 2, 4, 5, "U5 U4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshTurret(c.family);
        open("pattern=7: 23=100000 24=0 29=" + std::to_string(c.called) + "\n" + kMacros);
        src_header();
        job().storageCounter = c.counter;
        conversion();
        EXPECT_EQ(job().macros[c.called].storage, c.storage);
        EXPECT_EQ(job().macros[5].storage, c.innerStorage);
        std::string storages;
        for (const std::string& block : blocks()) {
            if (block.rfind('U', 0) == 0)
                storages += (storages.empty() ? "" : " ") + block;
        }
        EXPECT_EQ(storages, c.storages) << text();
    }
}

// A storage's running size starts at 80 on every family: on family 200 a macro of one hit
// ("X", "Y", "T": three letters) fills a memory of 82 and is cut, so it is erased after its
// call; a memory of 83 keeps it.
TEST_F(TurretMacros, RunningSizeStartsAtEightyOnFamily200) {
    for (const int capacity : {82, 83}) {
        SCOPED_TRACE(capacity);
        freshTurret(200);
        job().machine.macro_capacity = capacity;
        open(std::string("pattern=7: 23=100000 24=0 29=4\n") + kMacros);
        src_header();
        conversion();
        EXPECT_EQ(job().macros[4].storage, capacity == 82 ? 0 : 1) << text();
    }
}

// A macro holding a head switch is stored like any other (the combination machine writes such a
// macro inline): its storage, the plasma section inside it, and its number.
TEST_F(TurretMacros, MacroWithAHeadSwitchIsStored) {
    freshTurret(6);
    const std::string out =
        convert("pattern=7: 23=100000 24=0 29=6\n"
                "block 6\npattern=48: 62=1\npattern=43: 45=1000\npattern=48: 62=0\n");
    EXPECT_EQ(job().macros[6].storage, 1);
    EXPECT_NE(out.find("U6|M78|G00X1.|M79|V6"), std::string::npos) << out;
    EXPECT_FALSE(job().plasmaMode);
}

// The inner-macro search cannot reach a macro's block: the block of the called macro, or of a
// macro it calls. The run ends naming the source.
TEST_F(TurretMacros, SeekFailuresEndTheRun) {
    struct Case {
        int block; // whose offset is made unreachable
        const char* message;
    };
    const Case cases[] = {
        {2, "P01\n.SRC file seek error ... macro_ctl 1\n"},
        {5, "P01\n.SRC file seek error ... macro_ctl 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        freshTurret(6);
        open(std::string("pattern=7: 23=100000 24=0 29=2\n") + kMacros);
        src_header();
        job().blockOffset[c.block] = -1;
        EXPECT_EQ(conversionFailure(), c.message);
    }
}

} // namespace
