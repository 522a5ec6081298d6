#include "byte_limit_validator.h"

#include <QLineEdit>
#include <algorithm>

namespace quildor::shell {
namespace {

qsizetype Utf8Size(QStringView text) { return text.toUtf8().size(); }

// How many UTF-16 units at the start of `text` make whole characters that
// together take at most `bytes` bytes; a surrogate pair is never split.
qsizetype FittingLength(QStringView text, qsizetype bytes) {
    qsizetype length = 0;
    while (length < text.size()) {
        const qsizetype units =
            text[length].isHighSurrogate() && length + 1 < text.size() && text[length + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype size = Utf8Size(text.sliced(length, units));
        if (size > bytes) break;
        bytes -= size;
        length += units;
    }
    return length;
}

}  // namespace

ByteLimitValidator::ByteLimitValidator(int limit, QLineEdit* box)
    : QValidator(box), m_limit(limit), m_box(box), m_before(box->text()) {
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
}

QValidator::State ByteLimitValidator::validate(QString& input, int& position) const {
    const qsizetype bytes = Utf8Size(input);
    if (bytes <= m_limit) return Acceptable;
    // Text set by the program leaves the box nothing to undo: it stands.
    if (!m_box->isUndoAvailable()) return Intermediate;
    // A text already past the limit may be shortened.
    if (bytes <= Utf8Size(m_before)) return Intermediate;

    // What the edit put in ends at the cursor; the text after the cursor is
    // the end of the text before the edit, and what stands before the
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
    const qsizetype room = m_limit - Utf8Size(text.first(head)) - Utf8Size(text.last(tail));
    const qsizetype kept = room > 0 ? FittingLength(inserted, room) : 0;
    if (kept == 0) return Invalid;
    QString fitted = text.first(head).toString();
    fitted += inserted.first(kept);
    fitted += text.last(tail);
    input = fitted;
    position = int(head + kept);
    return Acceptable;
}

void SetTypeInLimit(QLineEdit* box, int limit) {
    const QValidator* old = box->validator();
    box->setValidator(new ByteLimitValidator(limit, box));
    delete old;
}

}  // namespace quildor::shell
