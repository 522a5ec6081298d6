#pragma once

#include <utility>

namespace quildor::form {

// A function of the window that tests replace: the message box, the file
// chooser, the screen font's height. It holds the standard one and the one
// in use.
template <class Function>
class Replaceable {
public:
    explicit Replaceable(Function standard) : m_standard(std::move(standard)), m_current(m_standard) {}

    // Puts `replacement` in use, or the standard one again when it is
    // empty. Returns the one in use before.
    Function Replace(Function replacement) {
        Function previous = std::move(m_current);
        m_current = replacement ? std::move(replacement) : m_standard;
        return previous;
    }

    const Function& Current() const { return m_current; }

private:
    Function m_standard;
    Function m_current;
};

}  // namespace quildor::form
