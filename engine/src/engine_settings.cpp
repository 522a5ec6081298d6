/*
 * Gathers the setting problems reported by the kernels and the record group parser, in that order;
 * an empty result means neither reported one.
 */
#include "quildor/engine_settings.h"

#include "records/record_group_parser.h"
#include "simd/kernels.h"

namespace quildor {

std::vector<std::string> EngineSettingsProblems() {
    std::vector<std::string> problems;
    for (std::string problem : {simd::SettingProblem(), RecordGroupParser::SettingProblem()}) {
        if (!problem.empty()) problems.push_back(std::move(problem));
    }
    return problems;
}

}  // namespace quildor
