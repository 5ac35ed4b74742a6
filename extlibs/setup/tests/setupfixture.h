// The fixture of the NstSetup tests: a whole installation, a recording message sink and helpers
// for the machine folder, the working configuration files and the folder settings.
#pragma once

#include "datalib/nsrecords.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace setuptest {

inline constexpr char kPerm[] = "C:\\KTV9R\\PERM\\";
inline constexpr char kData[] = "C:\\KTV9R\\FMS\\DATA\\";

template <class T> std::string bytesOf(const T& value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// A record whose every byte differs from its neighbours, so that a copy shows a byte moved or lost.
template <class R> std::string patternedBytes(unsigned seed) {
    std::string out(sizeof(R), '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>((i * 7 + seed * 13 + 1) & 0xff);
    return out;
}

// The folder settings as the library stores them.
struct FolderSettings {
    std::string output, schedule, batch, tcf;
    bool operator==(const FolderSettings&) const = default;
};

inline void PrintTo(const FolderSettings& s, std::ostream* os) {
    *os << "{" << s.output << " | " << s.schedule << " | " << s.batch << " | " << s.tcf << "}";
}

class SetupTest : public ::testing::Test {
  protected:
    // The machine folder holds the machines' parameter files in every installation.
    SetupTest() { EXPECT_TRUE(winpath::makeFolder(kPerm)); }

    static std::string perm(const std::string& name) { return kPerm + name; }
    static std::string data(const std::string& name) { return kData + name; }

    // The working configuration files, with their own bytes.
    void writeWorkingFiles() {
        inst.writeFile(data("NSTSETUP.DAT"), patternedBytes<NsSetupRecord>(1));
        inst.writeFile(data("FNCONF.DAT"), patternedBytes<NsFnConfRecord>(2));
    }

    // The four folder settings, read as the workbench reads them.
    static FolderSettings settings() {
        FolderSettings s;
        EXPECT_TRUE(NstRegistryGetOutputDir(s.output));
        EXPECT_TRUE(NstRegistryGetScheduleDir(s.schedule));
        EXPECT_TRUE(NstRegistryGetBatchDir(s.batch));
        EXPECT_TRUE(NstRegistryGetTcfFilePath(s.tcf));
        return s;
    }

    // A path data file as the system writes it (text mode: CR LF line ends).
    void writePathData(const std::string& path, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        inst.writeFile(path, bytes);
    }

    bool questionAsked() const {
        for (const auto& r : sink.records())
            if (r.message.kind == notice::Kind::Question)
                return true;
        return false;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace setuptest
