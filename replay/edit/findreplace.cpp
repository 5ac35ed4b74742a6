// The text rules of the G-code edit dialogs.
#include "replay/edit/findreplace.h"

#include <cctype>

// Plain, case-sensitive substring work on the strings handed in; writing a result back to the list
// or the work copy is left to the caller.
int ReplaceEveryOccurrence(std::string& text, const std::string& find, const std::string& with) {
    // An empty text is found at every position, so the loop below would never end.
    if (find.empty())
        return 0;
    int count = 0;
    std::size_t at = text.find(find);
    while (at != std::string::npos) {
        text.replace(at, find.size(), with);
        ++count;
        at = text.find(find, at + with.size());
    }
    return count;
}

std::string ItemLineText(const std::string& item) {
    return item.size() > 7 ? item.substr(7) : std::string();
}

bool ItemMatchesForFind(const std::string& item, const std::string& search) {
    return item.size() > 6 && item.find(search, 6) != std::string::npos;
}

std::string EditText(std::string text) {
    if (text.size() > 254)
        text.resize(254);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
