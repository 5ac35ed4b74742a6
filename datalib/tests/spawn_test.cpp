// Tests of the child program start helpers: the command-line bound as the system counts it, the
// quoting of arguments with blanks, waiting, polling and the overflow message.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using datalibtest::DataLibTest;
namespace fs = std::filesystem;

namespace {

const std::string kChild = std::string(NST_TEST_BIN_DIR) + "/nst_child";

// A program folder holding a link to the test child, made the current folder.
class SpawnTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        previous_ = fs::current_path();
        fs::create_symlink(kChild, fs::path(folder_.path()) / "nst_child");
        fs::current_path(folder_.path());
    }
    void TearDown() override {
        fs::current_path(previous_);
        DataLibTest::TearDown();
    }

    // The arguments after the file that nst_child echo wrote (each ended by NUL).
    static std::vector<std::string> echoed(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<std::string> args;
        std::string s = ss.str(), cur;
        for (char c : s) {
            if (c == '\0') {
                args.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        return args;
    }

    // The overflow messages shown so far, as the box shows them.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& r : sink.records()) {
            EXPECT_EQ(r.message.kind, notice::Kind::Box);
            EXPECT_EQ(r.message.caption, "ORVANE");
            EXPECT_EQ(r.message.icon, notice::Icon::Error);
            out.push_back(r.message.text);
        }
        return out;
    }

    testsupport::TempFolder folder_;
    fs::path previous_;
};

TEST_F(SpawnTest, CommandLineOf1535CharactersStartsAndOf1536Not) {
    // "nst_child echo out.bin <padding>": 9 + 5 + 8 + 1 characters before the padding.
    const std::string head = "nst_child echo out.bin ";
    const std::string pad(kNsCommandLineMax - head.size(), 'x');
    ASSERT_EQ(head.size() + pad.size(), 1535u);
    EXPECT_EQ(spawnlp_hide(0, "nst_child", "nst_child", "echo", "out.bin", pad.c_str(), nullptr),
              0);
    EXPECT_EQ(echoed("out.bin"), std::vector<std::string>{pad});
    EXPECT_TRUE(sink.records().empty());

    fs::remove("out.bin");
    const std::string longer = pad + "x";
    EXPECT_EQ(spawnlp_hide(0, "nst_child", "nst_child", "echo", "out.bin", longer.c_str(), nullptr),
              -1);
    EXPECT_FALSE(fs::exists("out.bin"));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Fatal error: Command string overflow at spawnlp_hide()"});

    // The other two helpers name themselves and start nothing either.
    sink.clear();
    EXPECT_EQ(spawnlp_win("nst_child", "echo", "out.bin", longer.c_str(), nullptr), nullptr);
    EXPECT_EQ(spawnlp_win_hide("nst_child", "echo", "out.bin", longer.c_str(), nullptr), nullptr);
    EXPECT_FALSE(fs::exists("out.bin"));
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Fatal error: Command string overflow at spawnlp_win()",
                           "Fatal error: Command string overflow at spawnlp_win_hide()"}));
}

TEST_F(SpawnTest, QuotesCountOnTheLineButTheChildGetsTheArgumentWhole) {
    EXPECT_EQ(spawnlp_hide(0, "nst_child", "nst_child", "echo", "out.bin", "C:\\My Jobs\\A.GCD",
                           "C:\\Jobs\\A.GCD", "\"C:\\My Jobs\\B.GCD\"", nullptr),
              0);
    EXPECT_EQ(echoed("out.bin"), (std::vector<std::string>{"C:\\My Jobs\\A.GCD", "C:\\Jobs\\A.GCD",
                                                           "C:\\My Jobs\\B.GCD"}));

    // The two quotes that an argument with a blank gets count toward the bound.
    const std::string head = "nst_child echo out.bin ";
    const std::string blank(kNsQuotedArgumentMax, ' ');
    const std::string line = head + "\"" + blank + "\"";
    const std::string rest(kNsCommandLineMax - line.size() - 1,
                           'y'); // the last argument fills to 1535
    EXPECT_EQ(line.size() + 1 + rest.size(), 1535u);
    fs::remove("out.bin");
    process::Child* child =
        spawnlp_win("nst_child", "echo", "out.bin", blank.c_str(), rest.c_str(), nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(process::wait(child), 0);
    process::close(child);
    EXPECT_EQ(echoed("out.bin"), (std::vector<std::string>{blank, rest}));
    const std::string more = rest + "y";
    EXPECT_EQ(spawnlp_win("nst_child", "echo", "out.bin", blank.c_str(), more.c_str(), nullptr),
              nullptr);
    EXPECT_EQ(sink.records().size(), 1u);

    // A quoted argument holds at most 297 characters.
    sink.clear();
    fs::remove("out.bin");
    const std::string tooLong = blank + " ";
    EXPECT_EQ(
        spawnlp_hide(0, "nst_child", "nst_child", "echo", "out.bin", tooLong.c_str(), nullptr), -1);
    EXPECT_FALSE(fs::exists("out.bin"));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Fatal error: Command string overflow at spawnlp_hide()"});

    // A double quote inside an argument cannot reach a child: nothing starts.
    sink.clear();
    EXPECT_EQ(spawnlp_hide(0, "nst_child", "nst_child", "echo", "out.bin", "A\"B", nullptr), -1);
    EXPECT_FALSE(fs::exists("out.bin"));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(SpawnTest, WaitingAndPolling) {
    EXPECT_EQ(spawnlp_hide(7, "nst_child", "ignored", "exit", "3", nullptr), 3);
    EXPECT_EQ(spawnlp_hide(0, "nst_child", "nst_child", "exit", "255", nullptr), -1);
    EXPECT_EQ(spawnlp_hide(0, "no_such_program", "no_such_program", nullptr), -1);
    EXPECT_EQ(spawnlp_win("no_such_program", nullptr), nullptr);

    const std::string flag = (fs::path(folder_.path()) / "go").string();
    process::Child* child = spawnlp_win_hide("nst_child", "waitfile", flag.c_str(), "3", nullptr);
    ASSERT_NE(child, nullptr);
    int code = -99;
    EXPECT_EQ(NsPollProcessExit(child, code), 0);
    EXPECT_EQ(code, -99);
    std::ofstream(flag).put('x');
    int result = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while ((result = NsPollProcessExit(child, code)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(code, 3);
    process::close(child);
    EXPECT_EQ(NsPollProcessExit(nullptr, code), -1);
}

// The user's text editor: the setting's words without a shell, the file's host path last, the
// child handed back running; without the setting or with an editor that is not there, a message
// and no child.
TEST_F(SpawnTest, TextEditorFromTheOptionSetting) {
    const std::string echo = (fs::path(folder_.path()) / "echo.bin").string();
    inst.setUser("Option", "Editor", kChild + "  echo " + echo + "\t--wait");
    process::Child* child = NsStartTextEditor("C:\\KTV9R\\SCHEDULE\\Week 1.TXT");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(process::wait(child), 0);
    process::close(child);
    EXPECT_EQ(echoed(echo), (std::vector<std::string>{"--wait", inst.host("C:\\KTV9R\\SCHEDULE") +
                                                                    "/Week 1.TXT"}));
    EXPECT_TRUE(sink.records().empty());

    struct Case {
        const char* editor; // nullptr: no setting
        std::string message;
    };
    const Case cases[] = {
        {nullptr, "No text editor is set: settings value \"Editor\" of section \"Option\"."},
        {"   ", "No text editor is set: settings value \"Editor\" of section \"Option\"."},
        {"/no/such/editor -x", "/no/such/editor: No such file or directory"},
    };
    for (const Case& c : cases) {
        sink.clear();
        if (c.editor)
            inst.setUser("Option", "Editor", c.editor);
        else
            nstsettings::remove(nstsettings::Layer::User, "Option", "Editor");
        EXPECT_EQ(NsStartTextEditor("C:\\KTV9R\\SCHEDULE\\W.TXT"), nullptr);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
    // A file whose folder does not exist has no host path.
    sink.clear();
    inst.setUser("Option", "Editor", kChild + " exit 0");
    EXPECT_EQ(NsStartTextEditor("C:\\NOWHERE\\W.TXT"), nullptr);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"C:\\NOWHERE\\W.TXT: No such file or directory"});
}

TEST_F(SpawnTest, QuoteArgument) {
    struct Case {
        const char* text;
        int flag;
        const char* result;
    };
    const Case cases[] = {
        {"C:\\My Jobs\\A.GCD", 1, "\"C:\\My Jobs\\A.GCD\""},
        {"\"C:\\My Jobs\\A.GCD\"", 1, "\"C:\\My Jobs\\A.GCD\""},
        {"\"half", 1, "\"half\""},
        {"half\"", 1, "\"half\""},
        {"", 1, "\"\""},
        {"\"", 1, "\"\""},
        {"\"C:\\A\"", 0, "C:\\A"},
        {"\"C:\\A", 0, "C:\\A"},
        {"C:\\A\"", 0, "C:\\A"},
        {"\"\"x\"\"", 0, "\"x\""},
        {"\"", 0, ""},
        {"C:\\A", 2, "C:\\A"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        NsQuoteArg(text, c.flag);
        EXPECT_EQ(text, c.result) << c.text << " " << c.flag;
    }
}

} // namespace
