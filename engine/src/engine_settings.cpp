#include "quildor/engine_settings.h"

#include "records/record_group_parser.h"
#include "simd/kernels.h"

namespace quildor {

std::string EngineSettingsProblem() {
    std::string problems;
    for (const std::string& problem : {simd::SettingProblem(), RecordGroupParser::SettingProblem()}) {
        if (problem.empty()) continue;
        if (!problems.empty()) problems += '\n';
        problems += problem;
    }
    return problems;
}

}  // namespace quildor
