#include "data_exchange.h"

#include <QLineEdit>
#include <QString>

#include "byte_limit_validator.h"
#include "message_service.h"
#include "quildor/messages.h"

namespace quildor::shell {

DataExchange::DataExchange(bool saveAndValidate, ControlLookup controls)
    : m_saveAndValidate(saveAndValidate), m_controls(std::move(controls)) {}

void DataExchange::Text(int id, std::string& value) {
    auto* box = qobject_cast<QLineEdit*>(m_controls(id));
    if (!box) return;
    if (m_saveAndValidate)
        value = box->text().toStdString();
    else {
        box->setText(QString::fromStdString(value));
        // As an edit control shows new text: from its beginning.
        box->setCursorPosition(0);
    }
}

void DataExchange::MaxChars(int id, const std::string& value, int limit) {
    auto* box = qobject_cast<QLineEdit*>(m_controls(id));
    if (!box) return;
    if (m_saveAndValidate && value.size() > static_cast<std::size_t>(limit)) {
        ShowMessage(QString::fromLatin1(text::kTooManyCharacters).arg(limit), MessageIcon::Warning);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        throw Stopped{};
    }
    SetTypeInLimit(box, limit);
}

}  // namespace quildor::shell
