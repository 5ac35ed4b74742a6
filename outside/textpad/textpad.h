// The maker's note editor, as the data manager's "&Write Note..." calls it on a schedule's note
// file. Here the note opens in the user's text editor (the settings value "Editor" of section
// "Option", NsStartTextEditor), which saves it itself; the call waits until the editor ends.
#pragma once

// 0 once the editor has ended, also when it could not be started (after the data library's
// message: nothing was saved, so nothing failed); -1 is the caller's "saving failed", which the
// editor never reports here.
int TextPadDlg(const char* path);
