#include "quildor/conversion_run.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "files/file_layer.h"
#include "output_lines/output_line_list.h"
#include "output_lines/target_file.h"
#include "output_lines/unit_headers.h"
#include "quildor/description_text.h"
#include "quildor/mathcad_table.h"
#include "quildor/messages.h"
#include "quildor/rebar_format.h"
#include "quildor/record_parser.h"
#include "quildor/table_warnings.h"
#include "records/fixed_columns.h"
#include "records/long_line_parser.h"
#include "records/record_group_parser.h"
#include "run_output.h"
#include "tasks/background_task.h"
#include "table_lines/mathcad_table_impl.h"
#include "table_lines/table_line_reader.h"

namespace quildor {
namespace {

// Makes the stored directory current; one that is gone leaves it as it is.
void MakeCurrent(const std::string& directory) { files::EnterDirectory(directory); }

// A line as the file holds it: every line end as CR LF.
std::string ForFile(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 2);
    for (const char c : line) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// The output buffer's size: a megabyte, or for a small table twice its size
// (a data line is shorter than the table line of sixteen numbers it comes
// from); larger output still fits, in more writes.
std::size_t OutputCapacity(MathcadTable& table) {
    constexpr std::size_t kLargest = 1 << 20;
    constexpr std::size_t kSmallest = 16 << 10;
    const std::uint64_t tableSize = MathcadTableAccess::Of(table).file.Facts().size;
    if (tableSize >= kLargest / 2) return kLargest;
    return std::max<std::size_t>(kSmallest, 2 * static_cast<std::size_t>(tableSize));
}

// The record of a table line longer than the reader's buffer, read on in
// pieces after its first.
ReinforcementRecord ReadRecordInPieces(MathcadTable& table, const TableLine& line, RecordDiagnostics& diagnostics) {
    LongLineParser parser;
    parser.Feed(line.text);
    std::string_view piece;
    while (ReadTableLinePiece(table, piece)) {
        if (!parser.Done()) parser.Feed(piece);
    }
    ReinforcementRecord record;
    parser.Finish(record, diagnostics);
    return record;
}

// What the run decides for each record, in the table's order: a
// continuation's code and key, a unit's header before its first record,
// the record's data line, and what the observer hears of a suspect line.
class RecordSteps {
public:
    RecordSteps(OutputLineList& lines, TableObserver* observer) : m_lines(lines), m_observer(observer) {}

    void Take(ReinforcementRecord record, const RecordDiagnostics& diagnostics) {
        bool continuation = false;
        const std::uint32_t overflowing = Put(record, continuation);
        if (m_observer) Observe(record, continuation, diagnostics, overflowing);
    }

    // A line in Mathcad's layout, as the layout reader read it: `text` its
    // 128 characters, `values` its sixteen numbers. Such a line is suspect
    // only for a value too wide for its columns; only then is it read
    // again, for what the observer is told of it.
    void TakeLayoutLine(std::string_view text, const double (&values)[kRecordFieldCount]) {
        static_assert(sizeof(ReinforcementRecord) == sizeof values);
        ReinforcementRecord record;
        std::memcpy(&record, values, sizeof record);
        bool continuation = false;
        const std::uint32_t overflowing = Put(record, continuation);
        if (m_observer && overflowing != 0) {
            RecordDiagnostics diagnostics;
            ParseReinforcementRecord(text, diagnostics);
            Observe(record, continuation, diagnostics, overflowing);
        }
    }

private:
    // The record's lines into the output: its unit's header first, where it
    // is the unit's first record, then its data line. Returns the fields
    // too wide for their columns.
    std::uint32_t Put(ReinforcementRecord& record, bool& continuation) {
        ++m_lineNumber;
        // A line code of exactly -1 continues the record before it: it takes
        // that record's code and key, and both lines are marked.
        continuation = record.lineCode == -1;
        if (continuation) {
            record.lineCode = m_carriedLineCode;
            record.unitKey = m_carriedUnitKey;
            m_lines.MarkCurrentLine();
        }
        // Once every unit has its header, no key needs looking up.
        const std::size_t unit = m_headersLeft > 0 ? FindUnitHeader(record.unitKey) : kUnitCount;
        if (unit < kUnitCount && !m_headerAdded[unit]) {
            m_lines.AddLine(ForFile(std::string(UnitHeaderTable[unit].text) + "\n"));
            m_headerAdded[unit] = true;
            --m_headersLeft;
        }
        std::uint32_t overflowing = 0;
        m_lines.Added(FormatDataLine(record, m_lines.Reserve(kMaxDataLineLength + 1), overflowing));
        if (continuation) m_lines.MarkCurrentLine();
        m_carriedLineCode = record.lineCode;
        m_carriedUnitKey = record.unitKey;
        return overflowing;
    }

    void Observe(const ReinforcementRecord& record, bool continuation, const RecordDiagnostics& diagnostics,
                 std::uint32_t overflowing) {
        overflowing = OwnOverflowingFields(overflowing, continuation);
        if (overflowing != 0 || diagnostics.stopOffset != std::string_view::npos ||
            diagnostics.extraNumberOffset != std::string_view::npos) {
            m_observer->OnSuspectLine(m_lineNumber, record, continuation, diagnostics, overflowing);
        }
    }

    OutputLineList& m_lines;
    TableObserver* const m_observer;
    bool m_headerAdded[kUnitCount] = {};
    std::size_t m_headersLeft = kUnitCount;
    double m_carriedLineCode = 0;
    double m_carriedUnitKey = 0;
    std::size_t m_lineNumber = 0;
};

// A table this large is parsed in groups of lines on helper threads, where
// the process may use more than one processor; a smaller one, line by line
// on the run's thread, with nothing set up for it.
constexpr std::uint64_t kLargeTable = 4 << 20;

// The lines in Mathcad's layout at the start of what the reader holds,
// straight from its buffer, many at a time. Where none is there, the next
// lines are left to the other readers, more of them each time it finds
// none again, so that a table of other lines (of 128 characters with a
// stray letter, say) is not checked line by line twice.
class LayoutLineTaker {
public:
    LayoutLineTaker(TableLineReader& reader, RecordSteps& steps) : m_reader(reader), m_steps(steps) {}

    // Takes lines in the layout, unless the others' turn is not over; false
    // when it took none. Each line the others take counts as OthersTook.
    bool Take() {
        if (m_othersLeft > 0) return false;
        if (TakeAtOnce()) {
            m_othersTurn = 1;
            return true;
        }
        m_othersLeft = m_othersTurn;
        m_othersTurn = std::min(2 * m_othersTurn, kLongestTurn);
        return false;
    }
    void OthersTook() {
        if (m_othersLeft > 0) --m_othersLeft;
    }
    // Ends the others' turn: a line in the layout is known to come next.
    void LayoutComes() { m_othersLeft = 0; }

private:
    static constexpr std::size_t kLongestTurn = 64;

    bool TakeAtOnce() {
        const std::string_view unread = m_reader.Unread(fixed::kLineLength + 2);
        if (!fixed::MayBeginWithLayoutLine(unread.data(), unread.size())) return false;
        fixed::LayoutLines layout;
        const std::size_t count = fixed::ReadLayoutLines(unread.data(), unread.size(), layout);
        std::size_t begin = 0;
        for (std::size_t i = 0; i < count; ++i) {
            m_steps.TakeLayoutLine(unread.substr(begin, fixed::kLineLength), layout.values[i]);
            begin = layout.ends[i];
        }
        m_reader.Skip(begin);
        return count > 0;
    }

    TableLineReader& m_reader;
    RecordSteps& m_steps;
    std::size_t m_othersLeft = 0;  // lines still left to the others
    std::size_t m_othersTurn = 1;  // how many the next time none is found
};

// The records of a small table, line by line.
void TakeLineByLine(MathcadTable& table, RecordSteps& steps) {
    LayoutLineTaker layoutLines(MathcadTableAccess::Of(table).Lines(), steps);
    TableLine line;
    RecordDiagnostics diagnostics;
    for (;;) {
        if (layoutLines.Take()) continue;
        if (!ReadTableLine(table, line)) break;
        layoutLines.OthersTook();
        if (!line.whole) {
            diagnostics = {};
            steps.Take(ReadRecordInPieces(table, line, diagnostics), diagnostics);
        } else {
            steps.Take(ParseReinforcementRecord(line.text, diagnostics), diagnostics);
        }
    }
}

// The records a group's lines were parsed into, in order.
void TakeRecords(const RecordGroupParser::Group& parsed, RecordSteps& steps) {
    for (std::size_t i = 0; i < parsed.count; ++i) steps.Take(parsed.records[i], parsed.diagnostics[i]);
}

// The records of a large table: lines in the layout as a small table's,
// the others in groups of whole lines: while the helpers parse one group,
// the run decides on the records of the one before, in order.
void TakeInGroups(MathcadTable& table, RecordSteps& steps) {
    TableLineReader& reader = MathcadTableAccess::Of(table).Lines();
    LayoutLineTaker layoutLines(reader, steps);
    RecordGroupParser parser;
    bool parsing = false;     // a group under way, to be decided on
    bool layoutNext = false;  // and a line in the layout after it
    TableLine line;
    for (;;) {
        // The next group is read once the one under way is parsed: reading
        // may move the text its lines are in.
        RecordGroupParser::Group parsed{};
        if (parsing) parsed = parser.Wait();
        if (!parsing || layoutNext) {
            // Lines in the layout are taken here, after the group before
            // them: handing them to helpers would cost more than it saves.
            TakeRecords(parsed, steps);
            parsed = {};
            if (layoutNext) layoutLines.LayoutComes();
            parsing = layoutNext = false;
            if (layoutLines.Take()) continue;
        }
        const bool more = ReadTableLine(table, line);
        layoutLines.OthersTook();
        const bool grouped = more && line.whole;
        if (grouped) {
            // With it, the lines the reader holds whole already.
            std::vector<std::string_view>& group = parser.NextLines();
            group.push_back(line.text);
            TableLine next;
            while (group.size() < RecordGroupParser::kGroupLines && ReadBufferedTableLine(table, next)) {
                group.push_back(next.text);
            }
            // Whether lines in the layout follow, as far as the next line
            // tells: once a group, not for every line.
            const std::string_view unread = reader.Unread(0);
            double values[fixed::kColumns];
            layoutNext = fixed::ReadLayoutLine(unread.data(), unread.size(), values);
            parser.Start();
        }
        TakeRecords(parsed, steps);
        parsing = grouped;
        if (!more) break;
        if (!line.whole) {
            RecordDiagnostics diagnostics;
            steps.Take(ReadRecordInPieces(table, line, diagnostics), diagnostics);
        }
    }
}

}  // namespace

// The target starts the disk on each block as it is written, so the disk
// works while the table is read on.
void MakeOutput(MathcadTable& table, const OutputLineList::Sink& sink, const std::string& description,
                TableObserver* observer) {
    // Written behind where a second processor can take the writing.
    OutputLineList lines(
        sink, OutputCapacity(table),
        ProcessorsAllowed() > 1 ? OutputLineList::Writing::Behind : OutputLineList::Writing::OnThisThread);
    lines.AddLine(ForFile(FormatDescriptionLine(EncodeDescription(description).bytes)));
    RecordSteps steps(lines, observer);
    const bool large = MathcadTableAccess::Of(table).file.Facts().size >= kLargeTable;
    if (large && RecordGroupParser::HelpersForThisMachine() > 0) {
        TakeInGroups(table, steps);
    } else {
        TakeLineByLine(table, steps);
    }
    lines.Finish();
}

ConversionOutcome RunConversion(const ConversionValues& values, ConversionShell& shell,
                                const ConversionOptions& options) {
    shell.RefreshFormValues();

    if (values.targetFile.empty()) {
        shell.ShowMessage(text::kTargetNameMissing, MessageIcon::Warning);
        MakeCurrent(values.workDir);
        return ConversionOutcome::TargetNameMissing;
    }

    RunDetails ignored;
    RunDetails& details = options.details ? *options.details : ignored;
    TableNotOpened notOpened;
    std::optional<MathcadTable> table = OpenMathcadTable(values.workDir, &notOpened);
    if (!table) {
        details.reasonPath = std::move(notOpened.path);
        details.reason = std::move(notOpened.reason);
        shell.ShowMessage(text::kTableNotFound, MessageIcon::Warning);
        MakeCurrent(values.workDir);
        return ConversionOutcome::TableNotFound;
    }
    TableObserver* const observer = options.observer;
    if (observer) observer->OnTableOpened(table->fileName());

    files::SystemError openError;
    std::optional<TargetFile> target =
        options.toStandardOutput
            ? TargetFile::OpenStandardOutput(observer && observer->MayDeclineToWrite())
            : TargetFile::Open(values.targetFile, MathcadTableAccess::Of(*table).protectedFile, openError);
    if (!target) {
        details.reasonPath = files::AbsolutePath(values.targetFile);
        details.reason = openError.reason;
        shell.ShowMessage(std::string(text::kCannotOpenTargetBefore) + values.targetFile + text::kCannotOpenTargetAfter,
                          MessageIcon::Warning);
        MakeCurrent(values.workDir);
        table->Close();
        return ConversionOutcome::TargetNotOpened;
    }

    MakeOutput(
        *table, [&](const char* data, std::size_t size) { target->Write(data, size); }, values.description, observer);
    table->Close();
    if (observer && !observer->ProceedToWrite()) {
        target->Discard();
        MakeCurrent(values.workDir);
        return ConversionOutcome::Withheld;
    }
    // Once the new file is in place the run has succeeded: what it says
    // then is made ready first, so that nothing after the replace can fail.
    const std::string complete = text::kConversionComplete;
    std::string targetPath = files::AbsolutePath(values.targetFile);
    details.notDurableReason.reserve(256);
    details.notDurable = target->Commit(details.notDurableReason);
    if (details.notDurable) details.reasonPath.swap(targetPath);
    try {
        shell.ShowMessage(complete, MessageIcon::None);
    } catch (const std::bad_alloc&) {
        // The box could not be shown; the file is converted all the same.
    }

    MakeCurrent(values.workDir);
    // Last: closing the window may destroy the form that holds the values.
    shell.CloseMainWindow();
    return ConversionOutcome::Completed;
}

}  // namespace quildor
