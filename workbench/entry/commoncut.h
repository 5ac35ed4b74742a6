// The binding of the maker's common-line pattern library (CommonCutLib) for shear-line (ZRN)
// nesting: a part's common-line pattern file (the part path with ".zcp") lists the patterns in
// which the part may lie next to its copies and its growth compensation values.
//
// The library is reached through the interface below, which the host installs. Until one is
// installed the library counts as one that cannot be loaded: every wrapper shows the system's
// "Error loading DLL ! ..." message of its function and returns 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The pattern table of a part: up to 16 entries of nine 32-bit integers, the first the pattern
// number.
struct ZrnPatternTable {
    std::int32_t entries[16][9];
};
static_assert(sizeof(ZrnPatternTable) == 576);

// The part information (368 bytes): growth X is a real at byte 24, growth Y one at byte 32.
struct ZrnPartInfo {
    unsigned char bytes[368];
    double growthX() const { return realAt(24); }
    double growthY() const { return realAt(32); }

  private:
    double realAt(std::size_t at) const {
        double v;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    }
};
static_assert(sizeof(ZrnPartInfo) == 368);

// The library's functions; each returns 0 for success, as the library does.
class CommonCutLibrary {
  public:
    virtual ~CommonCutLibrary() = default;
    virtual int GetZrnPatternID(const std::string& zcpPath, ZrnPatternTable& table, int& count) = 0;
    virtual int GetZrnPartInfo(const std::string& zcpPath, ZrnPartInfo& info) = 0;
    // Writes the machine/tool file of one pattern.
    virtual int GetZrnPatternGMT(const std::string& zcpPath, int pattern,
                                 const std::string& gmtPath) = 0;
    // The library is released (the next call loads it again).
    virtual void Release() {}
};
// Installs a library in place of the binding (nullptr: the binding again); returns the previous
// one.
CommonCutLibrary* SetCommonCutLibrary(CommonCutLibrary* library);

// The workbench's wrappers: 1 when the library function returned 0; 0 otherwise. Without an
// installed library each call makes the library's folder (Zcp_bin) current, loads
// "<Zcp_bin>\CommonCutLib.dll" by its absolute path when it is not loaded yet (a failed load is
// tried again at the next call) and looks the function up by its name; a library or function
// that is not there shows "Error loading DLL ! \n3 GetZrnPatternID", "... \n2 GetZrnPartInfo",
// "... \n4 GetZrnPatternSRC" or "... \n5 GetZrnPatternGMT" and gives 0. The tables are zeroed
// first.
int GetZrnPatternID(std::string_view zcpPath, ZrnPatternTable& table, int& count);
int GetZrnPartInfo(std::string_view zcpPath, ZrnPartInfo& info);
// The source file of a common-line tool (seven int32: shape, two pitches, four sizes).
int GetZrnPatternSRC(std::string_view zcpPath, const std::int32_t description[7],
                     std::string_view srcPath);
int GetZrnPatternGMT(std::string_view zcpPath, int pattern, std::string_view gmtPath);
// How often the binding has loaded the library since the state was reset (for tests).
int CommonCutLibraryLoads();

// 1 outside a ZRN nest or for pattern number 0; otherwise 1 only when the part's ".zcp" file
// exists and lists the number ("Pat_id[i].Pid < 0 || id > 32" and 0 for a number outside 0-32).
int PartHasPattern(int entryIndex, int pattern);

// The long names of the patterns 1-8 ("X_shift" ... "X_mirror Y_mirror"); "No" for any other
// number.
void PatternNameById(int id, std::string& out);
// 1-8 for a long name (without regard to case), else 0.
int PatternIdByName(std::string_view text);
// The printout's four-character names of the patterns 1-8 ("Xs  " ... "XmYm"); nullptr otherwise.
const char* PatternShortName(int id);
// The choice list of entry `entryIndex`'s common-cut cell in a ZRN nest: "No" when its ".zcp"
// file cannot be read (1), "N" when it lists no pattern (1), else "N|" and the names of the listed
// patterns (at most 16) with `count` their number, which is also the result. A number outside
// 1-33 shows "Pat_id[i].Pid < 0 || id > 32" and gives 0.
int BuildCommonCutList(int entryIndex, std::string& list, ZrnPatternTable& table, int& count);

// Releases the library at the end of a Nesting command that reached its hand-over (the next call
// loads it again).
void FreeCommonCutLibrary();
