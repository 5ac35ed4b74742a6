// The job's tool table and the special-tool name tests.
#include "ncgen/core/tools.h"

#include "ncgen/core/job.h"
#include "ncgen/core/textutil.h"

#include <cstring>

// Finds tool records by station number and answers questions about them: auto-index mark,
// special-tool name, shape code, M-code digits. The scan is linear and stops at the first match,
// so when two records carry one station the earlier wins. The auto-index question reads the mark
// stored in the record, not the machine, so tool_mark_ai or tools_mark_ai must have gone over the
// table first.
int tool_index(const _tools* tools, int station, int count) {
    for (int i = 0; i < count; ++i)
        if (tools[i].tool_no == station)
            return i;
    return -1;
}

void tool_mark_ai(const _machine& machine, _tools& tool) {
    const int station = tool.tool_no;
    tool.auto_index =
        (station == machine.auto_index1 || station == machine.auto_index2) ? 'A' : ' ';
}

void tools_mark_ai(const _machine& machine, _tools* tools, int count) {
    for (int i = 0; i < count; ++i)
        tool_mark_ai(machine, tools[i]);
}

bool tool_is_ai_station(int station, const _tools* tools, int count) {
    const int index = tool_index(tools, station, count);
    return index >= 0 && tools[index].auto_index == 'A';
}

const _tools& station_record(int station) {
    // Static, so the returned reference stays valid after the call.
    static const _tools empty{};
    const GenJob& job = gen_job();
    // Without this test station 0 would match a zeroed record, whose tool_no is 0.
    if (station <= 0)
        return empty;
    const int index = tool_index(job.tools, station, kGenToolTable);
    return index >= 0 ? job.tools[index] : empty;
}

bool sp_tool_name_is(const std::string& toolName, const char* prefix) {
    if (toolName.empty())
        return false;
    std::string listed;
    if (NsGetSpToolName(toolName.c_str(), listed) != 1)
        return false;
    return ncgen::beginsNoCase(listed, prefix);
}

bool sp_tool_name_is_gsp(const std::string& spFile, int station, int kind, const char* prefix) {
    std::string name;
    if (NsFindSpToolInGsp(spFile, station, kind, name) != 1)
        return false;
    return ncgen::beginsNoCase(name, prefix);
}

bool tool_sp_name_is(const _tools& tool, const char* prefix) {
    const GenJob& job = gen_job();
    if (job.atf)
        return sp_tool_name_is_gsp(job.jobPath + ".GSP", tool.tool_no, 0, prefix);
    return sp_tool_name_is(nsfield::str(tool.sp_name), prefix);
}

bool tool_shape_is(const _tools& tool, const char* shape) {
    return tool.shape[0] == shape[0] && tool.shape[1] == shape[1];
}

// Stops at the first character that is no digit: "12 " gives 12, but " 12" gives 0.
int tool_mcode_digits(const _tools& tool) {
    int value = 0;
    for (char c : tool.numeric) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}
