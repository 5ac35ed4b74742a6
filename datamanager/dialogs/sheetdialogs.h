// What the parts list of a sheet pattern (dialog 141), the parts status of a schedule (dialog 146)
// and the setup sheet (dialog 132) show and change, without their windows.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "datalib/nsrecords.h"
#include "datamanager/main/listgrid.h"

#include <cstdio>
#include <map>
#include <string>

namespace nstplan {

// Dialog 141 of a pattern that is no shear-line pattern: one row per part record after the .SCH
// head (the file positioned after it): sequence number ("F" after a filler's), file name, part
// number, quantity, bin, X and Y size, the share of the sheet in percent and the area (square
// feet for inch patterns, square metres otherwise) of all its copies. The grid starts with 25 rows
// and grows as records come; a record that cannot be read ends the list after
// " NsRead_NSTSCH() error ".
void FillSheetPartsList(ListGrid& grid, FILE* sch, const NsSchHead& head);

// Dialog 146: the part lines of the schedule's results (.RES in the batch folder): number (fillers
// counted from 1 with "F"), file, part number, quantity, nested and what remains ("+ n" when more
// were nested). False when the version is none of "5.00", "6.00", "6.10" (the dialog closes at
// once); a missing file leaves the grid empty.
bool FillPartsStatus(ListGrid& grid, const std::string& scheduleName);

// Dialog 132: the setup sheet of a pattern's tool file and .SCH.
class SetupSheet {
  public:
    // Boxes of the dialog.
    enum : int {
        kIdcFile = 1073,
        kIdcSheetX = 1014,
        kIdcSheetY = 1015,
        kIdcThickness = 1016,
        kIdcClamp1 = 1024, // 1024 .. 1027
        kIdcMaterial = 1028,
        kIdcMaterialId = 1029,
        kIdcMachineParameter = 1034,
        kIdcUnit = 1022,
        kIdcProgrammer = 1036,
        kIdcComment = 1031,
        kIdcBlockSkip = 1023,
        kIdcParts = 1033,
        kIdcDate = 1030,
        kIdcPartNumber = 1032,
        kIdcMultiple = 1035,
    };
    static constexpr int kProgrammerChars = 10;
    static constexpr int kCommentChars = 40;

    SetupSheet(std::string toolFile, std::string schPath);
    // Reads the .SCH head and the tool file's head into the texts of the boxes; a file that cannot
    // be read leaves its boxes empty after " .SCH read error ! " or " .GMT open error !".
    void Load();
    // The text of a box after Load (empty when not filled).
    std::string text(int id) const;
    // OK: the programmer and comment into the tool file's head, the whole file written back with
    // everything else as it was. False after "Fail to read original GMT file: %s" or "Fail to
    // write GMT file: %s" (the dialog stays open).
    bool Store(const std::string& programmer, const std::string& comment);

  private:
    std::string toolFile_;
    std::string schPath_;
    std::map<int, std::string> texts_;
};

} // namespace nstplan
