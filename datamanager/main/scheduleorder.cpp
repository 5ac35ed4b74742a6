// Saving a schedule in a new pattern order.
//
// Each schedule file is read whole and its pattern blocks indexed once. The search for a name goes
// through the index as a scan of the blocks from their start would go through the file, so the
// work files and the messages are those of such a scan (a block that cannot be read is reported
// when the search reaches it), without reading the blocks again for every name.
#include "datamanager/main/scheduleorder.h"

#include "datalib/nsdata.h"
#include "datamanager/main/planutil.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nstplan {

namespace {

constexpr std::size_t kOrderStreamBuffer = 1 << 16;

double orderVersion(const std::string& line) {
    return std::atof(line.substr(0, 4).c_str());
}

// The lines of a text file as the run-time's text mode reads them (CR LF as LF), each with its
// LF when it has one. False when the file does not open; a read error ends the lines early.
bool readOrderLines(const std::string& path, std::vector<std::string>& lines) {
    FILE* f = textfile::open(path, "r");
    if (!f)
        return false;
    std::setvbuf(f, nullptr, _IOFBF, kOrderStreamBuffer);
    std::string line;
    while (textfile::readLine(f, line) && !std::ferror(f))
        lines.push_back(line);
    std::fclose(f);
    return true;
}

std::string withoutLineEnd(std::string line) {
    textfile::dropLineEnd(line);
    return line;
}

// A work file written in text mode: each line as it was read.
class OrderWorkFile {
  public:
    explicit OrderWorkFile(std::string path) : path_(std::move(path)) {}
    ~OrderWorkFile() {
        if (f_)
            std::fclose(f_);
    }
    bool open() {
        f_ = textfile::open(path_, "w");
        if (!f_) {
            wfcermsg("Fail to open work file", path_.c_str());
            return false;
        }
        std::setvbuf(f_, nullptr, _IOFBF, kOrderStreamBuffer);
        return true;
    }
    bool put(const std::string& line, const char* failure) {
        if (std::fwrite(line.data(), 1, line.size(), f_) == line.size())
            return true;
        wfcermsg(failure, path_.c_str());
        return false;
    }
    bool close() {
        const bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        if (!ok)
            wfcermsg("Fail to write work file", path_.c_str());
        return ok;
    }

  private:
    std::string path_;
    FILE* f_ = nullptr;
};

// A pattern block of the .RES: its line, the number of its nested-part lines and its name; a
// block that could not be read whole says which line failed.
struct ResBlock {
    std::size_t line = 0;
    int nested = 0;
    std::string name;
    const char* readFailure = nullptr;
};

int rewriteRes(const std::string& resPath, const std::string& workPath,
               const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    if (!readOrderLines(resPath, lines)) {
        wfcermsg("Fail to open original .RES file", resPath.c_str());
        return 0;
    }
    if (lines.empty()) {
        wfcermsg("Fail to read version number from original .RES file", resPath.c_str());
        return 0;
    }
    const std::string version = lines[0].substr(0, 4);
    if (orderVersion(version) < 5.0) {
        disp_error("Old RES version by DOS Nesting.  Cannot convert .RES file");
        return 0;
    }
    OrderWorkFile work(workPath);
    if (!work.open() || !work.put(lines[0], "Fail to write work file"))
        return 0;
    const bool blanks = version == "5.00";
    auto fields = [blanks](const std::string& line) {
        return blanks ? BlankFields(line) : CommaFields(withoutLineEnd(line));
    };
    auto field = [](const std::vector<std::string>& f, std::size_t i) {
        return i < f.size() ? std::atoi(f[i].c_str()) : 0;
    };
    if (lines.size() < 2) {
        wfcermsg("Fail to read header from original .RES file", resPath.c_str());
        return 0;
    }
    const std::vector<std::string> head = fields(lines[1]);
    const int parts = field(head, 3) + field(head, 4);
    const int sheets = field(head, 5);
    const int blocks = field(head, 6);
    if (!work.put(lines[1], "Fail to write work file"))
        return 0;
    std::size_t at = 2;
    for (int i = 0; i < parts; ++i, ++at) {
        if (at >= lines.size()) {
            wfcermsg("Fail to read parts record from original .RES file", resPath.c_str());
            return 0;
        }
        if (!work.put(lines[at], "Fail to write parts record to work file"))
            return 0;
    }
    for (int i = 0; i < sheets; ++i, ++at) {
        if (at >= lines.size()) {
            wfcermsg("Fail to read sheet record from original .RES file", resPath.c_str());
            return 0;
        }
        if (!work.put(lines[at], "Fail to write sheet record to work file"))
            return 0;
    }

    // The blocks the head counts, as far as the file holds them.
    std::vector<ResBlock> index;
    for (int k = 0; k < blocks; ++k) {
        ResBlock block;
        block.line = at;
        if (at >= lines.size()) {
            block.readFailure = "Fail to read pattern record of original .RES file";
            index.push_back(block);
            break;
        }
        const std::vector<std::string> f = fields(lines[at]);
        block.name = f.size() > 1 ? f[1] : std::string();
        block.nested = std::max(0, field(f, 7));
        at += 1 + static_cast<std::size_t>(block.nested);
        if (at > lines.size())
            block.readFailure = "Fail to read nested parts record of original .RES file";
        index.push_back(block);
        if (block.readFailure)
            break;
    }
    for (const std::string& name : names) {
        bool found = false;
        for (const ResBlock& block : index) {
            if (block.readFailure) {
                wfcermsg(block.readFailure, resPath.c_str());
                return 0;
            }
            if (!SameWithoutCase(block.name, name))
                continue;
            if (!work.put(lines[block.line], "Fail to write pattern record to work file"))
                return 0;
            for (int n = 1; n <= block.nested; ++n)
                if (!work.put(lines[block.line + static_cast<std::size_t>(n)],
                              "Fail to write nested parts record to work file"))
                    return 0;
            found = true;
            break;
        }
        if (!found) {
            disp_error("Fail to find pattern record in .RES file");
            return 0;
        }
    }
    return work.close() ? 1 : 0;
}

// The .LIN: its head lines, then the pattern lines in the new order. The pattern count of its
// third line comes back for the .LI1.
int rewriteLin(const std::string& linPath, const std::string& workPath,
               const std::vector<std::string>& names, int& count) {
    std::vector<std::string> lines;
    if (!readOrderLines(linPath, lines)) {
        wfcermsg("Fail to open original .LIN file", linPath.c_str());
        return 0;
    }
    if (lines.empty()) {
        wfcermsg("Fail to read version number from original .LIN file", linPath.c_str());
        return 0;
    }
    const std::string version = lines[0].substr(0, 4);
    if (version != "2.00" && orderVersion(version) < 5.0) {
        disp_error("Unknown LIN version.  Cannot convert .LIN file");
        return 0;
    }
    OrderWorkFile work(workPath);
    if (!work.open() || !work.put(lines[0], "Fail to write work file"))
        return 0;
    if (lines.size() < 2) {
        wfcermsg("Fail to read schedule name from original .LIN file", linPath.c_str());
        return 0;
    }
    if (!work.put(lines[1], "Fail to write work file"))
        return 0;
    if (lines.size() < 3) {
        wfcermsg("Fail to read number of pattern from original .LIN file", linPath.c_str());
        return 0;
    }
    if (!work.put(lines[2], "Fail to write work file"))
        return 0;
    count = std::atoi(lines[2].c_str());
    const bool blanks = version == "2.00";
    for (const std::string& name : names) {
        bool found = false;
        for (int i = 0; i < count && 3 + static_cast<std::size_t>(i) < lines.size(); ++i) {
            const std::string& line = lines[3 + static_cast<std::size_t>(i)];
            const std::vector<std::string> f =
                blanks ? BlankFields(line) : CommaFields(withoutLineEnd(line));
            if (f.size() > 2 && SameWithoutCase(f[2], name)) {
                if (!work.put(line, "Fail to write pattern record to work file"))
                    return 0;
                found = true;
                break;
            }
        }
        if (!found) {
            disp_error("Fail to find pattern record in .LIN file");
            return 0;
        }
    }
    return work.close() ? 1 : 0;
}

// The .LI1: no head, the name in the 32 characters from offset 80 of each line.
int rewriteLi1(const std::string& li1Path, const std::string& workPath,
               const std::vector<std::string>& names, int count) {
    std::vector<std::string> lines;
    if (!readOrderLines(li1Path, lines)) {
        wfcermsg("Fail to open original .LI1 file", li1Path.c_str());
        return 0;
    }
    OrderWorkFile work(workPath);
    if (!work.open())
        return 0;
    for (const std::string& name : names) {
        bool found = false;
        for (int i = 0; i < count && static_cast<std::size_t>(i) < lines.size(); ++i) {
            const std::string line = withoutLineEnd(lines[static_cast<std::size_t>(i)]);
            const std::string field = line.size() > 80 ? line.substr(80, 32) : std::string();
            if (SameWithoutCase(TrimmedRight(field), name)) {
                if (!work.put(lines[static_cast<std::size_t>(i)],
                              "Fail to write pattern record to work file"))
                    return 0;
                found = true;
                break;
            }
        }
        if (!found) {
            disp_error("Fail to find pattern record in .LI1 file");
            return 0;
        }
    }
    return work.close() ? 1 : 0;
}

} // namespace

int SaveScheduleOrder(const std::string& scheduleName, const std::vector<std::string>& names) {
    std::string resPath, linPath, li1Path;
    NsMakeBatchPath((scheduleName + ".RES").c_str(), resPath);
    NsMakeSchedulePath((scheduleName + ".LIN").c_str(), linPath);
    NsMakeSchedulePath((scheduleName + ".LI1").c_str(), li1Path);

    std::string resWork, linWork, li1Work;
    if (!NsMakeWorkFilePath("TEMP.RES", resWork) || !rewriteRes(resPath, resWork, names))
        return 0;
    int count = 0;
    if (!NsMakeWorkFilePath("TEMP.LIN", linWork) || !rewriteLin(linPath, linWork, names, count))
        return 0;
    const bool hasLi1 = winpath::exists(li1Path);
    if (hasLi1 &&
        (!NsMakeWorkFilePath("TEMP.LI1", li1Work) || !rewriteLi1(li1Path, li1Work, names, count)))
        return 0;

    // The schedule's files must agree: they are put in place together, after every check.
    struct OrderTarget {
        std::string path;
        std::string work;
        const char* permissionFailure;
        const char* copyFailure;
    };
    std::vector<OrderTarget> targets = {
        {resPath, resWork, "No permission to delete original .RES file",
         "Fail to copy work file to new .RES file"},
        {linPath, linWork, "No permission to delete original .LIN file",
         "Fail to copy work file to new .LIN file"},
    };
    if (hasLi1)
        targets.push_back({li1Path, li1Work, "No permission to delete original .LI1 file",
                           "Fail to copy work file to new .LI1 file"});
    for (const OrderTarget& t : targets) {
        if (winpath::isReadOnly(t.path)) {
            wfcermsg(t.permissionFailure, t.path.c_str());
            return 0;
        }
    }
    textfile::ReplacementGroup group;
    for (const OrderTarget& t : targets) {
        std::string bytes;
        if (!textfile::readAll(t.work, bytes) || !group.stage(t.path, bytes)) {
            disp_error(t.copyFailure);
            return 0;
        }
    }
    std::size_t failed = 0;
    if (!group.commit(&failed)) {
        disp_error(targets[failed].copyFailure);
        return 0;
    }
    return 1;
}

} // namespace nstplan
