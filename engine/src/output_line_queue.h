#pragma once

// The run's output as the run decides it, line by line: texts, records to
// make data lines of, and continuation marks, handed on in batches to a
// thread of its own that makes the lines, in the same order, into an
// OutputLineList. Reading the table and making the lines go on side by side.

#include <cstdint>
#include <string>
#include <vector>

#include "background_task.h"
#include "quildor/output_line_list.h"
#include "quildor/reinforcement_record.h"

namespace quildor {

class OutputLineQueue {
public:
    // Data lines a batch holds before it is handed on, unless told.
    static constexpr std::size_t kBatchRecords = 4096;

    explicit OutputLineQueue(OutputLineList::Sink sink, std::size_t batchRecords = kBatchRecords,
                             std::size_t listCapacity = 1 << 20);
    // Waits for the lines under way; a failure there is dropped.
    ~OutputLineQueue();
    OutputLineQueue(const OutputLineQueue&) = delete;
    OutputLineQueue& operator=(const OutputLineQueue&) = delete;

    // As OutputLineList's: a line as the file holds it, the record's data
    // line (FormatDataLine), the mark on the line added last. What the
    // sink or the making threw comes out of a later call.
    void AddLine(std::string line);
    void AddDataLine(const ReinforcementRecord& record);
    void MarkCurrentLine();
    // Makes every line handed on and hands it to the sink.
    void Finish();

private:
    enum class Step : std::uint8_t { Text, Data, Mark };
    struct Batch {
        std::vector<Step> steps;
        std::vector<std::string> texts;
        std::vector<ReinforcementRecord> records;
        void Clear() {
            steps.clear();
            texts.clear();
            records.clear();
        }
    };

    void HandOn();
    void Make(const Batch& batch);

    const std::size_t m_batchRecords;
    OutputLineList m_lines;  // the maker's while a batch is under way
    Batch m_batches[2];
    std::size_t m_filling = 0;  // the batch the run adds to
    BackgroundTask m_maker;     // first to go: before the list and batches
};

}  // namespace quildor
