// The utility commands of the workbench's Utility, Application and Configuration menus that call
// the maker's outside dialogs and the tooling editor, and the help command.
#pragma once

#include <functional>

// Runs utility command `id` (32801, 32816, 32826, 32827, 32834, 32835, 32837, 32838, 57667,
// 57670) for the view `view` (opaque, passed to the outside dialogs); `ncImportDialog` is the NC
// file conversion dialog of the host. False for an id it does not handle.
bool RunUtilityCommand(int id, void* view, const std::function<void()>& ncImportDialog);

// "&Edit Current TCF...": the current machine's configuration for the first part's material made
// current, then the TCF its list (<machine>.TcfL) names for that material and thickness opened in
// the tooling editor (laser 1, punch 0); without one the message that none is registered. 1 when
// the editor was opened.
int EditCurrentTcf();
