#pragma once
// Filter expressions (the grammar is in Dbi.h) compiled into an SQL condition on
// the table's columns with the literals as bound parameters, so no text of the
// expression ever becomes SQL.

#include "platform/dbengine/Schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbengine {

struct CompiledFilter {
    std::string condition;       // "(f3 >= ?) AND NOT (f1 = ?)"
    std::vector<Value> params;   // one per "?", in order
};

// errInvalidFilter, with the position and what was expected, for a text that
// does not follow the grammar or names an unknown or unsuitable field.
CompiledFilter compileFilter(const Schema& schema, std::string_view text);

} // namespace dbengine
