// The nesting-group stand-in without its window: the lines shown, the storage group put first,
// the group file "GenMode.txt" and the answers of a run without a display.
#pragma once

#include <string>
#include <vector>

namespace partgrouper {

// What the dialog shows of a line: the part file's name (the path after its last backslash), the
// part number and the quantity.
struct GroupLine {
    std::string file;
    std::string part;
    int quantity = 0;
};
std::vector<GroupLine> ReadLines(const unsigned char* regular, int count);

// Puts the lines listed (indices from 0, any order; others ignored) first, in table order, then
// the other lines in theirs; the number of lines in the storage group.
int MakeStorageGroup(unsigned char* regular, int count, const std::vector<int>& storage);

// Writes "GenMode.txt" of FMS_DATA (text): "<storage> <nesting>" as its first line, then the lines
// after the first of the file there was, or, for a new file in schedule mode, the stored schedule
// name upper-cased. False after "Fail to write file <path>\n<the system's error text>".
bool WriteGroupFile(int storage, int nesting);

// The stored storage database path ("WKT File Path" / "Storage Database"), empty when none.
std::string StoredStoragePath();

// The group chosen: the storage group put first, GenMode.txt written with the two counts and the
// path given back; 1, or 0 when the file cannot be written (after its message).
int MakeGroup(unsigned char* regular, int count, const std::vector<int>& storage,
              const std::string& path, std::string& storagePath);
// The group as the installation's "Answers" give it, for a run without a display (see
// PartGrouper): the result, and for 1 the group made as MakeGroup makes it with the stored path.
int AnsweredGroup(unsigned char* regular, int count, std::string& storagePath);

// The numbers of a list of lines ("1 3", "2,5"), as indices from 0; numbers outside 1..count and
// repeated ones are left out.
std::vector<int> ParseLineList(const std::string& text, int count);
// An answer: "OK" (any case) 1, "Cancel" 0, a whole number itself; false for anything else.
bool ParseGrouperAnswer(const std::string& text, int& result);

} // namespace partgrouper
