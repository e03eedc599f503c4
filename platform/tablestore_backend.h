// What every backend of the table store shares: the checks of a table's
// definition and the small rules of names and values. Not for the program,
// which sees only platform/tablestore.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/tablestore.h"

namespace store::detail {

// A name the program may give a table, column or index: letters, digits and
// "_", not starting with a digit, at most 64 characters.
bool IsIdentifier(std::string_view name);
// Names compare without regard to ASCII case, as the databases do.
bool SameName(std::string_view a, std::string_view b);
// Throws store::Error (no path) for a definition no backend can hold.
void CheckIndexDef(const TableDef& def, const Index& index);
void CheckDef(const TableDef& def);
// Characters of UTF-8 text: the bytes that start one.
int CharacterCount(std::string_view s);
// "text" or "a number", for messages about a value of the wrong kind.
std::string TypeName(const Value& v);

}  // namespace store::detail
