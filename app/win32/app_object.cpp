#include "app_object.h"

#include <commctrl.h>

#include "about_dialog.h"
#include "conversion_view.h"
#include "document.h"
#include "file_chooser.h"
#include "main_frame.h"
#include "message_service.h"
#include "quildor/wide_text.h"
#include "resource.h"
#include "window_rules.h"

std::wstring SingleDocTemplate::StringField(int index) const {
    const std::wstring text = quildor::shell::LoadResourceString(resourceId);
    std::size_t start = 0;
    for (int field = 0; field < index; ++field) {
        const std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) return {};
        start = end + 1;
    }
    return text.substr(start, text.find(L'\n', start) - start);
}

namespace {

// Whether two paths name the same file, as Windows compares names.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    const auto full = [](const std::wstring& path) {
        std::wstring result(MAX_PATH, L'\0');
        DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(result.size()), result.data(), nullptr);
        if (length >= result.size()) {
            result.resize(length);
            length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(result.size()), result.data(), nullptr);
        }
        result.resize(length < result.size() ? length : 0);
        return result.empty() ? path : result;
    };
    const std::wstring first = full(a);
    const std::wstring second = full(b);
    return ::CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                  static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

CQuildorApp::CQuildorApp() = default;

CQuildorApp::~CQuildorApp() { ExitInstance(); }

int CQuildorApp::Run(int showCommand) {
    m_showCommand = showCommand;
    // Today's common controls, as the manifest asks for them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    InitInstance();
    if (m_frame && m_frame->GetSafeHwnd()) {
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (PreTranslateMessage(message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return ExitInstance();
}

SingleDocTemplate CQuildorApp::CreateDocTemplate() {
    SingleDocTemplate docTemplate;
    docTemplate.resourceId = IDR_MAIN;
    docTemplate.createDocument = [] { return std::make_unique<CQuildorDoc>(); };
    docTemplate.createFrame = [] { return std::make_unique<CMainFrame>(); };
    docTemplate.createView = [] { return std::make_unique<CQuildorView>(); };
    return docTemplate;
}

bool CQuildorApp::InitInstance() {
    m_template = CreateDocTemplate();
    OnFileNew();
    return true;
}

int CQuildorApp::ExitInstance() {
    quildor::shell::SetMessageOwner(nullptr);
    m_view.reset();
    m_frame.reset();
    m_document.reset();
    return 0;
}

bool CQuildorApp::PreTranslateMessage(MSG& message) {
    const HWND frame = m_frame ? m_frame->GetSafeHwnd() : nullptr;
    if (!frame || (message.hwnd != frame && !::IsChild(frame, message.hwnd))) return false;
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && m_frame->Accelerators() &&
        ::IsWindowEnabled(frame) && ::TranslateAcceleratorW(frame, m_frame->Accelerators(), &message))
        return true;
    return m_view && m_view->PreTranslateMessage(message);
}

void CQuildorApp::OnAppAbout() {
    CAboutDialog about;
    about.DoModal();
}

bool CQuildorApp::HasDocument() const { return m_document != nullptr; }

void CQuildorApp::SaveDocument() {
    if (m_document) m_document->OnFileSave();
}

void CQuildorApp::ShowStartUpFailure(const std::string& text) {
    quildor::shell::ShowMessage(text, quildor::MessageIcon::Warning);
}

void CQuildorApp::OnFileOpen() {
    if (!m_frame || !m_frame->GetSafeHwnd()) return;
    const std::optional<std::string> chosen =
        quildor::shell::ChooseFile(m_frame->GetSafeHwnd(), quildor::form::OpenDocumentChooser());
    if (!chosen || !m_document || !m_document->SaveModified()) return;
    const std::wstring path = quildor::WideFromUtf8(*chosen);
    if (!m_document->GetPathName().empty() && SamePath(path, m_document->GetPathName())) {
        m_frame->ActivateFrame(SW_SHOW);
        return;
    }
    std::string error;
    if (!m_document->OnOpenDocument(path, error)) {
        quildor::shell::ShowMessage(error, quildor::MessageIcon::Warning);
        return;
    }
    RenewDocument(&path);
}

void CQuildorApp::OnAppExit() {
    if (m_frame && m_frame->GetSafeHwnd()) ::SendMessageW(m_frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

bool CQuildorApp::QueryEndSession() { return !m_document || m_document->SaveModified(); }

bool CQuildorApp::CreateDocumentAndWindow() {
    std::unique_ptr<CQuildorDoc> document = m_template.createDocument ? m_template.createDocument() : nullptr;
    std::unique_ptr<CMainFrame> frame = document && m_template.createFrame ? m_template.createFrame() : nullptr;
    if (!frame || !frame->LoadFrame(m_template.StringField(0))) return false;
    std::unique_ptr<CQuildorView> view = m_template.createView ? m_template.createView() : nullptr;
    if (!view || !view->Create(frame->GetSafeHwnd())) return false;
    frame->SetView(view.get());
    document->SetTitle(m_template.StringField(1));
    if (!document->OnNewDocument()) return false;

    m_document = std::move(document);
    m_frame = std::move(frame);
    m_view = std::move(view);
    m_frame->SetCommandHandler([this](int command) { OnCommand(command); });
    m_frame->SetCloseHandler([this] { OnCloseMainWindow(); });
    m_frame->SetEndSessionHandler([this] {
        if (QueryEndSession()) CloseDocument();
    });
    // The main window's end ends the message loop, with the value 0.
    m_frame->SetDestroyHandler([] { ::PostQuitMessage(0); });
    quildor::shell::SetMessageOwner(m_frame->GetSafeHwnd());

    m_view->OnInitialUpdate();
    m_frame->ActivateFrame(m_showCommand);
    return true;
}

void CQuildorApp::RenewDocument(const std::wstring* openedPath) {
    if (!m_document->SaveModified()) return;
    if (openedPath) {
        m_document->SetPathName(*openedPath);
    } else {
        m_document->SetTitle(m_template.StringField(1));
        if (!m_document->OnNewDocument()) return;
    }
    if (m_view) m_view->OnInitialUpdate();
    if (m_frame) m_frame->ActivateFrame(SW_SHOW);
}

void CQuildorApp::OnCloseMainWindow() {
    // Never modified: the window may always close, and nothing is asked.
    if (m_document && !m_document->SaveModified()) return;
    CloseDocument();
}

void CQuildorApp::CloseDocument() {
    if (m_ended) return;
    m_ended = true;
    quildor::shell::SetMessageOwner(nullptr);
    const HWND frame = m_frame ? m_frame->GetSafeHwnd() : nullptr;
    if (!frame) return;
    ::ShowWindow(frame, SW_HIDE);
    // The form goes with the main window, whose end ends the message loop.
    ::DestroyWindow(frame);
}
