// The Windows 3.x calls that Tolvex relies on, as our own platform provides them.
// Handles are 16 bits wide so that a window fits the high word of a long parameter;
// procedure addresses are native pointers.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef int BOOL;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

typedef uint16_t HANDLE;
typedef uint16_t HWND;
typedef uint16_t HINSTANCE;
typedef uint16_t HMODULE;
typedef uint16_t HGLOBAL;
typedef int16_t HFILE;

typedef uint16_t WPARAM;
typedef int32_t LPARAM;
typedef int32_t LRESULT;

typedef void (*FARPROC)(void);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC)(int code, WPARAM, LPARAM);

#define TRUE 1
#define FALSE 0

#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))

// ---- Messages ----
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_VSCROLL 0x0115
#define WM_USER 0x0400

// Notifications, in the high word of a WM_COMMAND long parameter.
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// Scroll codes, in the word parameter of WM_VSCROLL.
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// List box messages.
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_ERR (-1)

// ---- Styles ----
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L
#define BS_RADIOBUTTON 0x4L
#define BS_GROUPBOX 0x7L
#define BS_AUTORADIOBUTTON 0x9L
#define BS_TYPEMASK 0xFL

#define SS_LEFT 0x0L
#define SS_CENTER 0x1L
#define SS_RIGHT 0x2L

#define ES_LEFT 0x0L
#define ES_AUTOHSCROLL 0x80L
#define ES_NOHIDESEL 0x100L

#define LBS_NOTIFY 0x1L
#define LBS_SORT 0x2L
#define LBS_MULTIPLESEL 0x8L
#define LBS_USETABSTOPS 0x80L
#define LBS_WANTKEYBOARDINPUT 0x400L

#define SBS_VERT 0x1L

// ---- Dialog, module and resource descriptions (plain data handed to the platform) ----
enum ControlClass : uint8_t { CC_BUTTON, CC_EDIT, CC_STATIC, CC_LISTBOX, CC_SCROLLBAR };

struct DialogItemTemplate {
    WORD id;
    ControlClass cls;
    LPCSTR text;
    short x, y, cx, cy; // dialog units
    DWORD style;
};

struct DialogTemplate {
    LPCSTR name; // template name, upper case ("PANBAR")
    WORD resourceId;
    LPCSTR caption;
    short x, y, cx, cy; // dialog units
    DWORD style;
    LPCSTR fontName;
    WORD fontSize;
    const DialogItemTemplate* items;
    size_t itemCount;
};

struct StringResource {
    WORD id;
    LPCSTR text;
};

struct ExportEntry {
    LPCSTR name; // upper case, as in the module's name tables
    WORD ordinal;
    BOOL fixed;
    FARPROC address;
};

struct ModuleDescriptor {
    LPCSTR moduleName; // "TOLVEX"
    LPCSTR description;
    const ExportEntry* exports;
    size_t exportCount;
    const DialogTemplate* dialogs;
    size_t dialogCount;
    const StringResource* strings;
    size_t stringCount;
    int (*startup)(HINSTANCE instance); // runs at load; reports 1 on success
};

// A module hands its descriptor over while it is being loaded (from a static
// constructor). A module linked into the program itself registers the same way, and
// LoadLibrary then uses it without opening a shared object.
void RegisterModuleDescriptor(const ModuleDescriptor* module);

// ---- KERNEL ----
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block); // 0 on success
DWORD GlobalCompact(DWORD minFree);
DWORD GlobalSize(HGLOBAL block);

HINSTANCE LoadLibrary(LPCSTR name); // below 32: failure
void FreeLibrary(HINSTANCE instance);
FARPROC GetProcAddress(HINSTANCE instance, LPCSTR name); // name, or MAKEINTRESOURCE(ordinal)
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, int size,
                            LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_CREATE 0x1000
#define HFILE_ERROR ((HFILE)-1)

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    BYTE reserved[4];
    char szPathName[128];
};

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT mode);
UINT _lread(HFILE file, LPVOID buffer, UINT count);
UINT _lwrite(HFILE file, const void* buffer, UINT count);
LONG _llseek(HFILE file, LONG offset, int origin); // origin 0 start, 1 current, 2 end
HFILE _lclose(HFILE file);

UINT GetWindowsDirectory(LPSTR buffer, UINT size);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
UINT WinExec(LPCSTR commandLine, UINT show); // above 31: started

// The DOS change-directory call (function 3Bh): 0 on success, else a DOS error code.
int DosChangeDirectory(LPCSTR dosPath);

int wsprintf(LPSTR out, LPCSTR format, ...);
LPSTR lstrcat(LPSTR to, LPCSTR from);
LPSTR lstrcpy(LPSTR to, LPCSTR from);
int lstrlen(LPCSTR text);
LPSTR AnsiNext(LPCSTR text); // the next character: one UTF-8 sequence, else one byte
int lstrcmpi(LPCSTR a, LPCSTR b);

// ---- USER ----
#define IDOK 1
#define IDCANCEL 2
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_TYPEMASK 0x000F
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                          DLGPROC proc);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBoxIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc);
void EndDialog(HWND dialog, int result);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL ShowWindow(HWND window, int show);
HWND GetParent(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus(void);

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void MessageBeep(UINT type);

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int count);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
void SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, LPSTR buffer, int count);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL InvalidateRect(HWND window, const void* rect, BOOL erase);

// A native pointer is wider than a long parameter: a text handed through one
// (LB_ADDSTRING, LB_INSERTSTRING, LB_GETTEXT, WM_SETTEXT, WM_GETTEXT) travels as the
// 32-bit stand-in that PointerParam gives; the receiver turns it back with ParamPointer.
LPARAM PointerParam(const void* pointer); // 0 for null
void* ParamPointer(LPARAM param);         // null for 0 or an unknown stand-in

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last); // 0 when input has ended
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

#define DDL_READWRITE 0x0000
#define DDL_DIRECTORY 0x0010
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000
int DlgDirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes);
BOOL DlgDirSelect(HWND dialog, LPSTR out, int listId);

// Keyboard.
#define WH_KEYBOARD 2
#define HC_ACTION 0

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F5 0x74
#define VK_F16 0x7F
#define VK_NUMLOCK 0x90

// Returns the value that hands a keystroke on (the previous head of the chain).
HOOKPROC SetWindowsHook(int kind, HOOKPROC proc);
BOOL UnhookWindowsHook(int kind, HOOKPROC proc);
// Calls the rest of the chain after the hook that is running now.
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next);
short GetKeyState(int virtualKey); // negative while the key is down; bit 0 toggles
}
