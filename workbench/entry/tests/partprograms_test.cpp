// Tests of the part machine/tool files and the special tools: the 99-tool limit of the used-tool
// table, the tool-change test, the special-tool files, the short names of the staged programs and
// of NST.PR, the full names written back, and the split of the unloading layout archive.
#include "workbench/entry/tests/nestingfixture.h"

#include "workbench/entry/gmtfile.h"
#include "workbench/entry/layoutarchive.h"
#include "workbench/entry/sptools.h"

using entrytest::NestingTest;

namespace {

// A tool built with the "SP" code takes part in the special-tool files and the renaming below; a
// tool built with "RO" is passed over there.
_tools spTool(int number, const char* name) {
    _tools t = fixtures::tool(number, 'A', "SP", 10.0);
    nsfield::setText(t.sp_short_name, name);
    return t;
}

// Writes machine/tool files on demand and reads short names back through the shared UsedTools()
// table. Each read replaces what that table held, so a test that fills the table by hand must do
// so before calling spName.
class PartProgramsTest : public NestingTest {
  protected:
    // A machine/tool file with the given tools (and head version / tool-change byte).
    std::string writeGmt(const std::string& path, const std::vector<_tools>& tools,
                         const std::string& version = "", std::uint8_t toolChange = 0) {
        // A copy, so the tool list given here does not reach the machine that other tests write to
        // NST.PR.
        fixtures::MachineDesc desc = machine;
        desc.tools = tools;
        NsGmtHead head = fixtures::gmtHead(desc, version);
        // Set on the finished head, because gmtHead is given only the machine and the version.
        head.tool_change = toolChange;
        inst.writeFile(path, fixtures::gmtBytes(head, desc));
        return path;
    }
    std::string staged(const std::string& name) const { return workBase() + "~SYS\\" + name; }
    // The file must be read first, since the name is taken from the shared table. An index at or
    // past the count fails the test, but the entry is still looked up.
    std::string spName(const std::string& gmtPath, int index) {
        EXPECT_GT(ReadGmtToolList(gmtPath), index);
        return nsfield::str(UsedTools().tools[index].sp_short_name);
    }
};

} // namespace

TEST_F(PartProgramsTest, UsedToolTableHoldsNinetyNineTools) {
    const std::string ok = writeGmt("C:\\P\\OK.GMT", fixtures::numberedTools(99));
    EXPECT_EQ(ReadGmtToolList(ok), 99);
    EXPECT_EQ(UsedTools().count, 99);

    // One tool above the largest accepted count. The bytes are kept to show that the refused write
    // leaves the file alone.
    const std::string big = writeGmt("C:\\P\\BIG.GMT", fixtures::numberedTools(100));
    const std::string before = inst.readFile(big);
    EXPECT_EQ(ReadGmtToolList(big), 0);
    EXPECT_EQ(WriteGmtToolList(big), 0);
    std::string model, version;
    EXPECT_EQ(ReadGmtUsedTools(big, model, version), 0);
    const std::string refused =
        "Too many tools in the machine/tool file (100, at most 99) : C:\\P\\BIG.GMT";
    // The read, the write and the used-tool read each refuse the file with the same message, hence
    // three copies.
    EXPECT_EQ(shown(), std::vector<std::string>(3, refused));
    // The table keeps what it held; the file keeps its bytes.
    EXPECT_EQ(UsedTools().count, 99);
    // A count of 99 is still that of OK.GMT; a partly loaded BIG.GMT would have left another
    // number here.
    EXPECT_EQ(inst.readFile(big), before);
    sink.clear();
    EXPECT_EQ(ReadGmtToolList("C:\\P\\NONE.GMT"), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"open error: C:\\P\\NONE.GMT"});
}

TEST_F(PartProgramsTest, ToolChangeMark) {
    // The result is 1 when the version begins with "ver" in either letter case and the byte is
    // set: "VER" with 1 passes, "ver1.0" with 0 and "1.00" with 1 do not.
    struct Case {
        const char* version;
        std::uint8_t change;
        int result;
    } cases[] = {{"ver1.0", 1, 1}, {"VER", 1, 1}, {"ver1.0", 0, 0}, {"1.00", 1, 0}, {"", 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HasToolChange(writeGmt("C:\\P\\A.GMT", {}, c.version, c.change)), c.result)
            << c.version;
    // A file that cannot be opened gives the same 0 as a file without the mark.
    EXPECT_EQ(HasToolChange("C:\\P\\NONE.GMT"), 0);
}

TEST_F(PartProgramsTest, SpecialToolFiles) {
    // From the SP tools of the machine/tool file; an existing file is kept.
    const std::string gmt =
        writeGmt("C:\\P\\A.GMT", {fixtures::tool(1, 'A', "RO", 10.0), spTool(7, "STAR12")});
    // Tool 1 is no SP tool, so the count is 001 and the one entry is 007*STAR12.
    EXPECT_EQ(CreateGspByGmt(gmt), 1);
    EXPECT_EQ(inst.readFile("C:\\P\\A.GSP"), "1.00\r\n001\r\n007*STAR12\r\n");
    // The same machine/tool file now names tool 8, yet the result is 1 and the entry of tool 7
    // stays, because A.GSP already exists.
    writeGmt(gmt, {spTool(8, "OTHER")});
    EXPECT_EQ(CreateGspByGmt(gmt), 1);
    EXPECT_EQ(inst.readFile("C:\\P\\A.GSP"), "1.00\r\n001\r\n007*STAR12\r\n");
    // No tools: an empty file.
    EXPECT_EQ(CreateGspByGmt(writeGmt("C:\\P\\B.GMT", {})), 1);
    EXPECT_EQ(inst.readFile("C:\\P\\B.GSP"), "1.00\r\n000\r\n");
    EXPECT_EQ(CreateGspByGmt("C:\\P\\NONE.GMT"), 0);

    // One entry set by tool number.
    EXPECT_EQ(SetSpToolFileEntry("C:\\P\\B.GSP", 5, "LONG NAME"), 1);
    EXPECT_EQ(inst.readFile("C:\\P\\B.GSP"), "1.00\r\n001\r\n005*LONG NAME\r\n");
    // Tool 5 is already listed, so its name is replaced and the count stays; tool 9 is new and
    // raises the count to 002.
    EXPECT_EQ(SetSpToolFileEntry("C:\\P\\B.GSP", 5, "NEW"), 1);
    EXPECT_EQ(SetSpToolFileEntry("C:\\P\\B.GSP", 9, "NINE"), 1);
    EXPECT_EQ(inst.readFile("C:\\P\\B.GSP"), "1.00\r\n002\r\n005*NEW\r\n009*NINE\r\n");
    // No temporary file may stay beside the finished one.
    EXPECT_FALSE(inst.fileExists("C:\\P\\B.GSP.tmp"));
    EXPECT_EQ(SetSpToolFileEntry("C:\\P\\NONE.GSP", 1, "X"), 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(PartProgramsTest, MachineSpecialToolFile) {
    machine.tools = {fixtures::tool(1, 'A', "RO", 5.0), spTool(3, "TRI20")};
    // The machine must be written and read back first, because the staging takes its tools from
    // the machine in memory.
    fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
    ASSERT_EQ(NsReadCurMachine(), 1);
    const std::string psp = dataFile("NST.PSP");
    // Tool 4 is not among the machine's tools. Its entry staying shows that a list with entries is
    // not rebuilt.
    inst.writeFile(psp, "1.00\r\n001\r\n004*KEEP\r\n");
    EXPECT_EQ(StageGspFiles(), 1);
    EXPECT_EQ(inst.readFile(psp), "1.00\r\n001\r\n004*KEEP\r\n");
    // A list of count 000 is filled from the machine: SP tool 3 is entered, tool 1 is left out.
    inst.writeFile(psp, "1.00\r\n000\r\n");
    EXPECT_EQ(StageGspFiles(), 1);
    EXPECT_EQ(inst.readFile(psp), "1.00\r\n001\r\n003*TRI20\r\n");
}

TEST_F(PartProgramsTest, ShortNamesOfStagedProgramsAndTheMachine) {
    // Two SP tools of one full name in a staged program, a rotated variant, and NST.PR's tool.
    writeGmt(staged("~N001.GMT"),
             {spTool(5, "SQ10"), fixtures::tool(2, 'A', "RO", 3.0), spTool(6, "SQ10B")});
    // Tools 5 and 6 have different short names but one full name, so both must end up with the
    // same new short name.
    inst.writeFile(staged("~N001.GSP"), "1.00\r\n002\r\n005*SQUARE-10\r\n006*SQUARE-10\r\n");
    // This variant gets no .GSP of its own; its tools are renamed along with those of ~N001.
    writeGmt(staged("~N00190.GMT"),
             {spTool(5, "SQ10"), fixtures::tool(2, 'A', "RO", 3.0), spTool(6, "SQ10B")});
    writeGmt(staged("~N002.GMT"), {spTool(1, "RECT")});
    inst.writeFile(staged("~N002.GSP"), "1.00\r\n001\r\n001*RECT-5\r\n");
    machine.tools = {spTool(4, "MSP")};
    fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
    ASSERT_EQ(NsReadCurMachine(), 1);
    // The machine's tool 4 has the full name already used in ~N001, so it must share ?001 and not
    // get a number of its own.
    inst.writeFile(dataFile("NST.PSP"), "1.00\r\n001\r\n004*SQUARE-10\r\n");

    ASSERT_EQ(StageZcpFiles(), 1);
    EXPECT_EQ(spName(staged("~N001.GMT"), 0), "?001");
    EXPECT_EQ(spName(staged("~N001.GMT"), 2), "?001");
    EXPECT_EQ(spName(staged("~N00190.GMT"), 2), "?001");
    EXPECT_EQ(spName(staged("~N002.GMT"), 0), "?002");
    EXPECT_EQ(nsfield::str(NsCurToolTable()[0].sp_short_name), "?001");
    // The list holds one line for each different full name, so the tools of SQUARE-10 take one
    // line and the count is 002.
    EXPECT_EQ(inst.readFile(inst.folder("FMS_TEMP") + "SpToolNameList.txt"),
              "002\r\n?001*SQUARE-10\r\n?002*RECT-5\r\n");
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());

    // After the preprocessing step NST.PR holds the short names; NST.PSP gets the full names
    // and the machine in memory stays as it was.
    fixtures::MachineDesc shortNamed = machine;
    // ?002 differs from the ?001 in memory. The expected RECT-5 can thus come only from NST.PR
    // looked up in the name list.
    shortNamed.tools = {spTool(4, "?002")};
    fixtures::writeNstPr(inst, NsNstPrHead{}, shortNamed);
    EXPECT_EQ(CheckSpToolNames(), 1);
    EXPECT_EQ(inst.readFile(dataFile("NST.PSP")), "1.00\r\n001\r\n004*RECT-5\r\n");
    EXPECT_EQ(nsfield::str(NsCurToolTable()[0].sp_short_name), "?001");
    EXPECT_TRUE(shown().empty());
}

TEST_F(PartProgramsTest, RotatedVariantWithOtherToolsKeepsItsNames) {
    // The table holds one tool while the variant has two. The names are not carried over, a
    // message is shown, and the result is still 1.
    UsedTools().count = 1;
    UsedTools().tools[0] = spTool(5, "?003");
    const std::string variant = writeGmt(staged("~N00390.GMT"), {spTool(5, "OLD"), spTool(6, "X")});
    EXPECT_EQ(Kzul_Rotation_Update_SPname(staged("~N003.GMT"), 1), 1);
    // This read replaces the hand-made table, so it has to follow the update.
    EXPECT_EQ(spName(variant, 0), "OLD");
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Internal Error !!! \nKzul_Rotation_Update_SPname "});
}

TEST_F(PartProgramsTest, LayoutArchiveSplit) {
    const std::string mrl = "C:\\JOBS\\JOB1.mrl";
    // Text before the first marker belongs to no section and is dropped. The marker lines are not
    // copied, and a section without lines gives an empty file.
    inst.writeFile(mrl, "dropped\r\n(---[RVANE_PARTS]---)\r\np1\r\np2\r\n(---[RVANE_VIEW]---)\r\n"
                        "v1\r\n(---[RVANE_LAYOUT]---)\r\nl1\r\n(---[RVANE_REJECT]---)\r\n");
    ASSERT_EQ(SplitKzLayoutArchive(mrl), 1);
    EXPECT_EQ(inst.readFile(dataFile("RVANE_PARTS.DAT")), "p1\r\np2\r\n");
    EXPECT_EQ(inst.readFile(dataFile("RVANE_LAYOUT.DAT")), "l1\r\n");
    EXPECT_EQ(inst.readFile(dataFile("RVANE_VIEW.DAT")), "v1\r\n");
    EXPECT_EQ(inst.readFile(dataFile("RVANE_REJECT.DAT")), "");

    // Without markers the split still succeeds and empties the files of the previous archive, so
    // no old layout stays behind.
    inst.writeFile(mrl, "no markers\r\n");
    ASSERT_EQ(SplitKzLayoutArchive(mrl), 1);
    for (const char* name : {"RVANE_PARTS.DAT", "RVANE_LAYOUT.DAT", "RVANE_VIEW.DAT"})
        EXPECT_EQ(inst.readFile(dataFile(name)), "") << name;

    EXPECT_EQ(SplitKzLayoutArchive("C:\\JOBS\\NONE.mrl"), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"File Open Error (Read) : \nC:\\JOBS\\NONE.mrl "});

    // The archive of the parts-entry file named by the setting.
    inst.writeFile("C:\\JOBS\\JOB2.mrl", "(---[RVANE_VIEW]---)\r\nv2\r\n");
    // The setting names the .MRP file, while the archive read is the .mrl of the same base name.
    inst.setUser("File Path", "KTV9R_MRP", "C:\\JOBS\\JOB2.MRP");
    EXPECT_EQ(LoadKzLayoutOfMrp(), 1);
    EXPECT_EQ(inst.readFile(dataFile("RVANE_VIEW.DAT")), "v2\r\n");
}
