// The outside special tool importer SptImport: brings a special tool's outline file (.SPO) over
// from the CAD package QM540G. This installation has no such importer: the stand-in says so and
// writes no outline; tests install an answer of their own.
#pragma once

// The import dialog for one tool name, with the setup-data client object of the caller (opaque
// here) and its parent window (may be null). The result is the importer's own; the caller judges
// the import by the outline file afterwards. Here: shows kSptImportNotAvailable and answers 0.
int SptImport_QM540G_Dlg(void* client, const char* toolName, void* parent);

inline constexpr char kSptImportNotAvailable[] = "Special tool import is not available here.";

// What answers in a test (nullptr: the stand-in again). Returns the previous source.
using SptImportSource = int (*)(void* client, const char* toolName, void* parent);
SptImportSource SetSptImportSource(SptImportSource source);

// The importer's own dialog of the QM540US package for the calling view (may be null); the result
// is the importer's own. Here: shows kSptImportNotAvailable and answers 0.
int SptImport(void* parent);
using SptImportViewSource = int (*)(void* parent);
SptImportViewSource SetSptImportViewSource(SptImportViewSource source);
