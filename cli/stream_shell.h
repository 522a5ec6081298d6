#pragma once

#include "quildor/conversion_shell.h"

// The run's shell on a terminal: every message goes to standard error.
class StreamShell : public quildor::ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string& text, quildor::MessageIcon icon) override;
    void CloseMainWindow() override {}
};
