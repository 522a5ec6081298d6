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
#include "resources.h"
#include "window_rules.h"

namespace {

// Whether two paths name the same file, as Windows compares names.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    // Only the text of the full paths is compared, without opening the files, so two links to one
    // file count as different.
    const auto full = [](const std::wstring& path) {
        std::wstring result(MAX_PATH, L'\0');
        DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(result.size()), result.data(), nullptr);
        // A buffer that is too small makes the call return the size needed, terminator included:
        // for 300 the buffer grows to 300 and the second call returns 299.
        if (length >= result.size()) {
            result.resize(length);
            length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(result.size()), result.data(), nullptr);
        }
        // Zero, for a failed call, or a length that still does not fit leaves the result empty,
        // and the path is then compared as given.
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

// After Run this is a second pass through ExitInstance, which finds the pointers already empty.
CQuildorApp::~CQuildorApp() { ExitInstance(); }

int CQuildorApp::Run(int showCommand) {
    // Kept before InitInstance, because ShowMainWindow reads it for the first showing.
    m_showCommand = showCommand;
    // Today's common controls, as the manifest asks for them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    InitInstance();
    // Without a main window nothing would post the quit message, and the loop would wait for ever.
    if (m_frame && m_frame->GetSafeHwnd()) {
        MSG message;
        // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (PreTranslateMessage(message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return ExitInstance();
}

SingleDocTemplate CQuildorApp::CreateDocTemplate() { return SingleDocTemplate::Standard(IDR_MAIN); }

bool CQuildorApp::InitInstance() {
    // Set before OnFileNew, since MakeDocumentAndWindow takes its factories from the template.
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
    // Messages of other top-level windows, such as message boxes, pass through untouched.
    if (!frame || (message.hwnd != frame && !::IsChild(frame, message.hwnd))) return false;
    // The shortcut table comes before the form, whose IsDialogMessageW could otherwise take the
    // key. A disabled frame, as under a modal box, gets no shortcuts.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && m_frame->Accelerators() &&
        ::IsWindowEnabled(frame) && ::TranslateAcceleratorW(frame, m_frame->Accelerators(), &message))
        return true;
    return m_view && m_view->PreTranslateMessage(message);
}

void CQuildorApp::OnAppAbout() {
    CAboutDialog about;
    about.DoModal();
}

void CQuildorApp::OnAppExit() {
    if (m_frame && m_frame->GetSafeHwnd()) ::SendMessageW(m_frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

bool CQuildorApp::QueryEndSession() { return !m_document || m_document->SaveModified(); }

std::string CQuildorApp::TemplateString() const {
    return quildor::Utf8FromWide(quildor::shell::LoadResourceString(m_template.resourceId));
}

bool CQuildorApp::HasMainWindow() const { return m_frame && m_frame->GetSafeHwnd(); }

bool CQuildorApp::MakeDocumentAndWindow(const std::string& windowTitle) {
    // Everything is built in locals and moved into the members only when all of it has succeeded.
    // On failure the locals go in reverse order: form, frame, document.
    std::unique_ptr<CQuildorDoc> document = m_template.createDocument ? m_template.createDocument() : nullptr;
    std::unique_ptr<CMainFrame> frame = document && m_template.createFrame ? m_template.createFrame() : nullptr;
    if (!frame || !frame->LoadFrame(quildor::WideFromUtf8(windowTitle))) return false;
    std::unique_ptr<CQuildorView> view = m_template.createView ? m_template.createView() : nullptr;
    // The form is a child of the frame, so LoadFrame must have made the frame's window first.
    if (!view || !view->Create(frame->GetSafeHwnd())) return false;
    frame->SetView(view.get());
    m_document = std::move(document);
    m_frame = std::move(frame);
    m_view = std::move(view);
    return true;
}

void CQuildorApp::DropDocumentAndWindow() {
    m_view.reset();
    m_frame.reset();
    m_document.reset();
}

void CQuildorApp::ConnectMainWindow() {
    // The handlers capture this object, and m_frame is used unchecked: MakeDocumentAndWindow must
    // have succeeded before.
    m_frame->SetCommandHandler([this](int command) { OnCommand(command); });
    m_frame->SetCloseHandler([this] { OnCloseMainWindow(); });
    m_frame->SetEndSessionHandler([this] {
        if (QueryEndSession()) CloseDocument();
    });
    // The main window's end ends the message loop, with the value 0.
    m_frame->SetDestroyHandler([] { ::PostQuitMessage(0); });
    quildor::shell::SetMessageOwner(m_frame->GetSafeHwnd());
}

void CQuildorApp::SetDocumentTitle(const std::string& title) { m_document->SetTitle(quildor::WideFromUtf8(title)); }
bool CQuildorApp::NewDocument() { return m_document->OnNewDocument(); }
bool CQuildorApp::SaveModified() { return !m_document || m_document->SaveModified(); }
std::string CQuildorApp::DocumentPath() const { return quildor::Utf8FromWide(m_document->GetPathName()); }
void CQuildorApp::SetDocumentPath(const std::string& path) { m_document->SetPathName(quildor::WideFromUtf8(path)); }

bool CQuildorApp::OpenDocument(const std::string& path, std::string& error) {
    return m_document->OnOpenDocument(quildor::WideFromUtf8(path), error);
}

bool CQuildorApp::SameFile(const std::string& first, const std::string& second) const {
    return SamePath(quildor::WideFromUtf8(first), quildor::WideFromUtf8(second));
}

void CQuildorApp::UpdateForm() {
    if (m_view) m_view->OnInitialUpdate();
}

void CQuildorApp::ShowMainWindow(bool atStartUp) {
    // Start-up honours the show command given to Run; later SW_SHOW keeps the window's current
    // size and position.
    if (m_frame) m_frame->ActivateFrame(atStartUp ? m_showCommand : SW_SHOW);
}

std::optional<std::string> CQuildorApp::ChooseFileToOpen(const quildor::form::ChooserSettings& settings) {
    return quildor::shell::ChooseFile(m_frame->GetSafeHwnd(), settings);
}

void CQuildorApp::ShowWarning(const std::string& text) {
    quildor::shell::ShowMessage(text, quildor::MessageIcon::Warning);
}

void CQuildorApp::SaveDocument() {
    if (m_document) m_document->OnFileSave();
}

void CQuildorApp::OnCloseMainWindow() {
    // Never modified: the window may always close, and nothing is asked.
    if (m_document && !m_document->SaveModified()) return;
    CloseDocument();
}

void CQuildorApp::CloseDocument() {
    if (m_ended) return;
    // Set before the window is destroyed, so that a request arriving meanwhile returns at once.
    m_ended = true;
    // Cleared first, so that no later box is given a destroyed window as its owner.
    quildor::shell::SetMessageOwner(nullptr);
    const HWND frame = m_frame ? m_frame->GetSafeHwnd() : nullptr;
    if (!frame) return;
    ::ShowWindow(frame, SW_HIDE);
    // The form goes with the main window, whose end ends the message loop.
    ::DestroyWindow(frame);
}
