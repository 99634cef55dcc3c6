// What frames, splitters and views share: runtime classes that make a window object by class,
// the creation context that carries the document and the view class to the windows a frame
// makes, the document, and the message that starts a view's life.
#pragma once

#include "platform/ui/WinDefs.h"

#include <string>

class CWnd;
class CView;
class CFrameWnd;
class CDocument;

// Sent to every view of a frame once the frame has made its windows (InitialUpdateFrame).
inline constexpr UINT WM_INITIALUPDATE = 0x0364;

// A window class that can be made by name at run time (a view or pane that a splitter creates).
struct CRuntimeClass {
    const char* m_lpszClassName;
    CWnd* (*m_pfnCreateObject)();
    CWnd* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define DECLARE_DYNCREATE(class_name)                                                                        \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    static CWnd* CreateObject();

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    const CRuntimeClass class_name::class##class_name { #class_name, &class_name::CreateObject };            \
    CWnd* class_name::CreateObject() {                                                                       \
        return new class_name;                                                                               \
    }

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
    CView* m_pLastView = nullptr;
};

// The data behind a frame's views. Commands the views do not take are offered to the document
// before the frame.
class CDocument {
public:
    virtual ~CDocument() = default;
    virtual BOOL OnNewDocument() { return TRUE; }
    // TRUE when the document handled the command (id, notification code).
    virtual BOOL OnCmdMsg(UINT id, int code) {
        (void)id;
        (void)code;
        return FALSE;
    }
    const std::string& GetTitle() const { return m_title; }
    virtual void SetTitle(const std::string& title) { m_title = title; }

private:
    std::string m_title;
};
