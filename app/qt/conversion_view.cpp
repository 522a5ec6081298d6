/*
 * Holds the conversion form in a scroll area and joins it to the Qt side of the program. The
 * constructor builds the controls from the kConvertForm template, and a click on one of the two
 * buttons runs its command through RunCommand, with ShowFailure to report what goes wrong. The
 * other methods find controls by their id, or pass choosers, messages and questions on to the
 * shell, turning text between std::string and QString.
 */
#include "conversion_view.h"

#include <QLineEdit>
#include <QPushButton>

#include "data_exchange.h"
#include "dialog_builder.h"
#include "dialog_units.h"
#include "file_chooser.h"
#include "message_service.h"
#include "window_rules.h"
#include "resource.h"

CQuildorView::CQuildorView() : m_form(new QWidget) {
    const quildor::res::DialogTemplate& form = quildor::res::kConvertForm;
    const QFont font = quildor::shell::DialogFont(form.fontFace, form.fontPointSize);
    const quildor::shell::DialogUnits units(font);
    m_form->setFont(font);
    m_form->setFixedSize(units.ToPixels(QSize(form.cx, form.cy)));
    m_form->setObjectName(QStringLiteral("convertForm"));
    // Must come before the first GetDlgItem, which reads m_controls.
    m_controls = std::make_unique<quildor::shell::DialogControls>(m_form, form, units);

    setObjectName(QStringLiteral("conversionView"));
    // The scroll area owns the form from here on.
    setWidget(m_form);
    // The form keeps its fixed size; a smaller window scrolls it.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);

    auto* browse = qobject_cast<QPushButton*>(GetDlgItem(IDC_BROWSE));
    auto* convert = qobject_cast<QPushButton*>(GetDlgItem(IDC_CONVERT));
    // Qt does not support exceptions that leave a slot, so the command runs inside RunCommand.
    connect(browse, &QPushButton::clicked, this,
            [this] { quildor::form::RunCommand([this] { OnBrowse(); }, quildor::shell::ShowFailure); });
    connect(convert, &QPushButton::clicked, this,
            [this] { quildor::form::RunCommand([this] { OnConvert(); }, quildor::shell::ShowFailure); });

    // The first tab stop of the form takes the focus.
    GetDlgItem(IDC_TARGET_FILE)->setFocus(Qt::OtherFocusReason);
}

CQuildorView::~CQuildorView() = default;

QWidget* CQuildorView::GetDlgItem(int id) const { return m_controls->Control(id); }

// Null when the control is not a line edit.
QLineEdit* CQuildorView::EditBox(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)); }

std::unique_ptr<quildor::form::DataExchange> CQuildorView::MakeDataExchange(bool saveAndValidate) {
    // The lookup captures this view, so the exchange must not use it after the view is gone.
    return std::make_unique<quildor::shell::DataExchange>(saveAndValidate, [this](int id) { return GetDlgItem(id); });
}

std::optional<std::string> CQuildorView::RunChooser(const quildor::form::ChooserSettings& settings) {
    const std::optional<QString> chosen = quildor::shell::ChooseFile(window(), settings);
    // No choice stays an empty optional, distinct from an empty path.
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
}

void CQuildorView::ShowMessage(const std::string& text, quildor::MessageIcon icon) {
    quildor::shell::ShowMessage(text, icon);
}

bool CQuildorView::AskToConvertAnyway(const std::string& question) {
    return quildor::shell::AskYesNo(QString::fromStdString(question));
}

// The window's own close request; it ends the application.
void CQuildorView::CloseMainWindow() { window()->close(); }
