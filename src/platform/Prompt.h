#pragma once
// Every message box, input box, file dialog and beep of the system goes
// through this seam, so tests can answer them and read what was asked.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace qv {

// Answers and styles keep the values of the classic message-box API, since
// callers compare the answer with them and combine buttons, icon and default
// button with "|" (plain ints, so the combination is one value).
inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
                     vbRetryCancel = 5;
inline constexpr int vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512;
inline constexpr int vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7;
// A question (two or three buttons) closed without a button pressed: by its
// close box or by the end of the program (a signal). It is no one's answer,
// so a caller runs neither branch. A box with one button answers vbOK.
inline constexpr int vbClosed = 0;

// What was asked, as the answerer sees it.
struct PromptRequest {
    enum Kind { Message, Input, OpenFile, SaveFile, Beep } kind = Message;
    QString text;      // message or input prompt
    QString title;
    int style = 0;     // buttons | icon | default button (Message)
    QString value;     // default text (Input), start path (files)
    QString filter;    // file dialogs
};

struct PromptAnswer {
    int button = vbOK;      // Message
    QString text;           // Input and file dialogs: "" means cancelled
};

class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    virtual PromptAnswer answer(const PromptRequest &request) = 0;
};

class Prompt {
public:
    static const QString &appTitle(); // "QV71分店線上查詢作業"

    // A message box. An empty title means the application title. A question
    // closed without an answer gives vbClosed.
    static int msgBox(const QString &text, int style = vbOKOnly, const QString &title = {});
    // An input box: the typed text, or "" when cancelled.
    static QString inputBox(const QString &prompt, const QString &title = {}, const QString &def = {});
    static QString openFileName(const QString &title, const QString &startPath, const QString &filter);
    static QString saveFileName(const QString &title, const QString &startPath, const QString &filter);
    static void beep();

    // Install the answerer (tests); nullptr restores the real dialogs.
    static void setHandler(PromptHandler *handler);
    static PromptHandler *handler();
    // The window dialogs are parented to (optional).
    static void setParentWindow(QWidget *w);
};

} // namespace qv
