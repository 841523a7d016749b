// qv71-cipher: prints the settings-file form of a password (HQDBPWD, DBPWD,
// TCP_VNC_PWD) under the cipher key of a settings file, so that the value can
// be pasted into QV71SQ.INI.
//
//   qv71-cipher [--ini FILE]
//
// The password is read from standard input, never from the command line, where
// it would show in the process list and the shell's history: typed at a
// terminal (twice, not echoed) or as the first line of a pipe or file. The key
// is CipherKey of FILE (default QV71SQ.INI in the current folder; without that
// file, the built-in key). The value printed is the raw cipher text when it is
// plain printable ASCII, else its "HEX:" form, so it survives a copy from the
// terminal; the program reads both.

#include "core/basBase.h"
#include "core/basBaseCipher.h"
#include "platform/IniFile.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Whatever the cipher reports goes to standard error; no window is shown.
class StderrPrompt : public qv::PromptHandler {
public:
    qv::PromptAnswer answer(const qv::PromptRequest &r) override
    {
        if (r.kind == qv::PromptRequest::Message)
            std::fprintf(stderr, "qv71-cipher: %s\n", r.text.toLocal8Bit().constData());
        return {};
    }
};

int usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "qv71-cipher: %s\n", why);
    std::fprintf(stderr, "usage: qv71-cipher [--ini FILE]   (the password is read from standard input)\n");
    return 2;
}

// One line of standard input without its line end; false at end of input.
bool readLine(std::string &line)
{
    if (!std::getline(std::cin, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// The terminal as it was before the echo was turned off; put back on every
// way out, a signal's included (tcsetattr may be called from a handler).
termios g_saved{};
volatile sig_atomic_t g_echoOff = 0;

void restoreTerminal()
{
    if (g_echoOff) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        g_echoOff = 0;
    }
}

void onStopSignal(int sig)
{
    restoreTerminal();
    static const char why[] = "\nqv71-cipher: interrupted; nothing printed\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, why, sizeof why - 1);
    // Ends as the signal would have ended it.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Whether a password was read and is not empty; when not, says why.
bool given(bool read, const std::string &password)
{
    if (!read)
        std::fprintf(stderr, "qv71-cipher: no password: end of input; nothing printed\n");
    else if (password.empty())
        std::fprintf(stderr, "qv71-cipher: the password is empty; nothing printed\n");
    return read && !password.empty();
}

// Reads the password from a terminal without echo, asking twice. Stops at
// the end of input or an empty password, saying why.
bool readFromTerminal(std::string &password)
{
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(sig, &sa, nullptr);
    if (tcgetattr(STDIN_FILENO, &g_saved) == 0) {
        termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        g_echoOff = 1;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string again;
    std::fprintf(stderr, "Password: ");
    const bool read = readLine(password);
    std::fprintf(stderr, "\n");
    if (!read || password.empty()) {
        restoreTerminal();
        return given(read, password);
    }
    std::fprintf(stderr, "Password again: ");
    const bool ok = readLine(again);
    std::fprintf(stderr, "\n");
    restoreTerminal();
    if (!ok) {
        std::fprintf(stderr, "qv71-cipher: the password was not given again: end of input; nothing printed\n");
        return false;
    }
    if (password != again) {
        std::fprintf(stderr, "qv71-cipher: the two passwords differ; nothing printed\n");
        return false;
    }
    return true;
}

// The raw cipher text is pasted only when every character survives a terminal
// and the settings file alike; anything else goes in the hex form.
bool plainAscii(const QString &s)
{
    if (s.startsWith(QLatin1String("HEX:"), Qt::CaseInsensitive))
        return false;
    for (QChar c : s)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StderrPrompt prompt;
    qv::Prompt::setHandler(&prompt);

    QString ini = QStringLiteral("QV71SQ.INI");
    bool iniNamed = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ini") && i + 1 < args.size()) {
            ini = args[++i];
            iniNamed = true;
        } else if (args[i] == QLatin1String("-h") || args[i] == QLatin1String("--help")) {
            usage(nullptr);
            return 0;
        } else {
            return usage("the password is read from standard input, never from the command line");
        }
    }
    if (QFileInfo(ini).isFile()) {
        qv::LoadCipherSettings(ini);
        const bool own = !qv::GetIni(ini, QStringLiteral("PARAM"), QStringLiteral("CipherKey")).isEmpty();
        std::fprintf(stderr, "qv71-cipher: key: %s of %s\n", own ? "CipherKey" : "the built-in key, no CipherKey",
                     QFileInfo(ini).absoluteFilePath().toLocal8Bit().constData());
    } else if (iniNamed) {
        std::fprintf(stderr, "qv71-cipher: no settings file %s\n", ini.toLocal8Bit().constData());
        return 2;
    } else {
        qv::resetCipherSettings();
        std::fprintf(stderr, "qv71-cipher: key: the built-in key, no QV71SQ.INI in this folder\n");
    }

    std::string line;
    if (isatty(STDIN_FILENO) ? !readFromTerminal(line) : !given(readLine(line), line))
        return 1; // it said why
    const QString password = QString::fromLocal8Bit(line);
    bool ok = false;
    QString stored = qv::EncryptForIni(password, &ok);
    if (ok && !plainAscii(stored)) {
        stored = QStringLiteral("HEX:") + qv::HexOut(qv::Encrypt(password));
        ok = stored.size() <= qv::IniFile::MaxValueBytes;
    }
    if (!ok || stored.isEmpty()) {
        std::fprintf(stderr, "qv71-cipher: the password has no settings-file form (too long, or the key is unusable)\n");
        return 1;
    }
    std::printf("%s\n", stored.toLatin1().constData());
    return 0;
}
