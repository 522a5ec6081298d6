#include "quildor/conversion_run.h"

#include <optional>

#include "quildor/description_text.h"
#include "quildor/mathcad_table.h"
#include "quildor/messages.h"
#include "quildor/output_line_list.h"
#include "quildor/rebar_format.h"
#include "file_layer.h"
#include "quildor/unit_headers.h"
#include "target_file.h"

namespace quildor {
namespace {

// Makes the stored directory current; one that is gone leaves it as it is.
void MakeCurrent(const std::string& directory) { files::EnterDirectory(directory); }

// Builds every line of the rebar input file from the table, in order.
OutputLineList BuildOutput(MathcadTable& table, const std::string& description,
                           TableObserver* observer) {
    OutputLineList lines;
    lines.AddLine(FormatDescriptionLine(EncodeDescription(description).bytes));

    bool headerAdded[kUnitCount] = {};
    double carriedLineCode = 0;
    double carriedUnitKey = 0;
    std::string tableLine;
    char dataLine[kMaxDataLineLength];
    RecordDiagnostics diagnostics;
    std::size_t lineNumber = 0;

    while (ReadTableLine(table, tableLine)) {
        ++lineNumber;
        ReinforcementRecord record = observer ? ParseReinforcementRecord(tableLine, diagnostics)
                                              : ParseReinforcementRecord(tableLine);
        // A line code of exactly -1 continues the record before it: it takes
        // that record's code and key, and both lines are marked.
        const bool continuation = record.lineCode == -1;
        if (continuation) {
            record.lineCode = carriedLineCode;
            record.unitKey = carriedUnitKey;
            lines.MarkCurrentLine();
        }
        const std::size_t unit = FindUnitHeader(record.unitKey);
        if (unit < kUnitCount && !headerAdded[unit]) {
            std::string header(UnitHeaderTable[unit].text);
            header.push_back('\n');
            lines.AddLine(header);
            headerAdded[unit] = true;
        }
        const std::size_t length = FormatDataLine(record, dataLine);
        if (continuation) dataLine[0] = 'V';
        lines.AddLine(std::string_view(dataLine, length));
        carriedLineCode = record.lineCode;
        carriedUnitKey = record.unitKey;

        if (observer) observer->OnTableLine(lineNumber, tableLine, record, continuation, diagnostics);
    }
    return lines;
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

    std::optional<MathcadTable> table = OpenMathcadTable(values.workDir);
    if (!table) {
        shell.ShowMessage(text::kTableNotFound, MessageIcon::Warning);
        MakeCurrent(values.workDir);
        return ConversionOutcome::TableNotFound;
    }

    if (options.observer) options.observer->OnTableOpened(table->fileName());

    std::optional<TargetFile> target = options.toStandardOutput
                                           ? TargetFile::OpenStandardOutput()
                                           : TargetFile::Open(values.targetFile, *table);
    if (!target) {
        shell.ShowMessage(std::string(text::kCannotOpenTargetBefore) + values.targetFile +
                              text::kCannotOpenTargetAfter,
                          MessageIcon::Warning);
        MakeCurrent(values.workDir);
        table->Close();
        return ConversionOutcome::TargetNotOpened;
    }

    {
        OutputLineList lines = BuildOutput(*table, values.description, options.observer);
        table->Close();
        if (options.observer && !options.observer->ProceedToWrite()) {
            MakeCurrent(values.workDir);
            return ConversionOutcome::Withheld;
        }
        target->Write(lines);
        target->Commit();
        shell.ShowMessage(text::kConversionComplete, MessageIcon::None);
    }  // the lines are released here

    MakeCurrent(values.workDir);
    // Last: closing the window may destroy the form that holds the values.
    shell.CloseMainWindow();
    return ConversionOutcome::Completed;
}

}  // namespace quildor
