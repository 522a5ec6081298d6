#pragma once

// The records of groups of whole table lines, parsed on helper threads
// while the run goes on. Parsing a line needs nothing of the lines before
// it; only the run's decisions (continuations, unit headers, warnings) do,
// and those stay on the run's thread, in order: while the helpers parse one
// group, the run decides on the records of the group before.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quildor/record_parser.h"
#include "quildor/reinforcement_record.h"
#include "tasks/background_task.h"

namespace quildor {

class RecordGroupParser {
public:
    // The most lines a group holds.
    static constexpr std::size_t kGroupLines = 4096;

    // The helpers, as many as HelpersForThisMachine says, are set up with
    // the first group large enough to share, each thread started with the
    // first share it gets; groups smaller than that, or a machine with no
    // room for helpers, are parsed on the run's thread.
    RecordGroupParser() = default;
    RecordGroupParser(const RecordGroupParser&) = delete;
    RecordGroupParser& operator=(const RecordGroupParser&) = delete;

    // The helpers for the processors this process may use: none on one,
    // three on two or more. (On two, one helper left the run's thread
    // waiting for each group; three, sharing the processors with it, took
    // 0.68 to 0.71 of one thread's time on free layouts and long mantissas,
    // against 0.91 to 1.04 with one.)
    static std::size_t HelpersForThisMachine();
    // What is wrong with QUILDOR_PARSE_HELPERS as this process has it:
    // empty when it is not set or is a count from 0 to 3; otherwise a
    // sentence to show. A wrong value is not taken.
    static std::string SettingProblem();

    // The next group's lines, empty, to be filled (at most kGroupLines).
    std::vector<std::string_view>& NextLines();
    // Starts parsing the lines of NextLines, which must stay valid until
    // Wait returns. The group started before must have been waited for.
    void Start();

    struct Group {
        const ReinforcementRecord* records;
        const RecordDiagnostics* diagnostics;
        std::size_t count;
    };
    // Waits for the group started last: its records stay valid while the
    // next group is parsed, until the one after it starts.
    Group Wait();

private:
    // A group's lines and what they are parsed into, the latter made as
    // large as the largest group yet: a small table asks for little.
    struct Slot {
        std::vector<std::string_view> lines;
        std::unique_ptr<ReinforcementRecord[]> records;
        std::unique_ptr<RecordDiagnostics[]> diagnostics;
        std::size_t capacity = 0;
    };
    void ParseRange(Slot& slot, std::size_t from, std::size_t to) const;

    Slot m_slots[2];
    std::size_t m_next = 0;     // the slot NextLines fills
    std::size_t m_started = 0;  // helpers at work on the group started last
    bool m_helpersMade = false;
    std::vector<std::unique_ptr<BackgroundTask>> m_helpers;
};

}  // namespace quildor
