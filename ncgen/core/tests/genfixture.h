// The fixture of the core's unit tests: a fresh job of ComboGen's variant whose NC text goes to
// memory, and the current source line set from its readable form.
#pragma once

#include "ncgen/core/frame.h"
#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/source.h"
#include "testsupport/fixtures/sourcefiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace gentest {

class GenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gen_reset(comboGenVariant());
        openText();
    }
    void TearDown() override {
        GenJob& job = gen_job();
        job.nc = nullptr;
        if (stream_)
            std::fclose(stream_);
        std::free(buffer_);
        stream_ = nullptr;
        buffer_ = nullptr;
    }

    GenJob& job() { return gen_job(); }

    // The NC text written so far (LF line ends: the memory stream has no text mode).
    std::string text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }
    // The blocks written so far, one per line.
    std::vector<std::string> blocks() {
        std::vector<std::string> out;
        const std::string all = text();
        std::size_t start = 0;
        while (start < all.size()) {
            const std::size_t end = all.find('\n', start);
            out.push_back(all.substr(start, end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
        return out;
    }
    void clearText() {
        TearDown();
        openText();
    }

    // Makes a line of the readable source form ("pattern=2: 1=1000 2=2000") the current line.
    void setLine(const std::string& form) {
        const std::string bytes = fixtures::sourceBytes(form);
        ASSERT_GT(bytes.size(), 256u) << form;
        std::memset(job().line, 0, sizeof job().line);
        const std::size_t length = static_cast<unsigned char>(bytes[256]);
        ASSERT_LE(length, sizeof job().line);
        std::memcpy(job().line, bytes.data() + 256, length);
        job().skip = job().line[1] != 0;
    }

    // The M-codes before and after the statement of a line given in the readable form (items
    // 101, 211 and 212 before; 101 and the dwell 75 after).
    void mcodesBefore(const std::string& form) {
        setLine(form);
        const SrcItem v101 = src_item(101), v211 = src_item(211), v212 = src_item(212);
        put_mcodes(v101.value, v211.found, v211.value, v212.found, v212.value);
    }
    void mcodesAfter(const std::string& form) {
        setLine(form);
        const SrcItem v101 = src_item(101), v75 = src_item(75);
        put_mcodes_after_c(v101.value, v75.found, v75.value);
    }

  private:
    void openText() {
        stream_ = open_memstream(&buffer_, &size_);
        gen_job().nc = stream_;
    }
    FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

// Joins blocks with '|' for compact expectations.
inline std::string joined(const std::vector<std::string>& blocks) {
    std::string out;
    for (const std::string& b : blocks) {
        if (!out.empty())
            out += '|';
        out += b;
    }
    return out;
}

} // namespace gentest
