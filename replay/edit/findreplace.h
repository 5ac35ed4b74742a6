// The text rules of the G-code edit dialogs: every occurrence of a search text replaced in one
// line, and the items of the panel's line list ("%04d:  %s") searched.
#pragma once

#include <string>

// Replaces every occurrence of `find` in `text` by `with`, searching on right after each inserted
// replacement (so a replacement that holds the search text never loops). The count replaced; an
// empty search text replaces nothing.
int ReplaceEveryOccurrence(std::string& text, const std::string& find, const std::string& with);

// The line text of a list item: the item from its eighth character ("" for a shorter item).
std::string ItemLineText(const std::string& item);
// Whether Find Next takes an item: its text from the seventh character on holds the search text.
bool ItemMatchesForFind(const std::string& item, const std::string& search);

// Upper-cases a text (the edit dialogs' texts are stored upper-cased), cut at 254 characters.
std::string EditText(std::string text);
