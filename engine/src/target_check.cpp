/*
 * Produces the run's output and compares it with the target file line by line instead of storing
 * it. CheckTarget opens the table and the target, then MakeOutput feeds Comparison::Take, which
 * cuts the bytes into lines; Expected numbers and classifies each one, and Compare fetches its
 * counterpart from TargetLines. From the first difference on, only what the message needs is
 * gathered: the next line of each side and the number of lines left. Finish has to follow the last
 * bytes, because it settles an unfinished last line and surplus lines in the target.
 */
#include "quildor/target_check.h"

#include <cstring>
#include <optional>

#include "difference_terms.h"
#include "files/file_layer.h"
#include "quildor/mathcad_table.h"
#include "run_output.h"
#include "target_lines.h"

namespace quildor {
namespace {

// Takes off one LF and then one CR before it, so "a\r\n", "a\n" and "a" all give "a". Used for
// what is shown and classified; the comparison itself keeps the line ends.
std::string WithoutLineEnd(const std::string& line) {
    std::size_t size = line.size();
    if (size > 0 && line[size - 1] == '\n') --size;
    if (size > 0 && line[size - 1] == '\r') --size;
    return line.substr(0, size);
}

// The run's lines against the target's, one by one as the run makes them;
// after the first difference, one line more of each, then only the count
// of the run's lines.
class Comparison {
public:
    // Holds the target by reference, so it must outlive the comparison, which reads it further in
    // Finish.
    Comparison(TargetLines& target, bool compareDescription)
        : m_target(target), m_compareDescription(compareDescription) {}

    // Bytes of the run's output as they come, in runs of whole lines.
    void Take(const char* data, std::size_t size) {
        const char* const end = data + size;
        while (data < end) {
            const void* newline = std::memchr(data, '\n', static_cast<std::size_t>(end - data));
            const char* next = newline ? static_cast<const char*>(newline) + 1 : end;
            // The short way is only for a line that lies wholly in this block. One begun in an
            // earlier call is still in m_pending and is counted by Expected, and a tail without a
            // newline has to wait there for its rest.
            if (m_phase == Phase::Counting && m_pending.empty() && newline) {
                // Past the difference only the lines are counted.
                ++m_line;
                ++m_context.expectedFromHere;
            } else {
                m_pending.append(data, static_cast<std::size_t>(next - data));
                if (newline) {
                    Expected(m_pending);
                    m_pending.clear();
                }
            }
            data = next;
        }
    }

    // Once the run's output is complete; the difference, if any.
    std::optional<TargetDifference> Finish() {
        // A last line without a newline is still in m_pending and has not been compared or counted
        // yet.
        if (!m_pending.empty()) Expected(m_pending);
        if (m_phase == Phase::Comparing) {
            // Every line the run gives is there; is there more?
            std::string found;
            // False also after a read fault, so having no difference here means a match only if
            // the target has not failed; CheckTarget asks that before it uses the result.
            if (!m_target.Next(found)) return std::nullopt;
            StartDifference(std::string(), LineKind::None, found, true);
            m_context.foundFromHere = 1;
            while (m_target.Next(found)) ++m_context.foundFromHere;
        } else if (m_phase == Phase::LookingAhead) {
            // The difference was in the run's last line, so no next expected line came to be
            // noted.
            m_phase = Phase::Counting;
        }
        m_difference.what = DescribeDifference(m_difference, m_context);
        return m_difference;
    }

private:
    enum class Phase { Comparing, LookingAhead, Counting };

    void Expected(const std::string& line) {
        ++m_line;
        // The first line is the description whatever it looks like, so its number is tested before
        // its text.
        const LineKind kind = m_line == 1                          ? LineKind::Description
                              : IsUnitHeader(WithoutLineEnd(line)) ? LineKind::UnitHeader
                                                                   : LineKind::DataLine;
        if (kind == LineKind::DataLine) ++m_dataLines;
        switch (m_phase) {
            case Phase::Comparing: Compare(line, kind); break;
            case Phase::LookingAhead:
                m_context.hasNextExpected = true;
                m_context.nextExpected = line;
                m_phase = Phase::Counting;
                ++m_context.expectedFromHere;
                break;
            case Phase::Counting: ++m_context.expectedFromHere; break;
        }
    }

    void Compare(const std::string& line, LineKind kind) {
        // One target line is taken for each line of the run, which keeps the two in step. It comes
        // with its line end, so LF against CR LF is a difference.
        const bool has = m_target.Next(m_found);
        // An uncompared description may read differently, but the target must still have a first
        // line.
        if (has && (m_found == line || (m_line == 1 && !m_compareDescription))) return;
        StartDifference(line, kind, m_found, has);
        // The differing line itself is the first of the count; the later ones are added in
        // Expected or directly in Take.
        m_context.expectedFromHere = 1;
        if (kind == LineKind::DataLine) m_difference.tableLine = m_dataLines;
        if (has) {
            // The target's next line can be read at once, while the run's next one comes only with
            // a later call of Expected; LookingAhead waits for it.
            m_context.hasNextFound = m_target.Next(m_context.nextFound);
            // Set after StartDifference, which always leaves the phase at Counting.
            m_phase = Phase::LookingAhead;
        } else {
            m_phase = Phase::Counting;
        }
    }

    void StartDifference(const std::string& expected, LineKind kind, const std::string& found, bool has) {
        m_difference.line = kind == LineKind::None ? m_line + 1 : m_line;
        m_difference.expected = WithoutLineEnd(expected);
        m_difference.expectedKind = kind;
        m_context.expectedRaw = expected;
        if (has) {
            m_difference.found = WithoutLineEnd(found);
            m_difference.foundKind = KindOfFoundLine(found, m_difference.line);
            m_context.foundRaw = found;
        }
        m_phase = Phase::Counting;
    }

    TargetLines& m_target;
    const bool m_compareDescription;
    Phase m_phase = Phase::Comparing;
    std::string m_pending;
    std::string m_found;
    std::size_t m_line = 0;
    std::size_t m_dataLines = 0;
    TargetDifference m_difference;
    DifferenceContext m_context;
};

}  // namespace

CheckResult CheckTarget(const CheckValues& values, TableObserver* observer) {
    CheckResult result;
    if (values.targetFile.empty()) {
        result.outcome = CheckOutcome::TargetNameMissing;
        return result;
    }
    TableNotOpened notOpened;
    // Opened before the target, so when neither can be opened the table is the one reported.
    std::optional<MathcadTable> table = OpenMathcadTable(values.workDir, &notOpened, TableReading::LeavingItsTimes);
    if (!table) {
        result.outcome = CheckOutcome::TableNotFound;
        result.reasonPath = std::move(notOpened.path);
        result.reason = std::move(notOpened.reason);
        return result;
    }
    if (observer) observer->OnTableOpened(table->fileName());

    files::SystemError error;
    // Read as a bystander reads it: open to everybody, its times as they were.
    std::optional<files::InputFile> file =
        files::InputFile::Open(values.targetFile, &error, files::AccessTime::Kept, files::Sharing::All);
    if (!file) {
        table->Close();
        result.outcome = CheckOutcome::TargetNotRead;
        result.reasonPath = files::AbsolutePath(values.targetFile);
        result.reason = std::move(error.reason);
        return result;
    }
    TargetLines target(std::move(*file));
    // Without a description to compare with, the target's first line is accepted as it stands.
    Comparison comparison(target, values.description != nullptr);
    static const std::string kNoDescription;
    MakeOutput(
        *table, [&](const char* data, std::size_t size) { comparison.Take(data, size); },
        values.description ? *values.description : kNoDescription, observer);
    table->Close();
    // Finish may read on to the end of the target, so failed() is asked only afterwards; a fault
    // met there then outweighs any difference, which could come from the data being cut short.
    std::optional<TargetDifference> difference = comparison.Finish();
    if (target.failed()) {
        result.outcome = CheckOutcome::TargetNotRead;
        result.reasonPath = files::AbsolutePath(values.targetFile);
        result.reason = target.error().reason;
        return result;
    }
    // Asked whether or not there is a difference, but only once the target has been read without a
    // fault. Without an observer nothing is declined.
    result.declined = observer && !observer->ProceedToWrite();
    result.outcome = difference ? CheckOutcome::Differs : CheckOutcome::Current;
    if (difference) result.difference = std::move(*difference);
    return result;
}

}  // namespace quildor
