// An interface file being written: a temporary file beside the target, renamed over it only when
// every line was written.
#pragma once

#include "extlibs/arrangelink/lecore.h"

#include "platform/textfile/textfile.h"

#include <string>

namespace arrangelink {

class InterfaceFile {
  public:
    // Starts the file FMS_TEMP + name (text mode); false when it cannot be made.
    bool open(const std::string& name) {
        return replacement_.begin(LeData().tempFolder + name, "w");
    }
    FILE* file() const { return replacement_.file(); }
    // One line: the text and a line feed.
    bool line(const std::string& text) { return ok_ && (ok_ = LeWriteLine(file(), text + "\n")); }
    bool ok() const { return ok_; }
    // Puts the complete file in place; a failure is a write failure.
    bool commit() {
        if (!ok_)
            return false;
        if (!replacement_.commit())
            return ok_ = LeWriteLine(nullptr, "");
        return true;
    }

  private:
    textfile::Replacement replacement_;
    bool ok_ = true;
};

// Reals in the machine's unit from stored thousandths.
inline double unit(std::int32_t thousandths) {
    return thousandths * 0.001;
}

} // namespace arrangelink
