// Tests of the SY2 sections: the header and a part section line by line in the device's key
// order (text mode: CR LF on disk), and the KZ type that leaves FTOOL out.
#include "datalib/nssy2.h"
#include "datalib/tests/fixture.h"

#include "platform/textfile/textfile.h"

using datalibtest::DataLibTest;

namespace {

// Checks the SY2 section writers by the bytes that reach the disk. The fixture's helper opens a
// scratch file in text mode, lets the test's callback write the sections it wants, closes the file
// and returns its contents. A sample part with mostly different values makes a number under the
// wrong key visible. The last test hands the writers a read-only stream instead, to see that they
// return false.
class Sy2FileTest : public DataLibTest {
  protected:
    std::string written(bool (*write)(FILE*, const NsSy2Header&, const NsSy2Part&),
                        const NsSy2Header& h, const NsSy2Part& p) {
        const std::string file = inst.folder("FMS_OUT") + "\\T.SY2";
        FILE* f = textfile::open(file, "wt");
        // EXPECT with an explicit return, because an ASSERT cannot leave a function that returns a
        // value.
        EXPECT_NE(f, nullptr);
        if (!f)
            return {};
        EXPECT_TRUE(write(f, h, p));
        // The close must come before the read back, since buffered text may not be on disk until
        // then.
        std::fclose(f);
        return inst.readFile(file);
    }
};

NsSy2Part samplePart() {
    NsSy2Part p;
    p.number = 12;
    p.name = "BRACKET-7.GCD";
    p.sizeX = 120.5;
    p.sizeY = 80;
    p.placedX = 10.25;
    p.placedY = -3.5;
    p.angle = 270;
    p.cflg = 1;
    p.cutX = 8.25;
    p.cutY = -1.5;
    p.tool = 260;
    p.fty = -40;
    p.armX = 420;
    p.armY = 95.5;
    p.armO = 30;
    p.cupsA = 31;
    p.cupsB = 3;
    p.rh1 = 8193;
    p.rh2 = 1;
    p.ax = 1500.125;
    p.ay = 600;
    p.thickness = 1.6;
    return p;
}

TEST_F(Sy2FileTest, WritesHeaderAndPartSectionInKeyOrder) {
    NsSy2Header h;
    h.tk = 1;
    h.joint = 0;
    h.pdnum = 7;
    const std::string text = written(
        [](FILE* f, const NsSy2Header& hh, const NsSy2Part& pp) {
            return NsWriteSy2Header(f, hh) && NsWriteSy2Part(f, pp);
        },
        h, samplePart());
    // Part number 12 is padded to PD_0012, lengths carry three decimals and PANG one. Keys the
    // test never sets, such as MJC, STYPE and AID, must appear too.
    EXPECT_EQ(text, "\r\n[HEADER_INFO]\r\nMJC=0\r\nIJP=0\r\nTK=1\r\nJOINT=0\r\nPDNUM=7\r\n"
                    "STYPE=2\r\nVER=1.00\r\n"
                    "\r\n[PD_0012]\r\nHNO=12\r\nHNAME=BRACKET-7.GCD\r\nHKIND=1\r\nHSZX=120.500\r\n"
                    "HSZY=80.000\r\nP98DT=0,0,0, 0.0, 0.0\r\nPBX=10.250\r\nPBY=-3.500\r\n"
                    "PANG=270.0\r\nCFLG=1\r\nFCUTX=8.250\r\nFCUTY=-1.500\r\nFTOOL=260\r\n"
                    "FTY=-40.000\r\nRXPICK=420.000\r\nRYPICK=95.500\r\nRARMO=30.000\r\n"
                    "RACUPS=31\r\nRBCUPS=3\r\nRH1=8193\r\nRH2=1\r\nAID=1\r\nAX=1500.125\r\n"
                    "AY=600.000\r\nAHIGT=1.600\r\n");
}

TEST_F(Sy2FileTest, LeavesFtoolOutWhenAsked) {
    NsSy2Part p = samplePart();
    p.writeTool = false;
    const std::string text = written(
        [](FILE* f, const NsSy2Header&, const NsSy2Part& pp) { return NsWriteSy2Part(f, pp); },
        NsSy2Header{}, p);
    EXPECT_EQ(text.find("FTOOL="), std::string::npos);
    EXPECT_NE(text.find("FCUTY=-1.500\r\nFTY=-40.000\r\n"), std::string::npos) << text;
}

TEST_F(Sy2FileTest, AFailedWriteIsReported) {
    FILE* f = textfile::open(inst.folder("FMS_OUT") + "\\T.SY2", "r");
    // Mode "r" does not create a file, so an empty one is made when none exists.
    if (!f) {
        inst.writeFile(inst.folder("FMS_OUT") + "\\T.SY2", "");
        f = textfile::open(inst.folder("FMS_OUT") + "\\T.SY2", "r");
    }
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(NsWriteSy2Header(f, NsSy2Header{}));
    EXPECT_FALSE(NsWriteSy2Part(f, samplePart()));
    std::fclose(f);
}

} // namespace
