// Fuzzes the message files: the numbered texts of NSTERROR.MSG and WFDERROR.MSG as the message
// library looks them up (continued lines, escapes, line ends) and as the data library copies them
// into fixed buffers. The whole input is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const std::string bin(fuzzsupport::kBin);
    fuzzsupport::writeFile(bin + "NSTERROR.MSG", input, length);
    fuzzsupport::writeFile(bin + "WFDERROR.MSG", input, length);

    // The numbers asked for: a few fixed ones and the leading number of the input's first line,
    // so that the fuzzer reaches a found text easily.
    std::vector<int> numbers = {1, 2, 10, 100, 9202, INT_MAX, 0, -1};
    const std::string head(reinterpret_cast<const char*>(input), std::min<std::size_t>(length, 16));
    numbers.push_back(std::atoi(head.c_str()));

    const std::string path = bin + "NSTERROR.MSG";
    for (int number : numbers) {
        std::string text = "unchanged";
        const int result = notice::lookupMessage(path, number, text);
        fuzzsupport::expect(result == number || result == -1 || result == -2,
                            "a look-up gives the number, -1 or -2");
        if (result != number)
            fuzzsupport::expect(text == "unchanged", "the text is set only when found");
        for (std::size_t capacity : {std::size_t{1}, std::size_t{8}, std::size_t{256}}) {
            std::vector<char> out(capacity + 1, '\x5a');
            NsGetMessageText(out.data(), capacity, number);
            fuzzsupport::expect(out[capacity] == '\x5a', "nothing written past the buffer");
            fuzzsupport::expect(std::memchr(out.data(), '\0', capacity) != nullptr,
                                "the text ends within the buffer");
        }
        if (number > 0)
            NsFMSError(number, "FUZZ");
    }
    return 0;
}
