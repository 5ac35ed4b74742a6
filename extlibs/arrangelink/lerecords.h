// The record files every export reads whole: each opened, checked against the data model's limit,
// read and closed on every path, its failure shown once.
#pragma once

#include "extlibs/arrangelink/lecore.h"

#include <vector>

namespace arrangelink {

// One wording for every file that would fill a table beyond the data model's limit.
void refuseLimit(const char* file, int count, int limit);

int readPatterns(std::vector<NsPtrnRecord>& out); // NSTPTRN.DAT, at most 999
int readStock(std::vector<LeSheet>& out);         // STOCKENROLL.DAT
int readPartTable(std::vector<NsTmpRecord>& out); // NSTTMP.DAT, at most 1200
int readLocations(std::vector<NsLocRecord>& out); // NSTLOC.DAT
int readFnLoc(std::vector<NsFnLocRecord>& out);   // FNLOC.DAT of the data folder

// A location file read one pattern at a time, for writers of a file per pattern: opening reads
// the file once and notes where each pattern's records lie; records() reads one pattern's records
// again, in file order. The records of a whole nest run to tens of megabytes, which are not held.
template <class R> class PatternRecords {
  public:
    using ReadOne = int (*)(R&, FILE*);
    using Close = void (*)(FILE*);
    PatternRecords() = default;
    PatternRecords(const PatternRecords&) = delete;
    PatternRecords& operator=(const PatternRecords&) = delete;
    ~PatternRecords();

    // Takes the opened file (at its first record, `count` following) and reads it once, noting
    // the records of patterns 1..patterns; 0 after `readFailText` (the file closed).
    int index(FILE* file, int count, std::size_t patterns, ReadOne read, Close close,
              const char* readFailText);
    // The records of pattern (from 1); 0 after the read message.
    int records(std::size_t pattern, std::vector<R>& out);

  private:
    struct Run {
        std::uint32_t first; // record number in the file
        std::uint32_t count;
    };
    FILE* file_ = nullptr;
    long start_ = 0; // offset of the first record
    ReadOne read_ = nullptr;
    Close close_ = nullptr;
    const char* readFailText_ = nullptr;
    std::vector<std::vector<Run>> runs_; // by pattern, from 1
};

// NSTLOC.DAT and FNLOC.DAT pattern by pattern, with the messages of readLocations and readFnLoc.
int readLocationsByPattern(PatternRecords<NsLocRecord>& out, std::size_t patterns);
int readFnLocByPattern(PatternRecords<NsFnLocRecord>& out, std::size_t patterns);

} // namespace arrangelink
