#include "quildor/conversion_run.h"

#include <algorithm>
#include <optional>

#include "file_layer.h"
#include "fitting_data_line.h"
#include "long_line_parser.h"
#include "mathcad_table_impl.h"
#include "output_line_queue.h"
#include "quildor/description_text.h"
#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "quildor/messages.h"
#include "quildor/rebar_format.h"
#include "quildor/table_warnings.h"
#include "quildor/unit_headers.h"
#include "target_file.h"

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

// The record of the next table line, held whole or taken in pieces.
ReinforcementRecord ReadRecord(MathcadTable& table, const TableLine& line, RecordDiagnostics* diagnostics) {
    if (line.whole) {
        return diagnostics ? ParseReinforcementRecord(line.text, *diagnostics) : ParseReinforcementRecord(line.text);
    }
    LongLineParser parser;
    parser.Feed(line.text);
    std::string_view piece;
    while (ReadTableLinePiece(table, piece)) {
        if (!parser.Done()) parser.Feed(piece);
    }
    ReinforcementRecord record;
    RecordDiagnostics ignored;
    parser.Finish(record, diagnostics ? *diagnostics : ignored);
    return record;
}

// Makes every line of the rebar input file from the table, in order, and
// writes each into the target as soon as no later line can change it.
void WriteOutput(MathcadTable& table, TargetFile& target, const std::string& description,
                 TableObserver* observer) {
    // The lines are made and written on threads of their own while the
    // table is read.
    OutputLineQueue lines([&](const char* data, std::size_t size) { target.Write(data, size); },
                          OutputLineQueue::kBatchRecords, OutputCapacity(table));
    lines.AddLine(ForFile(FormatDescriptionLine(EncodeDescription(description).bytes)));

    bool headerAdded[kUnitCount] = {};
    std::size_t headersLeft = kUnitCount;
    double carriedLineCode = 0;
    double carriedUnitKey = 0;
    RecordDiagnostics diagnostics;
    std::size_t lineNumber = 0;
    TableLine line;

    while (ReadTableLine(table, line)) {
        ++lineNumber;
        ReinforcementRecord record = ReadRecord(table, line, observer ? &diagnostics : nullptr);
        // A line code of exactly -1 continues the record before it: it takes
        // that record's code and key, and both lines are marked.
        const bool continuation = record.lineCode == -1;
        if (continuation) {
            record.lineCode = carriedLineCode;
            record.unitKey = carriedUnitKey;
            lines.MarkCurrentLine();
        }
        // Once every unit has its header, no key needs looking up.
        const std::size_t unit = headersLeft > 0 ? FindUnitHeader(record.unitKey) : kUnitCount;
        if (unit < kUnitCount && !headerAdded[unit]) {
            lines.AddLine(ForFile(std::string(UnitHeaderTable[unit].text) + "\n"));
            headerAdded[unit] = true;
            --headersLeft;
        }
        lines.AddDataLine(record);
        if (continuation) lines.MarkCurrentLine();
        carriedLineCode = record.lineCode;
        carriedUnitKey = record.unitKey;

        if (observer) {
            const std::uint32_t overflowing =
                OwnOverflowingFields(DataLineFits(record) ? 0 : OverflowingFields(record), continuation);
            if (overflowing != 0 || diagnostics.stopOffset != std::string_view::npos ||
                diagnostics.extraNumberOffset != std::string_view::npos) {
                observer->OnSuspectLine(lineNumber, record, continuation, diagnostics, overflowing);
            }
        }
    }
    lines.Finish();
}

}  // namespace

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
    std::optional<MathcadTable> table = OpenMathcadTable(values.workDir, &details.reason);
    if (!table) {
        details.reasonPath = files::AbsolutePath(MathcadTablePath(values.workDir));
        shell.ShowMessage(text::kTableNotFound, MessageIcon::Warning);
        MakeCurrent(values.workDir);
        return ConversionOutcome::TableNotFound;
    }
    TableObserver* const observer = options.observer;
    if (observer) observer->OnTableOpened(table->fileName());

    files::SystemError openError;
    std::optional<TargetFile> target =
        options.toStandardOutput ? TargetFile::OpenStandardOutput(observer && observer->MayDeclineToWrite())
                                 : TargetFile::Open(values.targetFile, *table, openError);
    if (!target) {
        details.reasonPath = files::AbsolutePath(values.targetFile);
        details.reason = openError.reason;
        shell.ShowMessage(std::string(text::kCannotOpenTargetBefore) + values.targetFile +
                              text::kCannotOpenTargetAfter,
                          MessageIcon::Warning);
        MakeCurrent(values.workDir);
        table->Close();
        return ConversionOutcome::TargetNotOpened;
    }

    WriteOutput(*table, *target, values.description, observer);
    table->Close();
    if (observer && !observer->ProceedToWrite()) {
        target->Discard();
        MakeCurrent(values.workDir);
        return ConversionOutcome::Withheld;
    }
    target->Commit(details.notDurableReason);
    if (!details.notDurableReason.empty()) details.reasonPath = files::AbsolutePath(values.targetFile);
    shell.ShowMessage(text::kConversionComplete, MessageIcon::None);

    MakeCurrent(values.workDir);
    // Last: closing the window may destroy the form that holds the values.
    shell.CloseMainWindow();
    return ConversionOutcome::Completed;
}

}  // namespace quildor
