// The NcTranslate stand-in: no foreign NC dialect is read here.
#include "outside/standins/nctranslate.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Conversion requests go to the installed source, or are refused with a message and 0 when there
// is none. The repositioning total does not depend on that source: it is worked out here by
// splitting each line of the program into letter and number words and summing the X values of the
// blocks that qualify.
NcTranslateSource gNcTranslateSource = nullptr;

// The words of a block: a letter and the number after it.
struct RepoWord {
    char letter;
    double value;
};

std::vector<RepoWord> repoWords(const std::string& block) {
    std::vector<RepoWord> words;
    const char* at = block.c_str();
    while (*at) {
        if (!std::isalpha(static_cast<unsigned char>(*at))) {
            ++at;
            continue;
        }
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*at++)));
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        // When no number follows the letter, strtod leaves end equal to at and the letter is
        // dropped; at already stands past it, so the scan still advances.
        if (end != at) {
            words.push_back({letter, value});
            at = end;
        }
    }
    return words;
}

} // namespace

NcTranslateSource SetNcTranslateSource(NcTranslateSource source) {
    const NcTranslateSource previous = gNcTranslateSource;
    gNcTranslateSource = source;
    return previous;
}

int NcTranslate_C(const char* ncPath, const char* outputFolder, const char* machine, int convert,
                  char* text1, char* text2, int* dynamicToolChange, int mode, int laser) {
    if (gNcTranslateSource)
        return gNcTranslateSource(ncPath, outputFolder, machine, convert, text1, text2,
                                  dynamicToolChange, mode, laser);
    disp_error((std::string("Part file conversion is not available.\n") + ncPath).c_str());
    return 0;
}

int GetTotalRepo(const char* gcdPath, int* results) {
    FILE* f = textfile::open(gcdPath, "r");
    if (!f)
        return 0;
    double total = 0.0;
    std::string line;
    while (textfile::readLineWithoutLf(f, line)) {
        const std::vector<RepoWord> words = repoWords(line);
        // The whole block is searched first because the G word may stand after the X word.
        bool repositioning = false;
        for (const RepoWord& w : words)
            repositioning = repositioning || (w.letter == 'G' && (w.value == 25 || w.value == 27));
        if (!repositioning)
            continue;
        for (const RepoWord& w : words)
            if (w.letter == 'X')
                total += w.value;
    }
    std::fclose(f);
    // The sum is signed and rounded once at the end: X-100. and X50.5 give -49.5, stored as
    // -49500.
    results[0] = static_cast<int>(std::lround(total * 1000.0));
    results[1] = 0;
    results[2] = 0;
    return 1;
}
