// Rookmarch: the executable. The session reads the command line, picks the backends and runs the
// frames; this loop only paces them.

#include "app/Session.h"

int main(int argc, char** argv) {
    rookmarch::app::Session session;
    if (auto code = session.Start(argc, argv)) return *code;
    while (session.Step()) session.WaitForNextFrame();
    return session.Finish();
}
