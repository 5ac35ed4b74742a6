// Reading of an SY2 unloading file as the conversions need it: the header's TK and PDNUM, then the
// part records with the keys the editor uses, and the rounding by which records are compared.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace stackconv {

// The lines of an SY2 file are read as a 512-byte line buffer takes them.
constexpr std::size_t kSy2LineLimit = 511;

struct Sy2Header {
    int tk = 0;
    int pdnum = 0;
    bool sectionAhead = false; // the first "[PD_" line was read
};

enum class HeaderRead { Ok, NoHeader, NoValues };

// Skips to "[HEADER_INFO]", reads TK and PDNUM and consumes the first "[PD_" line. Shows
// nothing.
HeaderRead ReadSy2Header(FILE* file, Sy2Header& header);
// Reads the header and shows the failure ("SY2toRvane - Fail to find ..."); false on failure.
bool ReadSy2HeaderShown(FILE* file, Sy2Header& header);

// One part section.
struct Sy2Record {
    std::string name; // HNAME
    double sizeX = 0, sizeY = 0; // HSZX, HSZY
    double pby = 0;   // PBY
    double pang = 0;  // PANG, degrees
    int cflg = 0;     // CFLG: picked up by the part remover
    double cutX = 0, cutY = 0; // FCUTX, FCUTY: last hit relative to the part
    int tool = 0;     // FTOOL (299 when the file has none)
    double fty = 0;   // FTY
    double armX = 0, armY = 0, armO = 0; // RXPICK, RYPICK (adjusted), RARMO
    int aid = 0;      // AID: has an unloading spot
    double ax = 0, ay = 0; // AX, AY
    int partNumber = 0; // the editor's part (1-based), 0 while not listed

    bool pickedUp() const { return cflg != 0 || aid != 0; }
};

// Reads the PDNUM part records that follow the header. The records read are the sections the file
// holds: a negative PDNUM or one above them fails like a record without its keys. Shows
// "PANG or PBY data is missing ..." or "Some data is missing in a PD block in SY2." on failure,
// and once per `decimalWarned` the warning of an angle with decimals.
bool ReadSy2Records(FILE* file, const Sy2Header& header, int sy2Type, std::vector<Sy2Record>& records,
                    bool& decimalWarned);

// The angle in hundredths of a degree (0.0055 added away from zero, truncated), brought into
// 0..35999.
int AngleHundredths(double degrees);
// The angle's whole degrees (0..359).
inline int WholeDegrees(double degrees) { return AngleHundredths(degrees) / 100; }
// Lengths compared in thousandths.
int LengthThousandths(double value);

// "%s (%d)": the part name and its whole degrees.
std::string DisplayName(const Sy2Record& record);

// True when the text begins with the key, without regard to case.
bool BeginsWithKey(const std::string& text, const char* key);
bool SameTextNoCase(const std::string& a, const std::string& b);

} // namespace stackconv
