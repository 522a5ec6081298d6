#pragma once

#include <QLineEdit>

namespace quildor::shell {

// An edit box of a template that has it disabled: it shows its text greyed,
// takes no focus and no input, and a screen reader hears it as a text that
// is neither editable nor focusable (Qt's own accessible edit box is always
// editable, whatever the box allows).
class DisabledBox : public QLineEdit {
    Q_OBJECT
public:
    DisabledBox(const QString& text, QWidget* parent);
};

}  // namespace quildor::shell
