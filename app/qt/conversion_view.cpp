#include "conversion_view.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>
#include <system_error>

#include "command_guard.h"
#include "data_exchange.h"
#include "dialog_builder.h"
#include "dialog_units.h"
#include "file_chooser.h"
#include "message_service.h"
#include "quildor/conversion_run.h"
#include "resource.h"

namespace {

// The table's name as the form appends it to the stored directory.
constexpr const char* kTableSuffix = "/reinf.prn";
constexpr const char* kDefaultTarget = "reinf.inp";
constexpr int kDescriptionLimit = 78;
constexpr int kTargetLimit = 255;

// The process's current directory, whole, whatever its length.
std::optional<std::string> CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    return directory.string();
}

// What the conversion run needs of the window while the form drives it.
class FormShell : public quildor::ConversionShell {
public:
    explicit FormShell(CQuildorView& view) : m_view(view), m_window(view.window()) {}

    void RefreshFormValues() override { m_view.UpdateData(true); }

    void ShowMessage(const std::string& text, quildor::MessageIcon icon) override {
        quildor::shell::ShowMessage(text, icon);
    }

    // The window's own close request; it ends the application.
    void CloseMainWindow() override { m_window->close(); }

private:
    CQuildorView& m_view;
    QWidget* m_window;
};

quildor::shell::FileChooserSettings BrowseSettings() {
    quildor::shell::FileChooserSettings settings;
    settings.filters = {{QStringLiteral("Input Files (*.inp)"), QStringLiteral("*.inp")},
                        {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")}};
    settings.initialName = QStringLiteral("*.inp");
    settings.defaultSuffix = QStringLiteral("inp");
    settings.mustExist = false;
    return settings;
}

}  // namespace

CQuildorView::CQuildorView() : m_form(new QWidget) {
    // A directory that cannot be read any more stands for itself, so that
    // the table is still looked for where the program was started.
    m_szWorkDir = CurrentDirectory().value_or(".");
    const std::string sourcePath = m_szWorkDir + kTableSuffix;
    m_strDescription = "";
    m_strTargetFile = kDefaultTarget;
    m_strSourceFile = sourcePath;

    const quildor::res::DialogTemplate& form = quildor::res::kConvertForm;
    const QFont font = quildor::shell::DialogFont(form.fontFace, form.fontPointSize);
    const quildor::shell::DialogUnits units(font);
    m_form->setFont(font);
    m_form->setFixedSize(units.ToPixels(QSize(form.cx, form.cy)));
    m_form->setObjectName(QStringLiteral("convertForm"));
    m_controls = std::make_unique<quildor::shell::DialogControls>(m_form, form, units);

    setObjectName(QStringLiteral("conversionView"));
    setWidget(m_form);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);

    auto* browse = qobject_cast<QPushButton*>(GetDlgItem(IDC_BROWSE));
    auto* convert = qobject_cast<QPushButton*>(GetDlgItem(IDC_CONVERT));
    connect(browse, &QPushButton::clicked, this, [this] { quildor::shell::RunCommand([this] { OnBrowse(); }); });
    connect(convert, &QPushButton::clicked, this,
            [this] { quildor::shell::RunCommand([this] { OnConvert(); }); });

    // The first tab stop of the form takes the focus.
    GetDlgItem(IDC_TARGET_FILE)->setFocus(Qt::OtherFocusReason);
}

CQuildorView::~CQuildorView() = default;

QWidget* CQuildorView::GetDlgItem(int id) const { return m_controls->Control(id); }

QLineEdit* CQuildorView::EditBox(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)); }

void CQuildorView::OnInitialUpdate() { UpdateData(false); }

void CQuildorView::DoDataExchange(quildor::shell::DataExchange& exchange) {
    exchange.Text(IDC_DESCRIPTION, m_strDescription);
    exchange.MaxChars(IDC_DESCRIPTION, m_strDescription, kDescriptionLimit);
    exchange.Text(IDC_TARGET_FILE, m_strTargetFile);
    exchange.MaxChars(IDC_TARGET_FILE, m_strTargetFile, kTargetLimit);
    exchange.Text(IDC_SOURCE_FILE, m_strSourceFile);
}

bool CQuildorView::UpdateData(bool saveAndValidate) {
    quildor::shell::DataExchange exchange(saveAndValidate, [this](int id) { return GetDlgItem(id); });
    try {
        DoDataExchange(exchange);
    } catch (const quildor::shell::DataExchange::Stopped&) {
        return false;
    }
    return true;
}

void CQuildorView::OnBrowse() {
    // Taken again at every Browse, whatever the chooser then does.
    if (std::optional<std::string> directory = CurrentDirectory()) m_szWorkDir = *directory;

    const std::optional<QString> chosen = quildor::shell::ChooseFile(window(), BrowseSettings());
    if (!chosen) return;
    // The name alone: the chooser has made its folder current.
    m_strTargetFile = QFileInfo(*chosen).fileName().toStdString();
    UpdateData(false);
}

void CQuildorView::OnConvert() {
    FormShell shell(*this);
    const quildor::ConversionValues values{m_szWorkDir, m_strDescription, m_strTargetFile};
    // The run ends by closing the window; nothing of the form is used after.
    quildor::RunConversion(values, shell);
}
