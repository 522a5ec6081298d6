#include "byte_limit_validator.h"

#include <QLineEdit>
#include <algorithm>

namespace quildor::shell {

ByteLimitValidator::ByteLimitValidator(form::Field field, std::size_t limit, QLineEdit* box)
    : QValidator(box), m_field(field), m_limit(limit), m_box(box), m_before(box->text()) {
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
}

std::size_t ByteLimitValidator::Length(QStringView text) const {
    return form::LimitLength(m_field, text.toUtf8().toStdString());
}

QValidator::State ByteLimitValidator::validate(QString& input, int& position) const {
    const std::size_t length = Length(input);
    if (length <= m_limit) return Acceptable;
    // Text set by the program leaves the box nothing to undo: it is kept.
    if (!m_box->isUndoAvailable()) return Intermediate;
    // A text already past the limit may be shortened.
    if (length <= Length(m_before)) return Intermediate;

    // What the edit put in ends at the cursor; the text after the cursor is
    // the end of the text before the edit, and what comes before the
    // insertion is the beginning of it.
    const QStringView text(input);
    const qsizetype tail = text.size() - position;
    if (position < 0 || tail < 0 || tail > m_before.size() || text.last(tail) != QStringView(m_before).last(tail))
        return Invalid;
    qsizetype head = 0;
    const qsizetype headLimit = std::min<qsizetype>(position, m_before.size() - tail);
    while (head < headLimit && text[head] == m_before[head]) ++head;
    // Never inside a surrogate pair.
    if (head > 0 && text[head - 1].isHighSurrogate()) --head;

    // Of what was put in, the whole characters that fit stay. The box then
    // takes the shortened text as new, which ends its undo history.
    const QStringView inserted = text.sliced(head, position - head);
    const std::size_t around = Length(text.first(head)) + Length(text.last(tail));
    const std::size_t room = m_limit > around ? m_limit - around : 0;
    const std::u16string_view insertedUnits(inserted.utf16(), std::size_t(inserted.size()));
    const qsizetype kept = qsizetype(form::FittingLength(m_field, insertedUnits, room));
    if (kept == 0) return Invalid;
    QString fitted = text.first(head).toString();
    fitted += inserted.first(kept);
    fitted += text.last(tail);
    input = fitted;
    position = int(head + kept);
    return Acceptable;
}

void SetTypeInLimit(QLineEdit* box, form::Field field, std::size_t limit) {
    const QValidator* old = box->validator();
    box->setValidator(new ByteLimitValidator(field, limit, box));
    delete old;
}

}  // namespace quildor::shell
