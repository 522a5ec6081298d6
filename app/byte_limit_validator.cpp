/*
 * Measures the text in UTF-8 bytes, not characters: under a limit of 3, "aé" just fits.
 */
#include "byte_limit_validator.h"

#include <QLineEdit>

namespace quildor::shell {

ByteLimitValidator::ByteLimitValidator(int limit, QLineEdit* box)
    : QValidator(box), m_limit(limit), m_box(box) {}

QValidator::State ByteLimitValidator::validate(QString& input, int&) const {
    const qsizetype bytes = input.toUtf8().size();
    if (bytes <= m_limit) return Acceptable;
    const qsizetype before = m_box->text().toUtf8().size();
    return bytes < before ? Intermediate : Invalid;
}

void SetTypeInLimit(QLineEdit* box, int limit) {
    const QValidator* old = box->validator();
    box->setValidator(new ByteLimitValidator(limit, box));
    // setValidator leaves deleting the old validator to the caller; it goes only once the box has
    // the new one.
    delete old;
}

}  // namespace quildor::shell
