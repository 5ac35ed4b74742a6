// Tests of the path layer: text algorithms, drive map, case-blind lookup, wildcards, file
// operations.
#include "platform/log/log.h"
#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The Z: spelling of a host path: "/tmp/x" is "Z:\tmp\x".
std::string zText(std::string host) {
    for (char& c : host)
        if (c == '/')
            c = '\\';
    return "Z:" + host;
}

// A temporary data root mapped as C: (and a second folder as D:), with the current folder inside
// it; everything is put back afterwards.
class WinpathTest : public testing::Test {
  protected:
    void SetUp() override {
        char cTemplate[] = "/tmp/nstwpXXXXXX";
        ASSERT_NE(mkdtemp(cTemplate), nullptr);
        root_ = cTemplate;
        char dTemplate[] = "/tmp/nstwdXXXXXX";
        ASSERT_NE(mkdtemp(dTemplate), nullptr);
        other_ = dTemplate;
        savedMap_ = winpath::driveMap();
        winpath::setDriveMap({{'C', root_}, {'D', other_}, {'Z', "/"}});
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        previousSink_ =
            nstlog::setSink([this](std::string_view line) { warnings_.emplace_back(line); });
    }

    void TearDown() override {
        nstlog::setSink(previousSink_);
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        winpath::setDriveMap(savedMap_);
        std::system(("rm -rf '" + root_ + "' '" + other_ + "'").c_str());
    }

    void makeFolders(const std::string& relative) {
        std::string path = root_;
        std::stringstream parts(relative);
        std::string part;
        while (std::getline(parts, part, '/')) {
            path += "/" + part;
            mkdir(path.c_str(), 0777);
        }
    }

    void writeHost(const std::string& relative, const std::string& bytes) {
        std::ofstream out(root_ + "/" + relative, std::ios::binary);
        out << bytes;
    }

    std::string readHost(const std::string& relative) {
        std::ifstream in(root_ + "/" + relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The names of a host folder, sorted.
    std::vector<std::string> hostNames(const std::string& relative) {
        std::vector<std::string> names;
        DIR* dir = opendir((root_ + "/" + relative).c_str());
        if (!dir)
            return names;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    void enter(const std::string& relative) {
        ASSERT_EQ(chdir((root_ + "/" + relative).c_str()), 0);
    }

    std::string root_;
    std::string other_;
    winpath::DriveMap savedMap_;
    std::string savedCwd_;
    nstlog::Sink previousSink_;
    std::vector<std::string> warnings_;
};

TEST_F(WinpathTest, AbsoluteResolvesTextAgainstTheCurrentFolder) {
    makeFolders("KTV9R/FMS");
    enter("KTV9R/FMS");
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"C:\\a\\b", "C:\\a\\b"},
        {"c:/a//b\\\\c", "C:\\a\\b\\c"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\..\\..\\a", "C:\\a"}, // ".." at the root stays there
        {"C:\\a\\", "C:\\a"},
        {"C:\\", "C:\\"},
        {"C:/", "C:\\"},
        {"C:", "C:\\KTV9R\\FMS"},
        {"C:data", "C:\\KTV9R\\FMS\\data"}, // current drive: relative to the current folder
        {"data\\x", "C:\\KTV9R\\FMS\\data\\x"},
        {".", "C:\\KTV9R\\FMS"},
        {"..\\BIN", "C:\\KTV9R\\BIN"},
        {"..\\..\\..\\..", "C:\\"},
        {"\\TMP\\x", "C:\\TMP\\x"}, // no drive: the current drive
        {"D:name", "D:\\name"},     // another drive: its root
        {"d:", "D:\\"},
        {"Q:\\x", ""}, // unmapped drive
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(winpath::absolute(row.text), row.expected) << row.text;
}

TEST_F(WinpathTest, CurrentFolderIsTheHostsMappedBack) {
    makeFolders("KTV9R/FMS/BIN");
    enter("KTV9R/FMS/BIN");
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");

    ASSERT_TRUE(winpath::setCurrentFolder("..\\data\\.."));
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS");
    ASSERT_TRUE(winpath::setCurrentFolder("c:\\ktv9r"));
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R");

    errno = 0;
    EXPECT_FALSE(winpath::setCurrentFolder("C:\\NOSUCH"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R");

    // Only Z: left: the same folder is now spelt from the host root.
    winpath::setDriveMap({{'Z', "/"}});
    EXPECT_EQ(winpath::currentFolder(), zText(root_ + "/KTV9R"));
    winpath::setDriveMap({{'C', root_}});
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R");
    enter("..");
    winpath::setDriveMap({{'C', root_ + "/KTV9R"}});
    EXPECT_EQ(winpath::currentFolder(), "") << "no mapped root holds the current folder";
    EXPECT_EQ(winpath::absolute("x"), "");
}

TEST_F(WinpathTest, ComponentsAreFoundWithoutCase) {
    makeFolders("KTV9R/FMS/DATA");
    writeHost("KTV9R/FMS/DATA/NST.PR", "pr");
    auto host = winpath::toHost("c:\\ktv9r\\fms\\data\\nst.pr");
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, root_ + "/KTV9R/FMS/DATA/NST.PR");
    EXPECT_TRUE(winpath::exists("C:/Ktv9r/Fms/Data/Nst.Pr"));
    EXPECT_TRUE(warnings_.empty());

    // The root of a drive, and a folder given with a trailing separator.
    EXPECT_EQ(winpath::toHost("C:\\").value_or("?"), root_);
    EXPECT_EQ(winpath::toHost("Z:\\").value_or("?"), "/");
    EXPECT_EQ(winpath::toHost("c:\\ktv9r\\fms\\").value_or("?"), root_ + "/KTV9R/FMS");
}

TEST_F(WinpathTest, SeveralCaseMatchesTakeTheBytewiseSmallestAndWarn) {
    writeHost("a.dat", "lower");
    writeHost("A.DAT", "upper");
    auto host = winpath::toHost("C:\\a.Dat");
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, root_ + "/A.DAT");
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("\"A.DAT\""), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("\"a.dat\""), std::string::npos) << warnings_[0];

    // The exact name is tried first: no listing, no warning.
    warnings_.clear();
    EXPECT_EQ(winpath::toHost("C:\\a.dat").value_or("?"), root_ + "/a.dat");
    EXPECT_TRUE(warnings_.empty());

    // Nothing is cached: a name made since the last call is seen.
    writeHost("A.dAT", "third");
    warnings_.clear();
    EXPECT_EQ(winpath::toHost("C:\\a.Dat").value_or("?"), root_ + "/A.DAT");
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("\"A.dAT\""), std::string::npos) << warnings_[0];
}

TEST_F(WinpathTest, CreateResolvesToAnExistingNameOfAnyCase) {
    makeFolders("KTV9R");
    writeHost("KTV9R/NSTSETUP.DAT", "old");
    EXPECT_EQ(winpath::toHost("C:\\ktv9r\\nsTsetup.dat", winpath::Resolve::Create).value_or("?"),
              root_ + "/KTV9R/NSTSETUP.DAT");
    // A new name keeps the case it is given; its folder must exist.
    EXPECT_EQ(winpath::toHost("C:\\ktv9r\\New.Dat", winpath::Resolve::Create).value_or("?"),
              root_ + "/KTV9R/New.Dat");
    errno = 0;
    EXPECT_FALSE(winpath::toHost("C:\\ktv9r\\New.Dat"));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(winpath::toHost("C:\\NOFOLDER\\New.Dat", winpath::Resolve::Create));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WinpathTest, UnresolvableTextsSetErrno) {
    makeFolders("KTV9R");
    writeHost("NST.PR", "pr");
    writeHost("a\\b", "backslash");
    writeHost("x:y", "colon");
    struct Row {
        const char* text;
        winpath::Resolve mode;
        int error;
    };
    const Row rows[] = {
        {"C:\\NOSUCH.DAT", winpath::Resolve::Existing, ENOENT},
        {"C:\\NOSUCH\\X.DAT", winpath::Resolve::Existing, ENOENT},
        {"C:\\NST.PR\\X.DAT", winpath::Resolve::Existing, ENOTDIR},
        {"C:\\NST.PR\\X.DAT", winpath::Resolve::Create, ENOTDIR},
        {"Q:\\X.DAT", winpath::Resolve::Existing, ENOENT},
        {"Q:\\X.DAT", winpath::Resolve::Create, ENOENT},
        // The host names "a\b" and "x:y" cannot be spelt: "a\b" is a folder a and a name b, and a
        // component holding ':' (or a wildcard) is refused.
        {"C:\\a\\b", winpath::Resolve::Existing, ENOENT},
        {"C:\\x:y", winpath::Resolve::Existing, EINVAL},
        {"C:\\x:y", winpath::Resolve::Create, EINVAL},
        {"C:\\*.DAT", winpath::Resolve::Create, EINVAL},
        {"C:\\KTV9R\\?", winpath::Resolve::Existing, EINVAL},
    };
    for (const auto& row : rows) {
        errno = 0;
        EXPECT_FALSE(winpath::toHost(row.text, row.mode)) << row.text;
        EXPECT_EQ(errno, row.error) << row.text;
    }
    // Case-blind lookup never offers them either.
    errno = 0;
    EXPECT_FALSE(winpath::toHost("C:\\X:Y"));
    for (const auto& entry : winpath::list("C:\\*"))
        EXPECT_TRUE(entry.name == "KTV9R" || entry.name == "NST.PR") << entry.name;

    errno = 0;
    EXPECT_FALSE(winpath::fromHost(root_ + "/a\\b"));
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_FALSE(winpath::fromHost(root_ + "/x:y/z"));
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(WinpathTest, FromHostUsesTheLongestMappedRoot) {
    makeFolders("KTV9R/FMS/DATA");
    writeHost("KTV9R/FMS/DATA/NST.PR", "pr");
    std::string nst = root_ + "/KTV9R/FMS/DATA/NST.PR";
    // C: maps a folder inside Z:'s "/": the longer root wins.
    EXPECT_EQ(winpath::fromHost(nst).value_or("?"), "C:\\KTV9R\\FMS\\DATA\\NST.PR");
    EXPECT_EQ(winpath::fromHost(root_).value_or("?"), "C:\\");
    EXPECT_EQ(winpath::fromHost(root_ + "//KTV9R/./FMS/../FMS/").value_or("?"), "C:\\KTV9R\\FMS");
    EXPECT_EQ(winpath::fromHost("/").value_or("?"), "Z:\\");
    EXPECT_EQ(winpath::fromHost("/usr/bin").value_or("?"), "Z:\\usr\\bin");
    // A folder whose name only begins like a mapped root is not inside it.
    std::string sibling = root_ + "X/y";
    EXPECT_EQ(winpath::fromHost(sibling).value_or("?"), zText(sibling));

    // Round trips: host -> text -> host, on C: and on Z:.
    for (const std::string& host : {nst, root_ + "/KTV9R", std::string("/"), std::string("/tmp")}) {
        auto text = winpath::fromHost(host);
        ASSERT_TRUE(text) << host;
        EXPECT_EQ(winpath::toHost(*text).value_or("?"), host) << *text;
    }
    // The same file spelt through Z: resolves to the same host path, and maps back to C:.
    auto viaZ = winpath::toHost(zText(root_) + "\\ktv9r\\FMS\\data\\nst.pr");
    ASSERT_TRUE(viaZ);
    EXPECT_EQ(*viaZ, nst);
    EXPECT_EQ(winpath::fromHost(*viaZ).value_or("?"), "C:\\KTV9R\\FMS\\DATA\\NST.PR");

    // Relative host paths are taken from the host's current folder.
    enter("KTV9R/FMS");
    EXPECT_EQ(winpath::fromHost("DATA/NST.PR").value_or("?"), "C:\\KTV9R\\FMS\\DATA\\NST.PR");
    EXPECT_EQ(winpath::fromHost("../../..").value_or("?"), "Z:\\tmp");

    // Without Z:, a host path outside every root has no text.
    winpath::setDriveMap({{'C', root_}});
    errno = 0;
    EXPECT_FALSE(winpath::fromHost("/usr"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WinpathTest, DriveMapDefaultsAndNormalises) {
    winpath::setDriveMap({{'c', root_ + "/"}, {'d', other_ + "//x/.."}});
    auto map = winpath::driveMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map['C'], root_);
    EXPECT_EQ(map['D'], other_);
}

TEST(WinpathDefault, OnlyTheHostRootIsMappedAtStart) {
    // Runs in its own process (one test per process), before any test changes the map.
    auto map = winpath::driveMap();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map['Z'], "/");
}

TEST(Wildcard, MatchesAsTheSystemDoes) {
    struct Row {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Row rows[] = {
        {"*.*", "README", true},
        {"*.*", "A.B", true},
        {"*.*", ".hidden", true},
        {"*.", "README", true},
        {"*.", "A.B", false},
        {"~????", "~N001", true},
        {"~????", "~N0001", false},
        {"~????", "~N01", false},
        {"*", "anything.at.all", true},
        {"*", "", true},
        {"*.PR", "nst.pr", true},
        {"*.PR", "nst.pr2", false},
        {"*.PR", "nst.prx.pr", true},
        {"NST*.DAT", "nstsetup.dat", true},
        {"NST*.DAT", "NST.DAT", true}, // '*' also matches an empty run
        {"NST*.DAT", "XNST.DAT", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"?", "", false},
        {"NST.*", "NST", true}, // a trailing ".*" also takes a name without a dot
        {"NST.*", "NST.PR", true},
        {"NST.*", "NSTX", false},
        {"nst.pr", "NST.PR", true},
        {"\xe9*", "\xc9t\xe9", false}, // only ASCII letters ignore case
        {"\xe9*", "\xe9t\xe9", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(winpath::matchWildcard(row.pattern, row.name), row.match)
            << row.pattern << " vs " << row.name;

    EXPECT_TRUE(winpath::hasWildcard("C:\\FMS\\*.PR"));
    EXPECT_TRUE(winpath::hasWildcard("C:~????"));
    EXPECT_TRUE(winpath::hasWildcard("*"));
    EXPECT_FALSE(winpath::hasWildcard("C:\\F*S\\NST.PR")); // only the last component counts
    EXPECT_FALSE(winpath::hasWildcard("C:\\FMS\\"));
}

TEST_F(WinpathTest, ListGivesMatchingEntriesSortedBytewise) {
    makeFolders("DATA/sub");
    makeFolders("DATA/Sub2");
    for (const char* name : {"README", "A.B", "~N001", "~N0001", "b.pr", "C.PR"})
        writeHost(std::string("DATA/") + name, "x");
    auto names = [](const std::vector<winpath::Entry>& entries) {
        std::string out;
        for (const auto& e : entries)
            out += e.name + (e.folder ? "/ " : " ");
        return out;
    };
    EXPECT_EQ(names(winpath::list("C:\\data\\*.*")),
              "A.B C.PR README Sub2/ b.pr sub/ ~N0001 ~N001 ");
    EXPECT_EQ(names(winpath::list("C:\\data\\*.")), "README Sub2/ sub/ ~N0001 ~N001 ");
    EXPECT_EQ(names(winpath::list("c:/DATA/*.pr")), "C.PR b.pr ");
    EXPECT_EQ(names(winpath::list("C:\\DATA\\~????")), "~N001 ");
    EXPECT_EQ(names(winpath::list("C:\\DATA\\readme")), "README ");
    EXPECT_EQ(names(winpath::list("C:\\DATA\\nothing*")), "");
    EXPECT_EQ(names(winpath::list("C:\\NOSUCH\\*.*")), "");
    enter("DATA");
    EXPECT_EQ(names(winpath::list("C:s*")), "Sub2/ sub/ ");
    EXPECT_EQ(names(winpath::list("sub")), "sub/ ");
}

TEST_F(WinpathTest, ListTellsPlainAndReadOnlyFilesFromTheRest) {
    makeFolders("KINDS/sub");
    writeHost("KINDS/plain", "x");
    writeHost("KINDS/locked", "x");
    ASSERT_EQ(chmod((root_ + "/KINDS/locked").c_str(), 0444), 0);
    ASSERT_EQ(mkfifo((root_ + "/KINDS/pipe").c_str(), 0666), 0);
    ASSERT_EQ(symlink("plain", (root_ + "/KINDS/link").c_str()), 0);
    std::string seen;
    for (const winpath::Entry& e : winpath::list("C:\\KINDS\\*"))
        seen += e.name + ":" + (e.folder ? "d" : "") + (e.regular ? "f" : "") +
                (e.readOnly ? "r" : "") + " ";
    // A link counts as what it names.
    EXPECT_EQ(seen, "link:f locked:fr pipe: plain:f sub:d ");
    EXPECT_TRUE(winpath::makeWritable("C:\\KINDS\\locked"));
    EXPECT_FALSE(winpath::list("C:\\KINDS\\locked").front().readOnly);
}

TEST_F(WinpathTest, FileOperationsWorkOnText) {
    ASSERT_TRUE(winpath::makeFolder("C:\\Jobs"));
    EXPECT_TRUE(winpath::isFolder("c:\\JOBS"));
    errno = 0;
    EXPECT_FALSE(winpath::makeFolder("C:\\JOBS")); // the same folder in another case
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(hostNames(""), std::vector<std::string>{"Jobs"});

    writeHost("Jobs/NSTSETUP.DAT", "old");
    writeHost("Jobs/new.tmp", "new");
    errno = 0;
    EXPECT_FALSE(winpath::isFolder("C:\\jobs\\nstsetup.dat"));
    EXPECT_EQ(errno, ENOTDIR);

    // The target of a rename resolves like a file opened for writing: the existing spelling is
    // replaced and no second spelling is made.
    ASSERT_TRUE(winpath::rename("C:\\JOBS\\NEW.TMP", "C:\\jobs\\nsTsetup.dat"));
    EXPECT_EQ(hostNames("Jobs"), std::vector<std::string>{"NSTSETUP.DAT"});
    EXPECT_EQ(readHost("Jobs/NSTSETUP.DAT"), "new");
    // A rename that changes only the case gives the new spelling.
    ASSERT_TRUE(winpath::rename("C:\\JOBS\\NSTSETUP.DAT", "C:\\jobs\\NstSetup.dat"));
    EXPECT_EQ(hostNames("Jobs"), std::vector<std::string>{"NstSetup.dat"});
    errno = 0;
    EXPECT_FALSE(winpath::rename("C:\\JOBS\\MISSING", "C:\\jobs\\x"));
    EXPECT_EQ(errno, ENOENT);

    // Read-only state and modification time.
    std::string host = root_ + "/Jobs/NstSetup.dat";
    ASSERT_EQ(chmod(host.c_str(), 0444), 0);
    EXPECT_TRUE(winpath::isReadOnly("c:\\jobs\\nstsetup.dat"));
    ASSERT_TRUE(winpath::makeWritable("C:\\JOBS\\NSTSETUP.DAT"));
    EXPECT_FALSE(winpath::isReadOnly("C:\\JOBS\\NSTSETUP.DAT"));
    errno = 0;
    EXPECT_FALSE(winpath::isReadOnly("C:\\JOBS\\MISSING"));
    EXPECT_EQ(errno, ENOENT);
    struct stat st;
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    winpath::FileTime time{1234567890, 250000000};
    ASSERT_TRUE(winpath::setModificationTime("C:\\JOBS\\NSTSETUP.DAT", time));
    auto read = winpath::modificationTime("c:\\jobs\\nstsetup.dat");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->seconds, time.seconds);
    EXPECT_EQ(read->nanoseconds, time.nanoseconds);
    errno = 0;
    EXPECT_FALSE(winpath::modificationTime("C:\\JOBS\\MISSING"));
    EXPECT_EQ(errno, ENOENT);

    errno = 0;
    EXPECT_FALSE(winpath::removeFolder("C:\\JOBS")); // not empty
    EXPECT_EQ(errno, ENOTEMPTY);
    ASSERT_TRUE(winpath::removeFile("c:\\jobs\\NSTSETUP.dat"));
    EXPECT_FALSE(winpath::exists("C:\\JOBS\\NSTSETUP.DAT"));
    ASSERT_TRUE(winpath::removeFolder("c:\\jobs"));
    EXPECT_TRUE(hostNames("").empty());
}

TEST_F(WinpathTest, WorkerThreadsResolveWhileTheMapChanges) {
    makeFolders("KTV9R");
    std::vector<std::thread> workers;
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                auto host = winpath::toHost("C:\\ktv9r");
                if (host && *host == root_ + "/KTV9R")
                    ++found[t];
                winpath::fromHost(root_ + "/KTV9R");
            }
        });
    for (int i = 0; i < 300; ++i)
        winpath::setDriveMap({{'C', root_}, {'D', other_}, {'Z', "/"}, {'Y', "/tmp"}});
    for (auto& w : workers)
        w.join();
    for (int count : found)
        EXPECT_EQ(count, 300);
}

} // namespace
