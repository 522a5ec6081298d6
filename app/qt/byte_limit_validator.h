#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace quildor::shell {

// The type-in limit of an edit box, counted in bytes of the UTF-8 text. A
// character typed past the limit is refused; of text pasted or dropped in,
// the whole characters that fit go in and the rest is refused. A text that
// the program put there past the limit stands, and may still be shortened.
class ByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    ByteLimitValidator(int limit, QLineEdit* box);

    int limit() const { return m_limit; }
    State validate(QString& input, int& position) const override;

private:
    int m_limit;
    QLineEdit* m_box;
    // The box's text before the edit at hand.
    QString m_before;
};

// Sets or replaces the box's type-in limit.
void SetTypeInLimit(QLineEdit* box, int limit);

}  // namespace quildor::shell
