#pragma once
// Answers the program's message and input boxes in tests and keeps what was asked.

#include "platform/Prompt.h"

#include <QList>

namespace qvtest {

class ScriptedPrompt : public qv::PromptHandler {
public:
    ScriptedPrompt() { qv::Prompt::setHandler(this); }
    ~ScriptedPrompt() override { qv::Prompt::setHandler(nullptr); }

    // Queue the next answers; when the queue is empty a message box gets its
    // first button (OK / Yes ...), an input or file dialog gets "" (cancel).
    void answerButton(int button) { m_answers.append(qv::PromptAnswer{button, {}}); }
    void answerText(const QString &text) { m_answers.append(qv::PromptAnswer{qv::vbOK, text}); }

    qv::PromptAnswer answer(const qv::PromptRequest &r) override;

    QList<qv::PromptRequest> asked;  // every request, beeps included
    QList<qv::PromptRequest> messages() const;
    int beeps() const;
    void clear() { asked.clear(); }

private:
    QList<qv::PromptAnswer> m_answers;
};

} // namespace qvtest
