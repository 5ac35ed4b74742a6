// The SY2 header and part records, as the conversions read them.
#include "stackedit/conv/sy2records.h"

#include "datalib/nsformat.h"
#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace stackconv {

namespace {

// The value of a "KEY=value" line: the text after the first '=' (empty without one).
const char* sy2ValueOf(const std::string& line) {
    // The pointer reaches into `line` and holds only until that string changes. The value keeps
    // the line end and any further '=': HNAME=A=B gives A=B.
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? "" : line.c_str() + eq + 1;
}

// Part keys, tried in this order; a line that begins with none is ignored.
enum Sy2Key : unsigned {
    kHname = 1u << 0,
    kHszx = 1u << 1,
    kHszy = 1u << 2,
    kPby = 1u << 3,
    kPang = 1u << 4,
    kCflg = 1u << 5,
    kFcutx = 1u << 6,
    kFcuty = 1u << 7,
    kFtool = 1u << 8,
    kFty = 1u << 9,
    kRxpick = 1u << 10,
    kRypick = 1u << 11,
    kRarmo = 1u << 12,
    kAid = 1u << 13,
    kAx = 1u << 14,
    kAy = 1u << 15,
};

// Which key the line gives, 0 for none; the value stored into the record.
unsigned takeSy2Key(const std::string& line, Sy2Record& r) {
    // Keys are matched as prefixes and none of them begins another, so a line fits one at most. A
    // new key that starts with an existing one must be tried before it. A key repeated in a
    // section overwrites the earlier value.
    const char* v = sy2ValueOf(line);
    struct Real {
        const char* key;
        unsigned bit;
        double Sy2Record::*field;
    };
    if (BeginsWithKey(line, "HNAME")) {
        // Only the name needs its line end removed; atof and atoi stop at it in the number values.
        r.name = v;
        textfile::dropLineEnd(r.name);
        return kHname;
    }
    static const Real before[] = {{"HSZX", kHszx, &Sy2Record::sizeX},
                                  {"HSZY", kHszy, &Sy2Record::sizeY},
                                  {"PBY", kPby, &Sy2Record::pby},
                                  {"PANG", kPang, &Sy2Record::pang}};
    for (const Real& k : before)
        if (BeginsWithKey(line, k.key)) {
            r.*k.field = std::atof(v);
            return k.bit;
        }
    if (BeginsWithKey(line, "CFLG")) {
        r.cflg = std::atoi(v);
        return kCflg;
    }
    static const Real cut[] = {{"FCUTX", kFcutx, &Sy2Record::cutX},
                               {"FCUTY", kFcuty, &Sy2Record::cutY}};
    for (const Real& k : cut)
        if (BeginsWithKey(line, k.key)) {
            r.*k.field = std::atof(v);
            return k.bit;
        }
    if (BeginsWithKey(line, "FTOOL")) {
        r.tool = std::atoi(v);
        return kFtool;
    }
    static const Real arm[] = {{"FTY", kFty, &Sy2Record::fty},
                               {"RXPICK", kRxpick, &Sy2Record::armX},
                               {"RYPICK", kRypick, &Sy2Record::armY},
                               {"RARMO", kRarmo, &Sy2Record::armO}};
    for (const Real& k : arm)
        if (BeginsWithKey(line, k.key)) {
            r.*k.field = std::atof(v);
            return k.bit;
        }
    if (BeginsWithKey(line, "AID")) {
        r.aid = std::atoi(v);
        return kAid;
    }
    if (BeginsWithKey(line, "AX")) {
        r.ax = std::atof(v);
        return kAx;
    }
    if (BeginsWithKey(line, "AY")) {
        r.ay = std::atof(v);
        return kAy;
    }
    return 0;
}

} // namespace

bool BeginsWithKey(const std::string& text, const char* key) {
    // A text shorter than the key differs at its terminating null, so no length check is needed.
    return strncasecmp(text.c_str(), key, std::strlen(key)) == 0;
}

bool SameTextNoCase(const std::string& a, const std::string& b) {
    // The sizes must agree first: comparing only the length of `a` would take PART-1 and PART-10
    // for equal.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

int AngleHundredths(double degrees) {
    // The remainder keeps the sign of the dividend, so a negative angle is moved up by a full
    // turn: -90 gives -9000, then 27000. An angle of 450 gives 45000, then 9000.
    int h = sRealToCenti(degrees) % 36000;
    return h < 0 ? h + 36000 : h;
}

int LengthThousandths(double value) { return sRealToMilli(value); }

std::string DisplayName(const Sy2Record& record) {
    // The hundredths are dropped: 90.25 becomes (90). RvaneToSy2 finds a part's spot by this same
    // text, so both conversions must build it here.
    return NsFormat("%s (%d)", record.name.c_str(), WholeDegrees(record.pang));
}

HeaderRead ReadSy2Header(FILE* file, Sy2Header& header) {
    std::string line;
    bool inHeader = false, haveTk = false, havePdnum = false;
    while (textfile::readLinePiece(file, line, kSy2LineLimit)) {
        // Lines before the header section are skipped, even a "[PD_" line.
        if (!inHeader) {
            inHeader = BeginsWithKey(line, "[HEADER_INFO]");
            continue;
        }
        // This line opens the first part section and is now consumed, so the flag hands that fact
        // on to ReadSy2Records.
        if (BeginsWithKey(line, "[PD_")) {
            header.sectionAhead = true;
            break;
        }
        if (BeginsWithKey(line, "TK")) {
            header.tk = std::atoi(sy2ValueOf(line));
            haveTk = true;
        } else if (BeginsWithKey(line, "PDNUM")) {
            header.pdnum = std::atoi(sy2ValueOf(line));
            havePdnum = true;
        }
    }
    if (!inHeader)
        return HeaderRead::NoHeader;
    // A file that ends after the header without a section is still Ok; ReadSy2Records reports it
    // when PDNUM is above 0.
    return haveTk && havePdnum ? HeaderRead::Ok : HeaderRead::NoValues;
}

bool ReadSy2HeaderShown(FILE* file, Sy2Header& header) {
    switch (ReadSy2Header(file, header)) {
    case HeaderRead::Ok:
        return true;
    case HeaderRead::NoHeader:
        disp_error("SY2toRvane - Fail to find [HEADER_INFO] in SY2 file.");
        return false;
    case HeaderRead::NoValues:
        disp_error("SY2toRvane - Fail to find TK or PDNUM in SY2 file.");
        return false;
    }
    return false;
}

bool ReadSy2Records(FILE* file, const Sy2Header& header, int sy2Type, std::vector<Sy2Record>& records,
                    bool& decimalWarned) {
    // FTY is left out: without it the field stays 0 and the subtraction for sy2Type 1 changes
    // nothing.
    constexpr unsigned kRequired = kHname | kHszx | kHszy | kPang | kPby | kCflg | kFcutx |
                                   kFcuty | kFtool | kRxpick | kRypick | kRarmo | kAid | kAx | kAy;
    records.clear();
    // The header consumed the first section's "[PD_" line; each record consumes the next one. A
    // record whose section is not there is missing, however large PDNUM says the table is.
    bool sectionAhead = header.sectionAhead;
    const int pdnum = header.pdnum;
    if (pdnum < 0) {
        disp_error("Some data is missing in a PD block in SY2.");
        return false;
    }
    std::string line;
    for (int i = 0; i < pdnum; ++i) {
        // With PDNUM=3 and two sections, the second record reads to the end of the file, the flag
        // stays false and the third record fails here. Sections beyond PDNUM are ignored.
        if (!sectionAhead) {
            disp_error("Some data is missing in a PD block in SY2.");
            return false;
        }
        Sy2Record r;
        unsigned have = 0;
        sectionAhead = false;
        while (textfile::readLinePiece(file, line, kSy2LineLimit)) {
            if (BeginsWithKey(line, "[PD_")) {
                sectionAhead = true;
                break;
            }
            have |= takeSy2Key(line, r);
        }
        if (!(have & kFtool)) {
            // An SY2 file of an older version: no last-hit tool, the arm Y measured otherwise.
            r.tool = 299;
            // RYPICK 10, FCUTY 4 and PBY 1 give an arm Y of 5. The FTY correction is not applied
            // to such a record, even when sy2Type is 1.
            r.armY = r.armY - r.cutY - r.pby;
            // Set by hand, so that the check of the required keys accepts a section without FTOOL.
            have |= kFtool;
        } else if (sy2Type == 1) {
            r.armY = r.armY - r.fty;
        }
        if ((have & (kPang | kPby)) != (kPang | kPby)) {
            disp_error("PANG or PBY data is missing in a PD block in SY2.\nPossibly it was "
                       "generated in old version of ORVANE.");
            return false;
        }
        if ((have & kRequired) != kRequired) {
            disp_error("Some data is missing in a PD block in SY2.");
            return false;
        }
        // An angle of 90.5 gives 9050, whose remainder 50 brings up the warning; the record is
        // kept all the same. The flag belongs to the caller, who thereby decides how many files
        // share one warning.
        if (!decimalWarned && AngleHundredths(r.pang) % 100 != 0) {
            decimalWarned = true;
            disp_error("SY2toRvane - Some of nesting parts angle (PANG) contains decimal "
                       "values.\nStackEditor may not function properly.");
        }
        records.push_back(std::move(r));
    }
    return true;
}

} // namespace stackconv
