#pragma once

#include <memory>
#include <string>

#include "files/file_layer.h"
#include "quildor/mathcad_table.h"

namespace quildor {

class TableLineReader;

struct MathcadTable::Impl {
    files::InputFile file;
    std::string fullPath;
    std::string fileName;
    // What a replacement must never overwrite: this file, under any name.
    files::ProtectedFile protectedFile;
    // The lines, once somebody reads them.
    std::unique_ptr<TableLineReader> reader;

    explicit Impl(files::InputFile opened);
    Impl(Impl&&) noexcept;
    Impl& operator=(Impl&&) noexcept;
    ~Impl();
    TableLineReader& Lines();
};

// The engine's own way to the table's parts, in place of a public one.
struct MathcadTableAccess {
    static MathcadTable::Impl& Of(MathcadTable& table) { return *table.m_impl; }
    static const MathcadTable::Impl& Of(const MathcadTable& table) { return *table.m_impl; }
};

}  // namespace quildor
