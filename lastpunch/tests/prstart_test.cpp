// PartRelease's start: the command line rebuilt from the arguments and scanned, the NC file
// extension of the workbench, the profile, and the refusals of the start.
#include "lastpunch/tests/prfixture.h"

#include "platform/nstsettings/nstsettings.h"

namespace {

using prtest::PartReleaseTest;

// Runs PartRelease's start and end against a test installation and checks what they leave behind.
// The parser, the extension reader and the start write their results into one process-wide state,
// which the tests read back, while refusals arrive as messages in a recording sink. Settings are
// written to the installation first, because the code under test reads them when called. The
// profile test goes full circle: one application object writes its values on exit and a second one
// reads them.
class PartReleaseDocStart : public PartReleaseTest {};

TEST_F(PartReleaseDocStart, CommandLinesAreScannedAsTheStartBuildsThem) {
    const std::string refused =
        "Parameter Error !!\nMore than 2 arg.  or Over 256 char.  or \" is not mach\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        // The type expected even when the line is refused: "5 a b" fails on its argument count but
        // still leaves 5. With "5 x" the rebuilt line begins with a quote, so no number is found
        // and the type is 0.
        int type;
        std::string arg1, arg2;
    } cases[] = {
        {"type and a path with blanks",
         {"5", "C:\\My Cells\\M1.KZP"},
         true,
         5,
         "5",
         "C:\\My Cells\\M1.KZP"},
        {"type 7 alone", {"7"}, true, 7, "7", ""},
        {"started by hand", {}, true, 0, "", ""},
        {"a quoted first argument gives type 0", {"5 x", "P"}, true, 0, "5 x", "P"},
        {"three arguments", {"5", "a", "b"}, false, 5, "", ""},
        {"an unclosed quote", {"5", "\"C:\\M1.KZP"}, false, 5, "", ""},
        {"256 characters without a blank", {std::string(256, 'A')}, false, 0, "", ""},
        {"a line of 252 characters",
         {"5", std::string(250, 'B')},
         true,
         5,
         "5",
         std::string(250, 'B')},
    };
    for (const Case& c : cases) {
        // The state and the sink outlive an iteration, so without both resets a case could pass on
        // the previous one's arguments or count its message.
        ResetProcessState();
        sink->clear();
        const std::string raw = RawCommandLine(c.args);
        EXPECT_EQ(ParseCommandLine(raw), c.ok) << c.name;
        const ProcessState& st = CurrentProcessState();
        EXPECT_EQ(st.deviceType, c.type) << c.name;
        if (c.ok) {
            EXPECT_EQ(st.argText[1], c.arg1) << c.name;
            EXPECT_EQ(st.argText[2], c.arg2) << c.name;
            // The count includes the program itself: no arguments give 1, a type and a path give
            // 3.
            EXPECT_EQ(st.argCount, 1 + static_cast<int>(c.args.size())) << c.name;
            EXPECT_TRUE(sink->records().empty()) << c.name;
        } else {
            ASSERT_EQ(shown().size(), 1u) << c.name;
            EXPECT_EQ(shown()[0], refused + raw) << c.name;
        }
    }
    // Only the argument containing a blank gets quotes; the 5 stays bare.
    EXPECT_EQ(RawCommandLine({"5", "C:\\My Cells\\M1.KZP"}), "5 \"C:\\My Cells\\M1.KZP\"");
}

TEST_F(PartReleaseDocStart, TheNcExtensionComesFromTheWorkbenchWhenItIsADotAndUpToFour) {
    struct Case {
        const char* value;
        const char* ext;
        const char* pattern;
        const char* dir;
        const char* bare;
    } cases[] = {
        {".NCP", ".NCP", "*.NCP", "\\*.NCP", "NCP"}, {".P", ".P", "*.P", "\\*.P", "P"},
        {".NCPX", ".NC", "*.NC", "\\*.NC", "NC"},    {"NCP", ".NC", "*.NC", "\\*.NC", "NC"},
        {"", ".NC", "*.NC", "\\*.NC", "NC"},
    };
    for (const Case& c : cases) {
        inst->setUser("Nesting\\Configuration", "NC file extension", c.value);
        // The state is not reset between cases, so all four forms must be rewritten on each call:
        // ".NCPX" has to replace the ".P" left by the case before it with the default ".NC".
        GetNcFileExtension();
        const ProcessState& st = CurrentProcessState();
        EXPECT_EQ(st.ncExt, c.ext) << c.value;
        EXPECT_EQ(st.ncPattern, c.pattern) << c.value;
        EXPECT_EQ(st.ncPatternDir, c.dir) << c.value;
        EXPECT_EQ(st.ncExtBare, c.bare) << c.value;
    }
}

TEST_F(PartReleaseDocStart, StartUpRefusesALaserModeAndMakesTheProgramFolderCurrent) {
    EXPECT_TRUE(app->InitInstance({"5", prtest::kKzp}, "C:\\ktv9r\\fms\\bin\\PartRelease"));
    // The folder is the program path without its last component, in upper case although it was
    // passed partly in lower case.
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");
    EXPECT_EQ(CurrentProcessState().argText[2], prtest::kKzp);
    EXPECT_TRUE(sink->records().empty());

    inst->setMachine("System data", "Nesting mode", "2");
    inst->setUser("System data", "Nesting mode", "2");
    EXPECT_FALSE(app->InitInstance({"5"}, "C:\\KTV9R\\FMS\\BIN\\PartRelease"));
    EXPECT_EQ(shown().back(), "You must run with Punch mode!! ");
}

TEST_F(PartReleaseDocStart, TheProfileKeepsTheFrameAsHexAndDropsARectangleOffTheScreen) {
    app->m_rectFrame[0] = 100;
    app->m_rectFrame[1] = -20;
    app->m_rectFrame[2] = 900;
    app->m_rectFrame[3] = 700;
    app->m_bMaximized = 1;
    app->m_strCurDir = "C:\\KTV9R\\INP\\";
    CurrentProcessState().fileListMode = 1;
    app->ExitInstance();
    // Four 32-bit values, low byte first: 100 is 64000000, -20 is ECFFFFFF, 900 (0x384) is
    // 84030000 and 700 (0x2BC) is BC020000.
    EXPECT_EQ(nstsettings::getProfileString("Last Hit Assignment", "Options", "FrameRect", ""),
              "64000000ECFFFFFF84030000BC020000");

    CPartReleaseApp again;
    // An empty screen rectangle leaves the stored frame as it is, negative top included.
    again.ReadProfile({});
    EXPECT_EQ(again.m_rectFrame[1], -20);
    EXPECT_EQ(again.m_rectFrame[3], 700);
    EXPECT_EQ(again.m_bMaximized, 1);
    EXPECT_EQ(again.m_strCurDir, "C:\\KTV9R\\INP\\");
    EXPECT_EQ(CurrentProcessState().fileListMode, 1);

    // Less than 10 pixels of it on a smaller screen.
    again.ReadProfile({0, 0, 105, 600});
    // The stored left edge is 100 and the screen ends at 105, so 5 pixels would show; the frame is
    // zeroed, not clipped.
    EXPECT_EQ(again.m_rectFrame[2], 0);
    EXPECT_EQ(again.m_rectFrame[0], 0);
    // A stored 2 is read as mode 0, replacing the 1 held until now.
    inst->setUser("Last Hit Assignment\\Directories", "FileExtensionMode", "2");
    again.ReadProfile({});
    EXPECT_EQ(CurrentProcessState().fileListMode, 0);
}

} // namespace
