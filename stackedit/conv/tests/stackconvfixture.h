// The fixture of the conversion library's tests: an installation with both proxy templates, a
// recording message sink, SY2 files written into the output folder and the files read back.
#pragma once

#include "stackedit/conv/stackconv.h"

#include "testsupport/fixtures/sy2files.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include "platform/textfile/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stackconvtest {

using fixtures::Sy2PartValues;
using fixtures::Sy2Section;

class StackConvFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        inst.writeFile(data("STACKCONV_TEMPLATE_MM.GMT"), "MM TEMPLATE");
        inst.writeFile(data("STACKCONV_TEMPLATE_INCH.GMT"), "INCH TEMPLATE");
    }

    std::string data(const std::string& name) const { return inst.folder("FMS_DATA") + name; }
    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }

    // Writes an SY2 file into the output folder; its path.
    std::string writeSy2(const std::string& text, const std::string& name = "JOB.SY2") const {
        const std::string path = "C:\\KTV9R\\OUT\\" + name;
        inst.writeFile(path, text);
        return path;
    }
    // An SY2 file of the parts with a header of TK 1 and their count.
    static std::string sy2Of(const std::vector<Sy2Section>& parts,
                             fixtures::LineEnd end = fixtures::LineEnd::CrLf) {
        return fixtures::sy2Text(fixtures::sy2Header(1, static_cast<int>(parts.size())), parts,
                                 end);
    }

    // The lines of a text file without their line ends.
    std::vector<std::string> lines(const std::string& winPath) const {
        std::vector<std::string> out;
        const std::string bytes = inst.readFile(winPath);
        for (std::string_view l : textfile::splitLines(bytes))
            out.emplace_back(l);
        return out;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace stackconvtest
