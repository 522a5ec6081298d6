/*
 * Carries one pass of the form's data exchange to and from Qt line edits. Each override asks the
 * lookup for the widget with the given id and casts it to QLineEdit. An id without a line edit
 * reads as empty text and is passed over by the other overrides.
 */
#include "data_exchange.h"

#include <QLineEdit>
#include <QString>

#include "byte_limit_validator.h"
#include "message_service.h"

namespace quildor::shell {

DataExchange::DataExchange(bool saveAndValidate, ControlLookup controls)
    : form::DataExchange(saveAndValidate), m_controls(std::move(controls)) {}

std::string DataExchange::BoxText(int id) {
    auto* box = qobject_cast<QLineEdit*>(m_controls(id));
    return box ? box->text().toStdString() : std::string();
}

void DataExchange::SetBoxText(int id, const std::string& utf8) {
    auto* box = qobject_cast<QLineEdit*>(m_controls(id));
    if (!box) return;
    box->setText(QString::fromStdString(utf8));
    // As an edit control shows new text: from its beginning.
    box->setCursorPosition(0);
}

void DataExchange::SetTypeInLimit(int id, form::Field field, std::size_t limit) {
    // The qualified name picks the namespace's free function; unqualified, it would find this
    // member instead.
    if (auto* box = qobject_cast<QLineEdit*>(m_controls(id))) shell::SetTypeInLimit(box, field, limit);
}

void DataExchange::ShowLimitMessage(const std::string& text) { ShowMessage(text, MessageIcon::Warning); }

void DataExchange::FocusAndSelectAll(int id) {
    auto* box = qobject_cast<QLineEdit*>(m_controls(id));
    if (!box) return;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

}  // namespace quildor::shell
