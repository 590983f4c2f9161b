// The stand-in speech server as a process of its own, so that a test can
// stop it (SIGSTOP) as a stuck speech-dispatcher is stopped.
//
//   stand_in_speechd SOCKET [--end-after MS] [--log FILE] [--trace FILE]
//
// Listens on SOCKET until SIGTERM; every message ends MS milliseconds after
// it came (as if spoken, default 200); each text is also written to the log
// FILE, and every command, text, end and cancel with its time to the trace
// FILE (StandInSpeechServer::traceTo).

#include <signal.h>

#include <cstring>

#include "StandInSpeechServer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: stand_in_speechd SOCKET [--end-after MS] [--log FILE] [--trace FILE]\n");
        return 2;
    }
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    int endAfter = 200;
    std::string log, trace;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--end-after") == 0) endAfter = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--log") == 0) log = argv[i + 1];
        else if (std::strcmp(argv[i], "--trace") == 0) trace = argv[i + 1];
    }
    StandInSpeechServer server(argv[1]);
    if (endAfter > 0) server.endAfter(std::chrono::milliseconds(endAfter));
    if (!log.empty()) server.logTextsTo(log);
    if (!trace.empty()) server.traceTo(trace);
    int signal = 0;
    sigwait(&quit, &signal);
    return 0;
}
