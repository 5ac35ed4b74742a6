// Stand-in of the maker's tooling file list dialog (the TcfRoster library), which keeps a machine's
// tooling list (.TcfL) beside its parameter file: says it is not available here and returns.
#pragma once

namespace ui {
class Window;
}

// The tooling file list of the machine whose parameter file (.PAR, Windows path text) is given;
// returns when the user closes it. The configuration sheet passes no parent and uses no result.
int NsTcfRosterDlg(const char* parPath, ui::Window* parent);

inline constexpr char kTcfRosterNotAvailable[] = "TCF file list is not available here.";

// What answers NsTcfRosterDlg in a test (nullptr: the stand-in again). Returns the previous
// source.
using TcfRosterSource = int (*)(const char* parPath);
TcfRosterSource SetTcfRosterSource(TcfRosterSource source);
