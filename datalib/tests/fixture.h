// The fixture of the data library's tests: a whole installation, a recording message sink and a
// clean library state; helpers that build record files byte by byte.
#pragma once

#include "datalib/nsdata.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace datalibtest {

template <class T> std::string bytesOf(const T& value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

inline std::string int32Bytes(std::int32_t n) {
    return bytesOf(n);
}

// A count-prefixed file: the count as given, then the records.
template <class R> std::string countedFile(std::int32_t count, const std::vector<R>& records) {
    std::string out = int32Bytes(count);
    for (const R& r : records)
        out += bytesOf(r);
    return out;
}

// A record filled with a recognisable byte pattern (every byte differs from its neighbours), so
// that a round trip shows any byte moved or lost.
template <class R> R patterned(unsigned seed) {
    R r;
    unsigned char bytes[sizeof(R)];
    for (std::size_t i = 0; i < sizeof(R); ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + seed * 13 + 1) & 0xff);
    std::memcpy(&r, bytes, sizeof(R));
    return r;
}

class DataLibTest : public ::testing::Test {
  protected:
    void SetUp() override { NsResetLibraryState(); }
    void TearDown() override { NsResetLibraryState(); }

    // The data folder path of a file ("C:\KTV9R\FMS\DATA\NSTPTRN.DAT").
    std::string dataFile(const std::string& name) const { return inst.folder("FMS_DATA") + name; }
    std::string tempFile(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }

    // Writes NSTSETUP.DAT and runs NsReadConfiguration; expects it to succeed.
    void configure(const NsSetupRecord& setup = NsSetupRecord{}) {
        inst.writeFile(dataFile("NSTSETUP.DAT"), bytesOf(setup));
        ASSERT_EQ(NsReadConfiguration(), 1);
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace datalibtest
