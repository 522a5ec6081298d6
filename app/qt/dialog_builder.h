#pragma once

#include <QPushButton>
#include <vector>

#include "dialog_templates.h"
#include "dialog_units.h"

class QWidget;

namespace quildor::shell {

// A push button as the dialog manager runs it: Enter or the space bar press
// it while it has the focus, and its mnemonic presses it at once.
class DialogButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

// The controls of one template, created inside `parent`.
class DialogControls {
public:
    DialogControls(QWidget* parent, const res::DialogTemplate& dialogTemplate, const DialogUnits& units);

    // The control with this id; the first one for the shared static id.
    QWidget* Control(int id) const;
    // All controls in template order.
    const std::vector<QWidget*>& All() const { return m_controls; }

private:
    const res::DialogTemplate& m_template;
    std::vector<QWidget*> m_controls;
};

}  // namespace quildor::shell
