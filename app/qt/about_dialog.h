#pragma once

#include <QDialog>

class QWidget;

// The About box IDD_ABOUT: the icon, the name with the version, one sentence
// on what the program does, and OK.
class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    // Without a parent the box belongs to the application's main window.
    explicit CAboutDialog(QWidget* parent = nullptr);
    ~CAboutDialog() override;

    // Shows the box modally at its template place and returns how it ended:
    // Accepted for OK or Enter, Rejected for Escape or the close button.
    int DoModal();

    // The control at this place in the template (1 to 4).
    QWidget* TemplateControl(int number) const;

private:
    QWidget* m_controls[4] = {};
};
