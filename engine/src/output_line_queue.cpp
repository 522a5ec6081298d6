#include "output_line_queue.h"

#include <algorithm>

#include "quildor/rebar_format.h"

namespace quildor {

OutputLineQueue::OutputLineQueue(OutputLineList::Sink sink, std::size_t batchRecords, std::size_t listCapacity)
    : m_batchRecords(batchRecords < 1 ? 1 : batchRecords), m_lines(std::move(sink), listCapacity) {
    // No more records than the list has room for as lines: a small table's
    // batches stay small.
    const std::size_t records = std::min(m_batchRecords, listCapacity / kMaxDataLineLength + 1);
    for (Batch& batch : m_batches) {
        batch.steps.reserve(records * 2);
        batch.records.reserve(records);
    }
}

OutputLineQueue::~OutputLineQueue() = default;

void OutputLineQueue::AddLine(std::string line) {
    Batch& batch = m_batches[m_filling];
    batch.steps.push_back(Step::Text);
    batch.texts.push_back(std::move(line));
}

void OutputLineQueue::AddDataLine(const ReinforcementRecord& record) {
    Batch& batch = m_batches[m_filling];
    batch.steps.push_back(Step::Data);
    batch.records.push_back(record);
    if (batch.records.size() >= m_batchRecords) HandOn();
}

void OutputLineQueue::MarkCurrentLine() { m_batches[m_filling].steps.push_back(Step::Mark); }

// The batch filled goes to the maker once it is done with the one before;
// that one, emptied, is filled next.
void OutputLineQueue::HandOn() {
    m_maker.Wait();
    const Batch& full = m_batches[m_filling];
    m_maker.Start([this, &full] { Make(full); });
    m_filling ^= 1;
    m_batches[m_filling].Clear();
}

void OutputLineQueue::Make(const Batch& batch) {
    auto text = batch.texts.begin();
    auto record = batch.records.begin();
    for (const Step step : batch.steps) {
        switch (step) {
            case Step::Text: m_lines.AddLine(*text++); break;
            case Step::Data: {
                // Room for the longest line, CR LF included.
                char* out = m_lines.Reserve(kMaxDataLineLength + 1);
                std::uint32_t overflowing = 0;
                m_lines.Added(FormatDataLine(*record++, out, overflowing));
                break;
            }
            case Step::Mark: m_lines.MarkCurrentLine(); break;
        }
    }
}

// The last batch is made here: a small table needs no thread.
void OutputLineQueue::Finish() {
    m_maker.Wait();
    Make(m_batches[m_filling]);
    m_batches[m_filling].Clear();
    m_lines.Finish();
}

}  // namespace quildor
