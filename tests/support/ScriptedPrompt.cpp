/*
 * Answers each prompt from the queued answers, else with the first button of its button set, and
 * records every request so tests can list the messages and count the beeps.
 */
#include "ScriptedPrompt.h"

namespace qvtest {

qv::PromptAnswer ScriptedPrompt::answer(const qv::PromptRequest &r)
{
    asked.append(r);
    // A beep gets an empty answer and never uses up a queued one.
    if (r.kind == qv::PromptRequest::Beep)
        return {};
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    qv::PromptAnswer a;
    switch (r.style & 0x0F) {
    case qv::vbAbortRetryIgnore: a.button = qv::vbAbort; break;
    case qv::vbYesNoCancel:
    case qv::vbYesNo: a.button = qv::vbYes; break;
    case qv::vbRetryCancel: a.button = qv::vbRetry; break;
    default: a.button = qv::vbOK; break;
    }
    return a;
}

QList<qv::PromptRequest> ScriptedPrompt::messages() const
{
    QList<qv::PromptRequest> out;
    for (const auto &r : asked)
        if (r.kind == qv::PromptRequest::Message)
            out.append(r);
    return out;
}

int ScriptedPrompt::beeps() const
{
    int n = 0;
    for (const auto &r : asked)
        n += r.kind == qv::PromptRequest::Beep;
    return n;
}

} // namespace qvtest
