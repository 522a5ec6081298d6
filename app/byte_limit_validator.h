#pragma once

#include <QValidator>

class QLineEdit;

namespace quildor::shell {

// The type-in limit of an edit box, counted in bytes of the UTF-8 text. An
// edit that would take the text past the limit is refused, typed or pasted;
// a text that already stands past it (put there by the program) may still
// be shortened.
class ByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    ByteLimitValidator(int limit, QLineEdit* box);

    int limit() const { return m_limit; }
    State validate(QString& input, int& position) const override;

private:
    int m_limit;
    QLineEdit* m_box;
};

// Sets or replaces the box's type-in limit.
void SetTypeInLimit(QLineEdit* box, int limit);

}  // namespace quildor::shell
