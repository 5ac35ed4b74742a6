// The note editor: the user's text editor, waited for.
#include "outside/textpad/textpad.h"

#include "datalib/nsspawn.h"

int TextPadDlg(const char* path) {
    process::Child* editor = NsStartTextEditor(path);
    if (!editor)
        return 0;
    process::wait(editor);
    process::close(editor);
    return 0;
}
