/*
 * Reaches a record's sixteen fields by their position on the line, for reading, writing or naming.
 */
#include "quildor/reinforcement_record.h"

namespace quildor {
namespace {

// Record deduces as const or not, so one switch serves both overloads below.
template <typename Record>
auto& FieldOf(Record& record, std::size_t position) {
    // Must keep the order RecordOf fills; position 9 gives scaled[2], and 16 or more falls back to
    // scaled[0], keeping the index in bounds.
    switch (position) {
        case 0: return record.lineCode;
        case 1: return record.unitKey;
        case 2: return record.discarded;
        case 3: return record.whole4;
        case 4: return record.whole2;
        case 5: return record.digitA;
        case 6: return record.digitB;
        case 15: return record.whole3;
        default: return record.scaled[position < 15 ? position - 7 : 0];
    }
}

}  // namespace

double& RecordField(ReinforcementRecord& record, std::size_t position) { return FieldOf(record, position); }

double RecordField(const ReinforcementRecord& record, std::size_t position) { return FieldOf(record, position); }

const char* RecordFieldName(std::size_t position) {
    static const char* const kNames[kRecordFieldCount] = {
        "lineCode", "unitKey", "discarded", "whole4",  "whole2",  "digitA",  "digitB",  "scaled1",
        "scaled2",  "scaled3", "scaled4",   "scaled5", "scaled6", "scaled7", "scaled8", "whole3",
    };
    // Names count from 1: position 9, scaled[2], is "scaled3".
    return position < kRecordFieldCount ? kNames[position] : "";
}

}  // namespace quildor
