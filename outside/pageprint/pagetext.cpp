// The pages of a plain report text.
#include "outside/pageprint/pagetext.h"

namespace pageprint {

// Walks the text once and collects lines into the open page; a leading form feed or a full page
// passes it on through endPage, and the final endPage delivers what remains.
std::vector<Page> SplitPages(std::string_view text, int linesPerPage) {
    std::vector<Page> pages;
    Page page;
    bool open = false; // a page has begun (blank lines count)
    auto endPage = [&] {
        if (open)
            pages.push_back(std::move(page));
        // A moved-from vector has no promised content, so it is cleared before reuse.
        page.clear();
        open = false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string_view line =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '\f') {
            endPage();
            line.remove_prefix(line.find_first_not_of('\f') == std::string_view::npos
                                   ? line.size()
                                   : line.find_first_not_of('\f'));
            if (line.empty())
                continue;
        }
        // Checked before adding, so an exactly full page ends only when another line or a form
        // feed follows.
        if (static_cast<int>(page.size()) >= linesPerPage)
            endPage();
        open = true;
        page.emplace_back(line);
    }
    endPage();
    return pages;
}

} // namespace pageprint
