// The rectangles that the parts of other sheet programs occupy on the stacking tables, written for
// the editor from the SY2 files of a list.
#include "stackedit/conv/convfiles.h"
#include "stackedit/conv/sy2records.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdlib>
#include <memory>

namespace stackconv {

namespace {

// unique_ptr runs the closer only for a non-null pointer, so a failed open needs no extra care.
struct RectFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using RectFile = std::unique_ptr<FILE, RectFileCloser>;

// Appends the rectangles of one SY2 file; false after the message.
bool addRectsOf(const std::string& sy2Path, int sy2Type, FILE* rects, int& count) {
    RectFile sy2(textfile::open(sy2Path, "r"));
    if (!sy2) {
        wfcermsg("MakeOtherStackRect - Fail to open SY2 for reading", sy2Path.c_str());
        return false;
    }
    Sy2Header header;
    if (!ReadSy2HeaderShown(sy2.get(), header))
        return false;
    // A program with nothing to pick up or without parts adds no rectangle and is no failure here;
    // Sy2ToRvane answers -1 or 0 for such headers.
    if (header.tk == 0 || header.pdnum == 0)
        return true;
    std::vector<Sy2Record> records;
    bool decimalWarned = false;
    if (!ReadSy2Records(sy2.get(), header, sy2Type, records, decimalWarned)) {
        wfcermsg("Fail to load data from SY2 file", sy2Path.c_str());
        return false;
    }
    // Every record gives a line, picked up or not: AX, AY and the two sizes, such as
    // 10.000,5.000,3.000,2.000.
    for (const Sy2Record& r : records) {
        if (std::fputs(NsFormat("%.3f,%.3f,%.3f,%.3f\n", r.ax, r.ay, r.sizeX, r.sizeY).c_str(),
                       rects) < 0) {
            disp_error("MakeOtherStackRect - Fail to write other stack rect file");
            return false;
        }
        ++count;
    }
    return true;
}

} // namespace

int MakeOtherStackRect(const char* listPath, int create, int sy2Type) {
    std::string temp;
    if (!LoadFolder("FMS_TEMP", "MakeOtherStackRect - Cannot load FMS_TEMP from registry", temp))
        return 0;
    const std::string rectPath = temp + kOtherRectName;
    // Deleting comes before any use of the list, so `listPath` may be empty when `create` is 0.
    if (create == 0) {
        if (!NsDeleteFiles(rectPath)) {
            disp_error("MakeOtherStackRect - Fail to delete other stack rect file");
            return 0;
        }
        return 1;
    }

    RectFile rects(textfile::open(rectPath, "w"));
    // Five digits hold the place of the count, which is known only after the last SY2 file. With
    // 12 rectangles 00012 later replaces 00000, and the newline behind it stays.
    if (!rects || std::fputs("00000\n", rects.get()) < 0) {
        wfcermsg("MakeOtherStackRect - Fail to open other stack rect file for writing",
                 rectPath.c_str());
        return 0;
    }
    RectFile list(textfile::open(listPath, "r"));
    if (!list) {
        wfcermsg("MakeOtherStackRect - Fail to open SY2 list for reading", listPath);
        return 0;
    }
    std::string line;
    if (!textfile::readLine(list.get(), line)) {
        wfcermsg("MakeOtherStackRect - Fail to read SY2 list", listPath);
        return 0;
    }
    // The first line is the number of paths that follow: 00100 gives 100. Text that is no number
    // gives 0, and the result is then a file without rectangles.
    const int files = std::atoi(line.c_str());
    int count = 0;
    for (int i = 0; i < files; ++i) {
        if (!textfile::readLine(list.get(), line)) {
            wfcermsg("MakeOtherStackRect - Fail to read SY2 list", listPath);
            return 0;
        }
        // Only the line end goes: a last line without one keeps all its characters.
        textfile::dropLineEnd(line);
        if (!addRectsOf(line, sy2Type, rects.get(), count))
            return 0;
    }
    // Closing writes out what is still buffered, so it must succeed before the file is opened
    // again below. release() keeps the closer from closing it a second time.
    if (std::fclose(rects.release()) != 0) {
        disp_error("MakeOtherStackRect - Fail to write other stack rect file");
        return 0;
    }
    // The count goes over the five digits written first.
    RectFile update(textfile::open(rectPath, "r+"));
    // Mode r+ keeps the lines already written, where w would empty the file.
    if (!update || std::fputs(NsFormat("%05d", count).c_str(), update.get()) < 0 ||
        std::fclose(update.release()) != 0) {
        disp_error("MakeOtherStackRect - Fail to write other stack rect file");
        return 0;
    }
    return 1;
}

} // namespace stackconv
