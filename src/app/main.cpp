#include "main/bmQV71SQ.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!qv::Main())
        return 0; // another instance runs: end silently
    return qv::RunProgram();
}
