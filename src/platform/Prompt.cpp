#include "Prompt.h"

#include "ProgramEnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace qv {
namespace {

PromptHandler *g_handler = nullptr;

// What a box closed without a pressed button gives: a question (two or three
// buttons) no answer, a message its one button.
int unanswered(int style)
{
    return (style & 0x0F) == vbOKOnly || (style & 0x0F) > vbRetryCancel ? vbOK : vbClosed;
}
QPointer<QWidget> g_parent;

// The real dialogs, used when no answerer is installed.
class WidgetPrompt : public PromptHandler {
public:
    PromptAnswer answer(const PromptRequest &r) override
    {
        PromptAnswer a;
        switch (r.kind) {
        case PromptRequest::Beep:
            QApplication::beep();
            break;
        case PromptRequest::Message:
            a.button = messageBox(r);
            break;
        case PromptRequest::Input: {
            bool ok = false;
            QString t = QInputDialog::getText(g_parent, r.title, r.text, QLineEdit::Normal, r.value, &ok);
            a.text = ok ? t : QString();
            break;
        }
        case PromptRequest::OpenFile:
            a.text = QFileDialog::getOpenFileName(g_parent, r.title, r.value, r.filter);
            break;
        case PromptRequest::SaveFile:
            a.text = QFileDialog::getSaveFileName(g_parent, r.title, r.value, r.filter);
            break;
        }
        return a;
    }

private:
    static int messageBox(const PromptRequest &r)
    {
        QMessageBox box(g_parent);
        box.setWindowTitle(r.title);
        box.setText(r.text);
        switch (r.style & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton sb; int answer; };
        QList<B> buttons;
        switch (r.style & 0x0F) {
        case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbAbortRetryIgnore: buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}}; break;
        case vbYesNoCancel: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
        case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
        default: buttons = {{QMessageBox::Ok, vbOK}}; break;
        }
        QMessageBox::StandardButtons all;
        for (const B &b : buttons)
            all |= b.sb;
        box.setStandardButtons(all);
        int def = (r.style >> 8) & 0x3;
        if (def < buttons.size())
            box.setDefaultButton(buttons[def].sb);
        // Only a pressed button answers (Esc presses the cancelling one); the
        // close box, or the end closing the box, leaves the question unanswered.
        // The buttons' own signal: the box's closing may name its escape
        // button as clicked without any button having been pressed.
        int pressed = unanswered(r.style);
        for (const B &b : buttons)
            QObject::connect(box.button(b.sb), &QAbstractButton::clicked, &box, [&pressed, a = b.answer] { pressed = a; });
        box.exec();
        return pressed;
    }
};


PromptAnswer ask(const PromptRequest &r)
{
    // Once the program ends no question is put: a dialog opened now would
    // return at once, and what it returned would be no one's answer. Nor once
    // the end was asked for: no one may be there to answer.
    if (ProgramEnd::asksNothing()) {
        PromptAnswer none;
        none.button = unanswered(r.style);
        return none;
    }
    if (g_handler)
        return g_handler->answer(r);
    WidgetPrompt real;
    return real.answer(r);
}

} // namespace

const QString &Prompt::appTitle()
{
    static const QString title = QStringLiteral("QV71分店線上查詢作業");
    return title;
}

int Prompt::msgBox(const QString &text, int style, const QString &title)
{
    PromptRequest r;
    r.kind = PromptRequest::Message;
    r.text = text;
    r.style = style;
    r.title = title.isEmpty() ? appTitle() : title;
    return ask(r).button;
}

QString Prompt::inputBox(const QString &prompt, const QString &title, const QString &def)
{
    PromptRequest r;
    r.kind = PromptRequest::Input;
    r.text = prompt;
    r.title = title.isEmpty() ? appTitle() : title;
    r.value = def;
    return ask(r).text;
}

QString Prompt::openFileName(const QString &title, const QString &startPath, const QString &filter)
{
    PromptRequest r{PromptRequest::OpenFile, {}, title, 0, startPath, filter};
    return ask(r).text;
}

QString Prompt::saveFileName(const QString &title, const QString &startPath, const QString &filter)
{
    PromptRequest r{PromptRequest::SaveFile, {}, title, 0, startPath, filter};
    return ask(r).text;
}

void Prompt::beep()
{
    PromptRequest r;
    r.kind = PromptRequest::Beep;
    ask(r);
}

void Prompt::setHandler(PromptHandler *handler) { g_handler = handler; }
PromptHandler *Prompt::handler() { return g_handler; }
void Prompt::setParentWindow(QWidget *w) { g_parent = w; }

} // namespace qv
