#pragma once

#include <string>

#include "output_lines/output_line_list.h"
#include "quildor/mathcad_table.h"
#include "quildor/table_observer.h"

namespace quildor {

// Makes every line of the rebar input file from the open table, in order,
// and hands the file's bytes to `sink` as soon as no later line can change
// them: the run's own way from table to file, which the run's target and a
// comparison with an earlier file both take. The observer hears of the
// table's suspect lines, where given.
void MakeOutput(MathcadTable& table, const OutputLineList::Sink& sink, const std::string& description,
                TableObserver* observer);

}  // namespace quildor
