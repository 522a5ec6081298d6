#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quildor::shell {

// One pass of a form's data exchange between its members and its boxes.
class DataExchange {
public:
    using ControlLookup = std::function<QWidget*(int id)>;
    DataExchange(bool saveAndValidate, ControlLookup controls);

    bool SaveAndValidate() const { return m_saveAndValidate; }

    // Show: the box takes the text. Take: the member takes the box's whole
    // text.
    void Text(int id, std::string& value);
    // Show: the box's type-in limit. Take: a member longer than `limit`
    // bytes shows the limit message, selects the box's text and ends the pass.
    void MaxChars(int id, const std::string& value, int limit);

    // Thrown by a failed check to end the pass; UpdateData catches it.
    struct Stopped {};

private:
    bool m_saveAndValidate;
    ControlLookup m_controls;
};

}  // namespace quildor::shell
