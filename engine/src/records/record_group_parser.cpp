#include "records/record_group_parser.h"
#include "records/test_seam.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace quildor {
namespace {

// Fewer lines than this for each helper are parsed on the run's thread:
// handing them on would cost more than it saves, and a small table starts
// no thread at all.
constexpr std::size_t kLinesWorthAThread = 512;

// The most helpers: more would wait on the run's own thread.
constexpr std::size_t kMostHelpers = 3;

constexpr std::size_t kMachinesHelpers = ~std::size_t{0};
std::atomic<std::size_t> g_helpers{kMachinesHelpers};  // or as a test set it
std::atomic<bool> g_failHelpers{false};

// The count QUILDOR_PARSE_HELPERS gives, when it is set to one: digits
// alone, 0 to kMostHelpers.
std::optional<std::size_t> NamedHelpers() {
    const char* named = std::getenv("QUILDOR_PARSE_HELPERS");
    if (named == nullptr || *named < '0' || *named > '9' || named[1] != '\0') return std::nullopt;
    const auto helpers = static_cast<std::size_t>(*named - '0');
    return helpers <= kMostHelpers ? std::optional<std::size_t>(helpers) : std::nullopt;
}

}  // namespace

std::string RecordGroupParser::SettingProblem() {
    const char* named = std::getenv("QUILDOR_PARSE_HELPERS");
    if (named == nullptr || NamedHelpers()) return {};
    return std::string("QUILDOR_PARSE_HELPERS=") + named + ": not a count of parse helpers from 0 to " +
           std::to_string(kMostHelpers);
}

std::size_t RecordGroupParser::HelpersForThisMachine() {
    if (const std::size_t set = g_helpers.load(std::memory_order_relaxed); set != kMachinesHelpers) return set;
    // QUILDOR_PARSE_HELPERS=N sets the count (0: one thread), for the
    // benchmark and bug reports.
    if (const std::optional<std::size_t> named = NamedHelpers()) return *named;
    return ProcessorsAllowed() > 1 ? kMostHelpers : 0;
}

std::vector<std::string_view>& RecordGroupParser::NextLines() {
    std::vector<std::string_view>& lines = m_slots[m_next].lines;
    lines.clear();
    return lines;
}

void RecordGroupParser::ParseRange(Slot& slot, std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i) {
        slot.records[i] = ParseReinforcementRecord(slot.lines[i], slot.diagnostics[i]);
    }
}

void RecordGroupParser::Start() {
    Slot& slot = m_slots[m_next];
    if (slot.lines.size() > kGroupLines) slot.lines.resize(kGroupLines);
    const std::size_t count = slot.lines.size();
    if (slot.capacity < count) {
        slot.records = std::make_unique_for_overwrite<ReinforcementRecord[]>(count);
        slot.diagnostics = std::make_unique_for_overwrite<RecordDiagnostics[]>(count);
        slot.capacity = count;
    }
    m_next ^= 1;
    if (!m_helpersMade && count >= kLinesWorthAThread) {
        // Not before: a small table does not even ask how many processors there are.
        for (std::size_t i = HelpersForThisMachine(); i > 0; --i)
            m_helpers.push_back(std::make_unique<BackgroundTask>());
        m_helpersMade = true;
    }
    const std::size_t shares = std::min(m_helpers.size(), count / kLinesWorthAThread);
    m_started = 0;
    if (shares == 0) {
        ParseRange(slot, 0, count);
        return;
    }
    const std::size_t share = (count + shares - 1) / shares;
    for (std::size_t h = 0; h < shares; ++h) {
        const std::size_t from = std::min(h * share, count);
        const std::size_t to = std::min(from + share, count);
        // Were a helper not started, those it has are waited for, then the failure said.
        try {
            m_helpers[h]->Start([this, &slot, from, to] {
                if (g_failHelpers.load(std::memory_order_relaxed)) throw std::bad_alloc();
                ParseRange(slot, from, to);
            });
        } catch (...) {
            Wait();
            throw;
        }
        ++m_started;
    }
}

RecordGroupParser::Group RecordGroupParser::Wait() {
    std::exception_ptr failure;
    for (std::size_t h = 0; h < m_started; ++h) {
        try {
            m_helpers[h]->Wait();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    m_started = 0;
    if (failure) std::rethrow_exception(failure);
    const Slot& slot = m_slots[m_next ^ 1];
    return {slot.records.get(), slot.diagnostics.get(), slot.lines.size()};
}

namespace testing {
void UseParseHelpers(std::optional<std::size_t> helpers) {
    g_helpers.store(helpers ? *helpers : kMachinesHelpers, std::memory_order_relaxed);
}

void FailParseHelpers(bool fail) { g_failHelpers.store(fail, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace quildor
