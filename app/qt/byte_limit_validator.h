#pragma once

#include <QString>
#include <QValidator>

#include "form_rules.h"

class QLineEdit;

namespace quildor::shell {

// The type-in limit of an edit box, counted as the form's field counts it
// (here in bytes of the UTF-8 text). A character typed past the limit is
// refused; of text pasted or dropped in, the whole characters that fit go in
// and the rest is refused. A text that the program put there past the limit
// is kept, and may still be shortened.
class ByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    ByteLimitValidator(form::Field field, std::size_t limit, QLineEdit* box);

    std::size_t limit() const { return m_limit; }
    State validate(QString& input, int& position) const override;

private:
    std::size_t Length(QStringView text) const;

    form::Field m_field;
    std::size_t m_limit;
    QLineEdit* m_box;
    // The box's text before the edit at hand.
    QString m_before;
};

// Sets or replaces the box's type-in limit.
void SetTypeInLimit(QLineEdit* box, form::Field field, std::size_t limit);

}  // namespace quildor::shell
