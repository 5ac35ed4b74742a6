// Tests of the count-prefixed record files, the schedule file reader, NsLoadNSTTMP, the batch
// pattern error file, FNCONF.DAT and the bounded text fields.
#include "datalib/tests/fixture.h"

#include "platform/textfile/textfile.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using datalibtest::bytesOf;
using datalibtest::countedFile;
using datalibtest::DataLibTest;
using datalibtest::int32Bytes;
using datalibtest::patterned;

namespace {

template <class R> struct ReadFamily {
    const char* file;
    int (*open)(FILE*&, int&, int);
    int (*read)(R&, FILE*);
    int (*close)(FILE*);
};

template <class R> struct WriteFamily {
    int (*open)(FILE*&);
    int (*write)(const R&, FILE*);
    int (*close)(FILE*, int);
};

class RecordFilesTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }

    std::string fileBytes(const std::string& name) const {
        std::string bytes;
        EXPECT_TRUE(textfile::readAll(dataFile(name), bytes)) << name;
        return bytes;
    }

    // Reads every record of a file through its family; the bytes of the records read.
    template <class R> std::vector<R> readAll(const ReadFamily<R>& family, int capacity) {
        std::vector<R> records;
        FILE* stream = nullptr;
        int count = -1;
        if (!family.open(stream, count, capacity))
            return records;
        for (int i = 0; i < count; ++i) {
            R r;
            EXPECT_EQ(family.read(r, stream), 1) << family.file << " record " << i;
            records.push_back(r);
        }
        EXPECT_EQ(family.close(stream), 1);
        return records;
    }

    // Writes records through a family and reads them back: the file holds the count and the
    // records byte for byte, and the reader gives the same bytes back.
    template <class R>
    void roundTrip(const ReadFamily<R>& reader, const WriteFamily<R>& writer, int capacity) {
        std::vector<R> written;
        for (unsigned i = 0; i < 3; ++i)
            written.push_back(patterned<R>(i + 1));
        FILE* stream = nullptr;
        ASSERT_EQ(writer.open(stream), 1) << reader.file;
        for (const R& r : written)
            ASSERT_EQ(writer.write(r, stream), 1) << reader.file;
        ASSERT_EQ(writer.close(stream, 3), 1) << reader.file;
        EXPECT_EQ(fileBytes(reader.file), countedFile(3, written)) << reader.file;
        const std::vector<R> read = readAll(reader, capacity);
        ASSERT_EQ(read.size(), 3u) << reader.file;
        for (std::size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(bytesOf(read[i]), bytesOf(written[i])) << reader.file << " record " << i;
        EXPECT_TRUE(sink.records().empty());
    }

    // A reader of a file written as given (for the files the library only reads).
    template <class R> void readBack(const ReadFamily<R>& reader, int capacity) {
        std::vector<R> written = {patterned<R>(5), patterned<R>(6)};
        inst.writeFile(dataFile(reader.file), countedFile(2, written));
        const std::vector<R> read = readAll(reader, capacity);
        ASSERT_EQ(read.size(), 2u) << reader.file;
        EXPECT_EQ(bytesOf(read[1]), bytesOf(written[1])) << reader.file;
        EXPECT_TRUE(sink.records().empty());
    }
};

const ReadFamily<NsStockRecord> kStockRead{"STOCKENROLL.DAT", NsOpen_r_STOCKENROLL,
                                           NsRead_STOCKENROLL, NsClose_STOCKENROLL};
const WriteFamily<NsStockRecord> kStockWrite{NsOpen_w_STOCKENROLL, NsWrite_STOCKENROLL,
                                             NsClose_w_STOCKENROLL};
const ReadFamily<NsQntyRecord> kQntyRead{"NSTQNTY.DAT", NsOpen_r_NSTQNTY, NsRead_NSTQNTY,
                                         NsClose_NSTQNTY};
const WriteFamily<NsQntyRecord> kQntyWrite{NsOpen_w_NSTQNTY, NsWrite_NSTQNTY, NsClose_w_NSTQNTY};
const ReadFamily<NsPtrnRecord> kPtrnRead{"NSTPTRN.DAT", NsOpen_r_NSTPTRN, NsRead_NSTPTRN,
                                         NsClose_NSTPTRN};
const WriteFamily<NsPtrnRecord> kPtrnWrite{NsOpen_w_NSTPTRN, NsWrite_NSTPTRN, NsClose_w_NSTPTRN};
const ReadFamily<NsLocRecord> kLocRead{"NSTLOC.DAT", NsOpen_r_NSTLOC, NsRead_NSTLOC,
                                       NsClose_NSTLOC};
const WriteFamily<NsLocRecord> kLocWrite{NsOpen_w_NSTLOC, NsWrite_NSTLOC, NsClose_w_NSTLOC};
const ReadFamily<NsTmpRecord> kTmpRead{"NSTTMP.DAT", NsOpen_r_NSTTMP, NsRead_NSTTMP,
                                       NsClose_NSTTMP};
const ReadFamily<NsZrnRecord> kZrnRead{"NSTZRN.DAT", NsOpen_r_NSTZRN, NsRead_NSTZRN,
                                       NsClose_NSTZRN};
const ReadFamily<NsBlankRunRecord> kBlankRunRead{"BLANKRUN.DAT", NsOpen_r_BLANKRUN, NsRead_BLANKRUN,
                                                 NsClose_BLANKRUN};

int openParts(FILE*& stream, int& count, int capacity) {
    return NsOpen_r_NSTPARTS(stream, count, 0, capacity);
}
int openBench(FILE*& stream, int& count, int capacity) {
    return NsOpen_r_NSTPARTS(stream, count, 5, capacity);
}
int createParts(FILE*& stream) {
    return NsOpen_w_NSTPARTS(stream, 0);
}
int createBench(FILE*& stream) {
    return NsOpen_w_NSTPARTS(stream, 5);
}
const ReadFamily<NsPartsRecord> kPartsRead{"NSTPARTS.DAT", openParts, NsRead_NSTPARTS,
                                           NsClose_NSTPARTS};
const ReadFamily<NsPartsRecord> kBenchRead{"PARTSBENCH.DAT", openBench, NsRead_NSTPARTS,
                                           NsClose_NSTPARTS};
const WriteFamily<NsPartsRecord> kPartsWrite{createParts, NsWrite_NSTPARTS, NsClose_w_NSTPARTS};
const WriteFamily<NsPartsRecord> kBenchWrite{createBench, NsWrite_NSTPARTS, NsClose_w_NSTPARTS};

} // namespace

TEST_F(RecordFilesTest, EveryFamilyWritesAndReadsTheSameBytes) {
    roundTrip(kStockRead, kStockWrite, kNsNoLimit);
    roundTrip(kQntyRead, kQntyWrite, kNsNoLimit);
    roundTrip(kPtrnRead, kPtrnWrite, kNsMaxPatterns);
    roundTrip(kLocRead, kLocWrite, kNsNoLimit);
    roundTrip(kPartsRead, kPartsWrite, kNsMaxParts);
    // Any nonzero selector is the filler parts file.
    roundTrip(kBenchRead, kBenchWrite, kNsMaxParts);
    EXPECT_EQ(NsLibraryError().value, 0);
}

TEST_F(RecordFilesTest, ReadOnlyFamiliesReadTheirRecords) {
    readBack(kTmpRead, kNsMaxTmpRecords);
    readBack(kZrnRead, kNsNoLimit);
    readBack(kBlankRunRead, kNsNoLimit);
}

// A writer closed without its count (the engine's fatal exit closes its result files so) leaves
// a file whose count reads 0; until then the previous file stays.
TEST_F(RecordFilesTest, UnfinishedWriterLeavesCountZero) {
    inst.writeFile(dataFile("NSTPTRN.DAT"), countedFile(1, std::vector<NsPtrnRecord>(1)));
    FILE* stream = nullptr;
    ASSERT_EQ(NsOpen_w_NSTPTRN(stream), 1);
    for (unsigned i = 0; i < 3; ++i)
        ASSERT_EQ(NsWrite_NSTPTRN(patterned<NsPtrnRecord>(i), stream), 1);
    EXPECT_EQ(fileBytes("NSTPTRN.DAT"), countedFile(1, std::vector<NsPtrnRecord>(1)));
    EXPECT_EQ(NsClose_NSTPTRN(stream), 1);
    const std::string bytes = fileBytes("NSTPTRN.DAT");
    EXPECT_EQ(bytes.size(), 4u + 3 * 128);
    EXPECT_EQ(bytes.substr(0, 4), int32Bytes(0));
    int count = -1;
    ASSERT_EQ(NsOpen_r_NSTPTRN(stream, count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(NsClose_NSTPTRN(stream), 1);
}

struct BrokenCase {
    const char* what;
    std::string bytes;
    const char* message; // the end of the message after the path
};

// A negative count, a count the file does not hold and a count above the caller's table are all
// refused before a record is read.
TEST_F(RecordFilesTest, OnePatternByItsNumber) {
    FILE* stream = nullptr;
    ASSERT_EQ(NsOpen_w_NSTPTRN(stream), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(NsWrite_NSTPTRN(patterned<NsPtrnRecord>(i), stream), 1);
    ASSERT_EQ(NsClose_w_NSTPTRN(stream, 3), 1);

    NsPtrnRecord record{};
    ASSERT_EQ(NsRead_NSTPTRN(2, record), 1);
    EXPECT_EQ(bytesOf(record), bytesOf(patterned<NsPtrnRecord>(1)));
    const std::string kept = bytesOf(record);
    for (int pattern : {0, -1, 4})
        EXPECT_EQ(NsRead_NSTPTRN(pattern, record), 0) << pattern;
    EXPECT_EQ(bytesOf(record), kept);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(RecordFilesTest, BrokenCountsAreRefused) {
    const std::vector<NsPtrnRecord> two = {patterned<NsPtrnRecord>(1), patterned<NsPtrnRecord>(2)};
    const BrokenCase cases[] = {
        {"negative", countedFile(-1, two), ": broken file (record count -1, negative)"},
        {"ends early", countedFile(3, two),
         ": broken file (record count 3, the file ends after 2 records)"},
        {"half a record", countedFile(2, two).substr(0, 4 + 128 + 60),
         ": broken file (record count 2, the file ends after 1 records)"},
        {"above the table", countedFile(1000, std::vector<NsPtrnRecord>(1000)),
         ": broken file (record count 1000, more than the 999 the table holds)"},
        {"no count", std::string("\1\0", 2), ": No data available"},
    };
    for (const BrokenCase& c : cases) {
        sink.clear();
        inst.writeFile(dataFile("NSTPTRN.DAT"), c.bytes);
        FILE* stream = reinterpret_cast<FILE*>(1);
        int count = -5;
        EXPECT_EQ(NsOpen_r_NSTPTRN(stream, count), 0) << c.what;
        EXPECT_EQ(stream, nullptr) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{NsTablePath(NsPath::NSTPTRN) + c.message})
            << c.what;
    }
    // A caller with a larger table may read the 1000 records.
    inst.writeFile(dataFile("NSTPTRN.DAT"), cases[3].bytes);
    FILE* stream = nullptr;
    int count = 0;
    ASSERT_EQ(NsOpen_r_NSTPTRN(stream, count, 1000), 1);
    EXPECT_EQ(count, 1000);
    NsClose_NSTPTRN(stream);
}

TEST_F(RecordFilesTest, MissingFileAndRecordFailuresNameTheirSubject) {
    FILE* stream = nullptr;
    int count = 0;
    EXPECT_EQ(NsOpen_r_NSTLOC(stream, count), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{NsTablePath(NsPath::NSTLOC) +
                                                     ": No such file or directory"});

    // A caller that reads past its count gets the operation's name with the error.
    sink.clear();
    inst.writeFile(dataFile("NSTQNTY.DAT"), countedFile(0, std::vector<NsQntyRecord>{}));
    ASSERT_EQ(NsOpen_r_NSTQNTY(stream, count), 1);
    NsQntyRecord record = patterned<NsQntyRecord>(9);
    const NsQntyRecord before = record;
    EXPECT_EQ(NsRead_NSTQNTY(record, stream), 0);
    EXPECT_EQ(NsClose_NSTQNTY(stream), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"NsRead_NSTQNTY: No data available"});
    EXPECT_EQ(bytesOf(record), bytesOf(before));
}

TEST_F(RecordFilesTest, PartsFailuresBecomePendingErrors) {
    FILE* stream = nullptr;
    int count = 0;
    EXPECT_EQ(NsOpen_r_NSTPARTS(stream, count, 0), 0);
    EXPECT_TRUE(sink.records().empty()); // kept for the caller to report
    EXPECT_EQ(NsLibraryError().code, kNsErrOpenReadParts);
    EXPECT_EQ(NsLibraryError().value, -2);

    // A broken count is an unreadable count.
    inst.writeFile(dataFile("NSTPARTS.DAT"), countedFile(601, std::vector<NsPartsRecord>(601)));
    NsLibraryError().value = 0;
    EXPECT_EQ(NsOpen_r_NSTPARTS(stream, count, 0), 0);
    EXPECT_EQ(NsLibraryError().code, kNsErrOpenReadParts);
    EXPECT_TRUE(sink.records().empty());

    NsLibraryError().value = 0;
    EXPECT_EQ(NsClose_w_NSTPARTS(nullptr, 3), 0);
    EXPECT_EQ(NsLibraryError().code, kNsErrCloseWriteParts);
    NsLibraryError().value = 0;
    EXPECT_EQ(NsClose_NSTPARTS(nullptr), 0);
    EXPECT_EQ(NsLibraryError().code, kNsErrCloseParts);

    NsLibraryError().value = 0;
    std::filesystem::remove_all(inst.host(inst.folder("FMS_DATA")));
    EXPECT_EQ(NsOpen_w_NSTPARTS(stream, 1), 0);
    EXPECT_EQ(NsLibraryError().code, kNsErrOpenWriteParts);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(RecordFilesTest, WriterFailuresNameThePath) {
    std::filesystem::remove_all(inst.host(inst.folder("FMS_DATA")));
    FILE* stream = nullptr;
    EXPECT_EQ(NsOpen_w_NSTLOC(stream), 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{NsTablePath(NsPath::NSTLOC) +
                                                     ": No such file or directory"});
    sink.clear();
    EXPECT_EQ(NsWrite_NSTQNTY(NsQntyRecord{}, nullptr), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"NsWrite_NSTQNTY: Bad file descriptor"});
}

// ---- writers that die or fail half-way ----

namespace {

// Starts the slow parts writer in the installation; a file-size limit above 0 makes its writes
// fail past that size, as a full disk would.
// With `opened`, waits until the writer has begun to write (its "open" line).
pid_t startPartsWriter(const testsupport::Installation& inst, int records, int stamp, int pause,
                       rlim_t fileSizeLimit = 0, bool waitForOpen = false) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::size_t eq = entry.find('=');
        env[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    for (const auto& [name, value] : inst.environment())
        env[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    const std::string program = std::string(NST_TEST_BIN_DIR) + "/datalib_parts_writer";
    std::vector<std::string> args = {program, std::to_string(records), std::to_string(stamp),
                                     std::to_string(pause)};
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // Its "open" line goes to the test when the test waits for it, else nowhere.
        const int null = open("/dev/null", O_WRONLY);
        dup2(waitForOpen ? out[1] : null, 1);
        close(out[0]);
        close(out[1]);
        if (fileSizeLimit > 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    char c;
    while (waitForOpen && read(out[0], &c, 1) == 1 && c != '\n') {
    }
    close(out[0]);
    return pid;
}

// The stamp of a whole parts file (every record stamped alike, the count matching the size); -1
// for a partial or mixed file.
int wholeFileStamp(const std::string& bytes) {
    std::int32_t count = -1;
    if (bytes.size() < sizeof count)
        return -1;
    std::memcpy(&count, bytes.data(), sizeof count);
    if (count <= 0 || bytes.size() != sizeof count + count * sizeof(NsPartsRecord))
        return -1;
    int stamp = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        NsPartsRecord r;
        std::memcpy(&r, bytes.data() + sizeof count + i * sizeof r, sizeof r);
        if ((stamp >= 0 && r.quantity != stamp) || r.nested != i)
            return -1;
        stamp = r.quantity;
    }
    return stamp;
}

} // namespace

// A writer killed at any moment leaves either the previous file or its own whole file.
TEST_F(RecordFilesTest, AKilledPartsWriterNeverLeavesAPartialFile) {
    configure();
    const int kRecords = 120;
    std::vector<NsPartsRecord> first(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        first[static_cast<std::size_t>(i)].quantity = 1;
        first[static_cast<std::size_t>(i)].nested = i;
    }
    inst.writeFile(dataFile("NSTPARTS.DAT"), countedFile(kRecords, first));
    const unsigned seed = 7;
    std::mt19937 rng(seed);
    int killedMidway = 0, finished = 0, lastStamp = 1;
    const int kLastRound = 31;
    for (int round = 2; round <= kLastRound; ++round) {
        const pid_t pid = startPartsWriter(inst, kRecords, round, 300, 0, true);
        ASSERT_GT(pid, 0);
        // The last writer dies as soon as it has begun (its 120 pauses are still to come), so
        // that its temporary file is surely left; earlier ones die at any moment.
        const unsigned pause = rng() % 50000;
        if (round != kLastRound)
            usleep(static_cast<useconds_t>(pause));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::string bytes;
        ASSERT_TRUE(textfile::readAll(dataFile("NSTPARTS.DAT"), bytes));
        const int stamp = wholeFileStamp(bytes);
        ASSERT_TRUE(stamp == lastStamp || stamp == round)
            << "seed " << seed << " round " << round << ": stamp " << stamp;
        (stamp == round ? finished : killedMidway) += 1;
        lastStamp = stamp;
    }
    // The last writer was killed in the middle of its write: its temporary file is still there
    // (each writer removes the ones its killed predecessors left, and none came after it).
    int leftBehind = 0;
    for (const auto& e : std::filesystem::directory_iterator(inst.host(inst.folder("FMS_DATA"))))
        leftBehind += e.path().filename().string().rfind(".NSTPARTS.DAT.", 0) == 0 ? 1 : 0;
    EXPECT_GT(leftBehind, 0) << finished << " writers finished, " << killedMidway << " did not";
}

// Writes that fail (a full disk) fail the writer and keep the previous file.
TEST_F(RecordFilesTest, APartsWriterOnAFullDiskKeepsThePreviousFile) {
    configure();
    std::vector<NsPartsRecord> previous(5);
    for (int i = 0; i < 5; ++i)
        previous[static_cast<std::size_t>(i)].nested = i;
    const std::string before = countedFile(5, previous);
    inst.writeFile(dataFile("NSTPARTS.DAT"), before);
    for (const rlim_t limit : {rlim_t{2}, rlim_t{4 + 3 * sizeof(NsPartsRecord)},
                               rlim_t{4 + 99 * sizeof(NsPartsRecord) + 17}}) {
        const pid_t pid = startPartsWriter(inst, 100, 9, 0, limit);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "limit " << limit;
        std::string bytes;
        ASSERT_TRUE(textfile::readAll(dataFile("NSTPARTS.DAT"), bytes));
        EXPECT_EQ(bytes, before) << "limit " << limit;
    }
    // Without a limit the same writer replaces the file.
    const pid_t pid = startPartsWriter(inst, 100, 9, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string bytes;
    ASSERT_TRUE(textfile::readAll(dataFile("NSTPARTS.DAT"), bytes));
    EXPECT_EQ(wholeFileStamp(bytes), 9);
}

// ---- NSTTMP.DAT into a table ----

namespace {

std::vector<NsTmpRecord> tmpRecords(int n) {
    std::vector<NsTmpRecord> records;
    for (int i = 0; i < n; ++i)
        records.push_back(patterned<NsTmpRecord>(static_cast<unsigned>(i) + 1));
    return records;
}

} // namespace

TEST_F(RecordFilesTest, LoadNsttmpReadsAllOrHalf) {
    const std::vector<NsTmpRecord> seven = tmpRecords(7);
    inst.writeFile(dataFile("NSTTMP.DAT"), countedFile(7, seven));
    std::vector<NsTmpRecord> table(kNsMaxTmpRecords);
    int count = 0;
    std::int16_t half = 0;
    ASSERT_EQ(NsLoadNSTTMP(count, half, table.data(), 0), 1);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(half, 3);
    EXPECT_EQ(bytesOf(table[2]), bytesOf(seven[2]));
    EXPECT_EQ(bytesOf(table[3]), bytesOf(NsTmpRecord{})); // only count / 2 read

    ASSERT_EQ(NsLoadNSTTMP(count, half, table.data(), 1), 1);
    EXPECT_EQ(bytesOf(table[6]), bytesOf(seven[6]));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(RecordFilesTest, LoadNsttmpRefusesCountsOutsideItsTable) {
    std::vector<NsTmpRecord> table(kNsMaxTmpRecords);
    int count = 0;
    std::int16_t half = 0;

    inst.writeFile(dataFile("NSTTMP.DAT"), countedFile(1201, tmpRecords(1201)));
    EXPECT_EQ(NsLoadNSTTMP(count, half, table.data(), 1), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Number of NSTTMP is overflow"});
    EXPECT_EQ(count, 0);

    // A negative count used to pass the overflow test and read nothing sensible.
    sink.clear();
    inst.writeFile(dataFile("NSTTMP.DAT"), countedFile(-4, tmpRecords(2)));
    EXPECT_EQ(NsLoadNSTTMP(count, half, table.data(), 1), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{NsTablePath(NsPath::NSTTMP) +
                                                     ": broken file (record count -4, negative)"});
}

// A caller's smaller table: the records after it stay untouched (the overrun a sanitizer cannot
// see when table and neighbour share one block).
TEST_F(RecordFilesTest, LoadNsttmpKeepsToTheCallersTable) {
    struct Block {
        NsTmpRecord table[4];
        NsTmpRecord neighbour;
    } block{};
    block.neighbour = patterned<NsTmpRecord>(77);
    const NsTmpRecord neighbour = block.neighbour;
    inst.writeFile(dataFile("NSTTMP.DAT"), countedFile(6, tmpRecords(6)));
    int count = 0;
    std::int16_t half = 0;
    EXPECT_EQ(NsLoadNSTTMP(count, half, block.table, 1, 4), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Number of NSTTMP is overflow"});
    EXPECT_EQ(bytesOf(block.neighbour), bytesOf(neighbour));
    EXPECT_EQ(bytesOf(block.table[0]), bytesOf(NsTmpRecord{}));
    // Half of them fit, but the count is still above the table.
    EXPECT_EQ(NsLoadNSTTMP(count, half, block.table, 0, 4), 0);
    EXPECT_EQ(bytesOf(block.neighbour), bytesOf(neighbour));
}

TEST_F(RecordFilesTest, LoadNsttmpOfAShortFile) {
    inst.writeFile(dataFile("NSTTMP.DAT"), countedFile(4, tmpRecords(3)));
    std::vector<NsTmpRecord> table(kNsMaxTmpRecords);
    int count = 0;
    std::int16_t half = 0;
    EXPECT_EQ(NsLoadNSTTMP(count, half, table.data(), 1), 0);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("the file ends after 3 records"), std::string::npos);
    EXPECT_EQ(bytesOf(table[0]), bytesOf(NsTmpRecord{}));
}

// ---- the schedule file ----

TEST_F(RecordFilesTest, ScheduleFileByAnyExtension) {
    NsSchHead head{};
    head.version = kSchVersionCurrent;
    head.record_count = 2;
    ASSERT_TRUE(nsfield::setText(head.material, "SPCC"));
    NsSchRecord first = patterned<NsSchRecord>(3);
    NsSchRecord second{};
    ASSERT_TRUE(nsfield::setText(second.part_path, "C:\\JOBS\\P2"));
    second.quantity = 12;
    inst.writeFile("C:\\SCHED\\JOB1.SCH", bytesOf(head) + bytesOf(first) + bytesOf(second));

    FILE* stream = nullptr;
    NsSchHead read{};
    ASSERT_EQ(NsOpen_r_NSTSCH(stream, read, "C:\\SCHED\\JOB1.RES"), 1);
    EXPECT_EQ(bytesOf(read), bytesOf(head));
    NsSchRecord record;
    ASSERT_EQ(NsRead_NSTSCH(record, stream), 1);
    EXPECT_EQ(bytesOf(record), bytesOf(first));
    ASSERT_EQ(NsRead_NSTSCH(record, stream), 1);
    EXPECT_EQ(nsfield::text(record.part_path), "C:\\JOBS\\P2");
    EXPECT_EQ(+record.quantity, 12);
    EXPECT_EQ(NsRead_NSTSCH(record, stream), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"NsRead_NSTSCH: No data available"});
    EXPECT_EQ(NsClose_NSTSCH(stream), 1);

    // A count the file does not hold is refused at the head.
    sink.clear();
    head.record_count = 3;
    inst.writeFile("C:\\SCHED\\JOB2.SCH", bytesOf(head) + bytesOf(first) + bytesOf(second));
    EXPECT_EQ(NsOpen_r_NSTSCH(stream, read, "C:\\SCHED\\JOB2"), 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"C:\\SCHED\\JOB2.SCH: broken file (record count 3, the "
                                       "file ends after 2 records)"});
    sink.clear();
    EXPECT_EQ(NsOpen_r_NSTSCH(stream, read, "C:\\SCHED\\NONE.SCH"), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"C:\\SCHED\\NONE.SCH: No such file or directory"});
}

// ---- BATPTRN.ERR ----

TEST_F(RecordFilesTest, BatchPatternErrorCodes) {
    const std::string path = tempFile("BATPTRN.ERR");
    inst.writeFile(path, std::string(kBatPtrnErrSlots * 6, '\0'));
    EXPECT_EQ(NsWriteBatPtrnErr(1, 22), 1);
    EXPECT_EQ(NsWriteBatPtrnErr(1, 22), 1); // already there
    EXPECT_EQ(NsWriteBatPtrnErr(1, 23), 1);
    EXPECT_EQ(NsWriteBatPtrnErr(1, 100), 1);
    EXPECT_EQ(NsWriteBatPtrnErr(1, 101), 1); // all three places taken: not written
    EXPECT_EQ(NsWriteBatPtrnErr(999, 7), 1);
    EXPECT_EQ(NsWriteBatPtrnErr(0, 5), 1);    // outside 1-999: ignored
    EXPECT_EQ(NsWriteBatPtrnErr(1000, 5), 1); // ignored
    std::string bytes = inst.readFile(path);
    ASSERT_EQ(bytes.size(), kBatPtrnErrSlots * 6u);
    NsBatPtrnErrSlot slot;
    std::memcpy(&slot, bytes.data(), 6);
    EXPECT_EQ(+slot.code1, 22);
    EXPECT_EQ(+slot.code2, 23);
    EXPECT_EQ(+slot.code3, 100);
    std::memcpy(&slot, bytes.data() + 998 * 6, 6);
    EXPECT_EQ(+slot.code1, 7);
    EXPECT_EQ(bytes.substr(6, 998 * 6 - 6), std::string(997 * 6, '\0'));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(RecordFilesTest, BatchPatternErrorFileMustExist) {
    EXPECT_EQ(NsWriteBatPtrnErr(3, 22), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{tempFile("BATPTRN.ERR") + ": No such file or directory"});
    // A file too short for the slot is not extended.
    sink.clear();
    inst.writeFile(tempFile("BATPTRN.ERR"), std::string(12, '\0'));
    EXPECT_EQ(NsWriteBatPtrnErr(3, 22), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{tempFile("BATPTRN.ERR") + ": No data available"});
    EXPECT_EQ(inst.readFile(tempFile("BATPTRN.ERR")).size(), 12u);
}

// ---- FNCONF.DAT ----

TEST_F(RecordFilesTest, FnconfIsReadWhole) {
    NsFnConfRecord written = patterned<NsFnConfRecord>(4);
    inst.writeFile(dataFile("FNCONF.DAT"), bytesOf(written));
    NsFnConfRecord record{};
    ASSERT_EQ(Read_FNCONF(record), 1);
    EXPECT_EQ(bytesOf(record), bytesOf(written));
    // Both readings of the bytes at 4: the sheet's int32 and the engine's 16-bit margin.
    const std::string bytes = bytesOf(written);
    std::int32_t asInt32;
    std::int16_t asInt16;
    std::memcpy(&asInt32, bytes.data() + 4, 4);
    std::memcpy(&asInt16, bytes.data() + 4, 2);
    EXPECT_EQ(+record.engine_value_3, asInt32);
    EXPECT_EQ(+record.array_margin, asInt16);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(RecordFilesTest, FnconfFailuresKeepTheCallersRecord) {
    NsFnConfRecord record = patterned<NsFnConfRecord>(8);
    const NsFnConfRecord before = record;
    EXPECT_EQ(Read_FNCONF(record), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{dataFile("FNCONF.DAT") + ": No such file or directory"});
    sink.clear();
    inst.writeFile(dataFile("FNCONF.DAT"), std::string(319, '\x11'));
    EXPECT_EQ(Read_FNCONF(record), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{dataFile("FNCONF.DAT") + ": No data available"});
    EXPECT_EQ(bytesOf(record), bytesOf(before));
}

TEST_F(RecordFilesTest, FnconfIsWrittenWholeAndAFailedWriteKeepsTheOldFile) {
    const NsFnConfRecord record = patterned<NsFnConfRecord>(5);
    ASSERT_EQ(Write_FNCONF(record), 1);
    EXPECT_EQ(fileBytes("FNCONF.DAT"), bytesOf(record));
    NsFnConfRecord back{};
    ASSERT_EQ(Read_FNCONF(back), 1);
    EXPECT_EQ(bytesOf(back), bytesOf(record));
    EXPECT_TRUE(sink.records().empty());

    // The file is found without regard to case and keeps its spelling.
    const std::string folder = inst.host(dataFile(""));
    std::filesystem::rename(folder + "/FNCONF.DAT", folder + "/FnConf.dat");
    ASSERT_EQ(Write_FNCONF(patterned<NsFnConfRecord>(6)), 1);
    EXPECT_EQ(inst.readFile(dataFile("FnConf.dat")), bytesOf(patterned<NsFnConfRecord>(6)));
    EXPECT_FALSE(std::filesystem::exists(folder + "/FNCONF.DAT"));

    // A target that cannot be replaced: the path with the system error text.
    std::filesystem::remove(folder + "/FnConf.dat");
    std::filesystem::create_directory(folder + "/FNCONF.DAT");
    EXPECT_EQ(Write_FNCONF(record), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{dataFile("FNCONF.DAT") + ": Is a directory"});
}

// ---- bounded text fields ----

TEST(TextFields, WritesZeroPaddedAndRefusesWhatDoesNotFit) {
    struct Block {
        NsPtrnRecord record;
    } block;
    std::memset(&block, 'x', sizeof block);
    EXPECT_TRUE(nsfield::setText(block.record.pattern_name, "NCTDAT01"));
    EXPECT_EQ(nsfield::text(block.record.pattern_name), "NCTDAT01");
    EXPECT_EQ(block.record.pattern_name[8], '\0');
    EXPECT_EQ(block.record.material[0], 'x'); // the next field is untouched

    // Nine characters need a tenth byte for the terminator.
    EXPECT_FALSE(nsfield::setText(block.record.pattern_name, "NCTDAT012"));
    EXPECT_EQ(nsfield::text(block.record.pattern_name), "NCTDAT01");
    EXPECT_FALSE(nsfield::setText(block.record.pattern_name, std::string_view("A\0B", 3)));

    // A blank-sheet material may fill its whole field; reading stops at the field's end.
    NsStockRecord stock;
    std::memset(&stock, 'y', sizeof stock);
    EXPECT_FALSE(nsfield::setText(stock.material, "ABCDEFGH"));
    EXPECT_TRUE(nsfield::setText(stock.material, "ABCDEFGH", nsfield::Terminator::Optional));
    EXPECT_EQ(nsfield::text(stock.material), "ABCDEFGH");
    EXPECT_EQ(nsfield::str(stock.material_id), std::string(21, 'y'));
}
