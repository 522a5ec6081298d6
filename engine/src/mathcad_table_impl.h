#pragma once

#include <string>
#include <vector>

#include "file_layer.h"
#include "quildor/mathcad_table.h"

namespace quildor {

struct MathcadTable::Impl {
    files::InputFile file;
    std::string fullPath;
    std::string fileName;
    // What a replacement must never overwrite: this file, under any name.
    files::ProtectedFile protectedFile;
    std::vector<char> buffer;
    std::size_t position = 0;
    std::size_t length = 0;
    bool dataEnded = false;  // end of file or a Ctrl-Z reached

    explicit Impl(files::InputFile opened) : file(std::move(opened)) {}
    // Refills the buffer; false when no data is left.
    bool Fill();
};

}  // namespace quildor
