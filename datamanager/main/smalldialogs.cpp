// What the small dialogs of the main dialog show.
#include "datamanager/main/smalldialogs.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datamanager/main/planutil.h"
#include "platform/textfile/textfile.h"

#include <cstdlib>

namespace nstplan {

namespace {

// A new row for item i of a list: the grid grows by one when i reaches its row count.
void growFor(ListGrid& grid, int i) {
    // Rows count from 0, so 25 rows reach up to row 24, and item 25 makes the count 26.
    if (i >= grid.rows())
        grid.setRows(i + 1);
}

// Six decimals as text, 1.5 giving "1.500000"; the three-decimal format belongs to the grid's
// columns.
std::string real(double v) {
    return NsFormat("%f", v);
}

// A fixed-column field of a line, blanks around it removed.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
    // Both ends belong to the field: 337 to 342 takes six characters. A line that ends before the
    // field gives empty text, where substr alone would throw; one that ends inside it gives the
    // part that is there.
    return first < line.size() ? Trimmed(line.substr(first, last - first + 1)) : std::string();
}

} // namespace

// On 1 the file stands just after the version line and the caller has to close it; the readers
// below then go in file order: head, part lines, sheet lines. On the other results `file` is null.
int OpenScheduleResults(const std::string& scheduleName, FILE*& file, std::string& version) {
    std::string path;
    NsMakeBatchPath((scheduleName + ".RES").c_str(), path);
    file = textfile::open(path, "r");
    if (!file)
        return 0;
    std::string line;
    // An empty file gives an empty version and so ends as -1, not as 0.
    version = textfile::readLineWithoutLf(file, line) ? line.substr(0, 4) : std::string();
    if (version == "5.00" || version == "6.00" || version == "6.10")
        return 1;
    std::fclose(file);
    file = nullptr;
    return -1;
}

bool ReadResHead(FILE* file, const std::string& version, std::vector<std::string>& fields) {
    fields.clear();
    std::string line;
    if (!textfile::readLineWithoutLf(file, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The fields are not padded, so a caller has to check the size before it takes one by its
    // index.
    fields = version == "5.00" ? BlankFields(line) : CommaFields(line);
    return true;
}

bool ReadResPartLine(FILE* file, const std::string& version, ResPartLine& part) {
    part = ResPartLine();
    std::string line;
    if (!textfile::readLineWithoutLf(file, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (version == "5.00") {
        // Fixed positions keep blanks inside a file path, which splitting at blanks would cut.
        part.file = columns(line, 15, 314);
        part.partNumber = columns(line, 332, 335);
        part.quantity = std::atol(columns(line, 337, 342).c_str());
        part.nested = std::atol(columns(line, 344, 349).c_str());
    } else {
        std::vector<std::string> fields = CommaFields(line);
        // Short lines are padded to five fields, so that indexes 1 to 4 exist; a missing quantity
        // is then empty text, which atol turns into 0.
        fields.resize(5);
        part.file = fields[1];
        part.partNumber = fields[2];
        part.quantity = std::atol(fields[3].c_str());
        part.nested = std::atol(fields[4].c_str());
    }
    return true;
}

bool ReadResSheetLine(FILE* file, const std::string& version, ResSheetLine& sheet) {
    // The reset leaves nothing of the previous sheet and sets the ID and shelf that the "5.00"
    // branch never assigns.
    sheet = ResSheetLine();
    std::string line;
    if (version == "5.00") {
        // 80 characters: the whole of a sheet line of at most 79 and its line end.
        if (!textfile::readLinePiece(file, line, 80))
            return false;
        textfile::dropLineEnd(line);
        // Only the first word of columns 0 to 5 is the material; a blank field has no word, and
        // front() on an empty list would be undefined.
        const std::vector<std::string> first = BlankFields(columns(line, 0, 5));
        sheet.material = first.empty() ? std::string() : first.front();
        sheet.thickness = columns(line, 7, 11);
        sheet.x = columns(line, 13, 20);
        sheet.y = columns(line, 22, 29);
        sheet.trim = columns(line, 31, 36);
        sheet.quantity = columns(line, 38, 42);
        return true;
    }
    if (!textfile::readLinePiece(file, line, 511))
        return false;
    textfile::dropLineEnd(line);
    std::vector<std::string> fields = CommaFields(line);
    // With fewer than eight fields the shelf becomes empty instead of "0"; FillMaterialUsage still
    // shows 0 for it, since atoi of empty text is 0.
    fields.resize(8);
    sheet.material = fields[0];
    sheet.thickness = fields[1];
    sheet.x = fields[2];
    sheet.y = fields[3];
    sheet.trim = fields[4];
    sheet.quantity = fields[5];
    sheet.id = fields[6];
    sheet.shelf = fields[7];
    return true;
}

void FillShearPartsList(ListGrid& grid, FILE* sch, int partRecords) {
    using Align = GridColumn::Align;
    grid.setColumns({{"No", 600, "", Align::Center},
                     {"Part No.", 2700, "", Align::Left},
                     {"X-Size", 0, "######.000", Align::Left},
                     {"Y-Size", 0, "######.000", Align::Default},
                     {"Quantity", 800, "", Align::Default},
                     {"Bin", 0, "", Align::Default}});
    grid.setRows(25);
    for (int i = 1; i <= partRecords; ++i) {
        // The row is added before the read, so a failure at record 25 leaves row 25 there without
        // text.
        growFor(grid, i);
        NsSchRecord r{};
        if (!NsRead_NSTSCH(r, sch)) {
            disp_error(" NsRead_NSTSCH() error ");
            break;
        }
        grid.setCellBold(i, 0, true);
        grid.setText(i, 0, NsFormat("%d", r.order_number));
        grid.setText(i, 1, nsfield::str(r.part_number));
        // Sizes are stored in thousandths: 1250500 is shown as 1250.5. Dividing by 1000.0 keeps
        // the fraction even for whole-number fields.
        grid.setText(i, 2, real(r.size_x / 1000.0));
        grid.setText(i, 3, real(r.size_y / 1000.0));
        grid.setText(i, 4, NsFormat("%d", r.quantity));
        grid.setText(i, 5, NsFormat("%d", r.bin));
    }
    grid.select(1, 0);
}

bool FillMaterialUsage(ListGrid& grid, const std::string& scheduleName, std::string& usage) {
    using Align = GridColumn::Align;
    grid.setColumns({{"No", 600, "", Align::Center},
                     {"Material", 1200, "", Align::Default},
                     {"Thickness", 1000, "######.000", Align::Default},
                     {"X Size", 0, "######.000", Align::Default},
                     {"Y Size", 0, "######.000", Align::Default},
                     {" Trimming", 1000, "######.000", Align::Default},
                     {"Quantity", 0, "", Align::Default},
                     {"Material ID", 2000, "", Align::Left},
                     {"Shelf", 300, "", Align::Default}});
    grid.setRows(9);
    FILE* f = nullptr;
    std::string version;
    const int opened = OpenScheduleResults(scheduleName, f, version);
    // A missing file (0) returns true and another version (-1) false. No file is open in either
    // case, and `usage` keeps what the caller had in it.
    if (opened <= 0)
        return opened == 0;
    std::vector<std::string> head;
    ReadResHead(f, version, head);
    // A missing or non-numeric field counts as 0, so a head that could not be read leads to no
    // sheet rows and a usage of just "%".
    auto count = [&head](std::size_t i) {
        return i < head.size() ? std::atoi(head[i].c_str()) : 0;
    };
    usage = (head.size() > 2 ? head[2] : std::string()) + "%";
    const int parts = count(3) + count(4);
    std::string line;
    // The loop only moves past the part lines: with 12 regular and 3 filler parts, 15 lines go by
    // before the first sheet line. A wrong count here would make part lines appear as sheets.
    for (int i = 0; i < parts && textfile::readLine(f, line); ++i) {
    }
    const int sheets = count(5);
    for (int r = 1; r <= sheets; ++r) {
        growFor(grid, r);
        ResSheetLine sheet;
        // Fewer sheet lines than the head announces end the list early; the break still reaches
        // the fclose below.
        if (!ReadResSheetLine(f, version, sheet))
            break;
        const std::string& material = sheet.material;
        const std::string& thickness = sheet.thickness;
        const std::string& x = sheet.x;
        const std::string& y = sheet.y;
        const std::string& trim = sheet.trim;
        const std::string& quantity = sheet.quantity;
        const std::string& id = sheet.id;
        const std::string& shelf = sheet.shelf;
        grid.setCellBold(r, 0, true);
        grid.setText(r, 0, NsFormat("%d", r));
        grid.setText(r, 1, material);
        grid.setText(r, 2, real(std::atof(thickness.c_str())));
        grid.setText(r, 3, real(std::atof(x.c_str())));
        grid.setText(r, 4, real(std::atof(y.c_str())));
        grid.setText(r, 5, real(std::atof(trim.c_str())));
        grid.setText(r, 6, NsFormat("%d", std::atoi(quantity.c_str())));
        grid.setText(r, 7, id);
        grid.setText(r, 8, NsFormat("%d", std::atoi(shelf.c_str())));
    }
    std::fclose(f);
    return true;
}

bool ReadGcodeListLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    FILE* f = textfile::open(path, "r");
    if (!f) {
        disp_error(" .GCD file open error !");
        return false;
    }
    std::string piece;
    // A line longer than the buffer becomes several entries: 1000 characters give one of 511 and
    // one of 489, and only the last piece carries the line end.
    while (textfile::readLinePiece(f, piece, 511)) {
        // Only the line end goes: a last line without one keeps its last character.
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
            if (!piece.empty() && piece.back() == '\r')
                piece.pop_back();
        }
        lines.push_back(piece);
    }
    std::fclose(f);
    return true;
}

} // namespace nstplan
