#pragma once
// The remote-control viewer and ping of a store's address: argument lists,
// address checks and the viewer's password hand-over, without a window.
// Programs are started from an argument list, never through a shell.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

namespace RemoteTools {

// A host name (letters, digits, '-', dots; labels up to 63) or an IPv4/IPv6
// address; nothing else can reach an argument list.
bool isHostOrAddress(const QString &text);
// A port number 1..65535 written in digits only.
bool isPortNumber(const QString &text);

// The viewer settings (PARAM of the settings file):
//   VNCViewer      program, default "xtightvncviewer"
//   VNCViewerArgs  arguments separated by blanks, default "-autopass {host}::{port}";
//                  {host} and {port} are replaced, {pwfile} by a password file
//                  written for the viewer; "-autopass" makes the viewer read the
//                  password from its standard input.
struct ViewerSettings {
    QString program = QStringLiteral("xtightvncviewer");
    QString args = QStringLiteral("-autopass {host}::{port}");
    static ViewerSettings fromIni(const QString &iniFile);
};

// The argument list with the placeholders filled in; each setting word is one
// argument, so a replaced value can never become two.
QStringList viewerArguments(const ViewerSettings &s, const QString &host, const QString &port,
                            const QString &passwordFile = {});

// Whether the viewer takes the password on standard input (-autopass).
bool passwordOnStdin(const ViewerSettings &s);
bool passwordInFile(const ViewerSettings &s);

// Starts the viewer without waiting. The password goes in on standard input
// or in a file readable by the owner only, in a private temporary folder
// removed when the viewer ends. With an empty password nothing is handed over
// (the viewer asks). False and error set when it could not start.
bool startViewer(const ViewerSettings &s, const QString &host, const QString &port, const QString &password,
                 QString *error);

// The ping of one address: program "ping" (PARAM PingProgram), arguments
// "-c 4 -W 3 <address>". Runs while events go on; returns the exit code
// (negative: -1 not started, -2 killed at the deadline or crashed, -3 stopped
// because this program ends, with no output) and the program's output.
QStringList pingArguments(const QString &address);
int runPing(const QString &address, QString *output, int timeoutMs = 30000);
QString pingProgram();

} // namespace RemoteTools

} // namespace qv
