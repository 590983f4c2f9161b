// Processor time and peak memory of whole processes, two commands in turn.
//
//   process_time RUNS 'COMMAND A' 'COMMAND B'
//
// Each command is run by /bin/sh -c, RUNS times, A and B alternately (so a
// drift of the machine touches both alike), after one run of each not
// counted. Prints the median of user + system time and of the peak resident
// memory of each, and the ratio B / A of the medians. Times come from the
// kernel's accounting of the finished process (wait4), in microseconds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double cpu = 0;  // seconds
    long peakKib = 0;
};

Run RunOnce(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "process_time: \"%s\" ended with status %d\n", command.c_str(), status);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

template <class T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "uso: process_time RUNS 'COMANDO A' 'COMANDO B'\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string commands[2] = {argv[2], argv[3]};
    std::vector<double> cpu[2];
    std::vector<long> peak[2];
    RunOnce(commands[0]);
    RunOnce(commands[1]);
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 2; ++k) {
            const Run run = RunOnce(commands[k]);
            cpu[k].push_back(run.cpu);
            peak[k].push_back(run.peakKib);
        }
    }
    for (int k = 0; k < 2; ++k)
        std::printf("%c: %.4f s processor, %ld KiB peak (medians of %d)  %s\n", 'A' + k, Median(cpu[k]),
                    Median(peak[k]), runs, commands[k].c_str());
    std::printf("B / A: %.1f\n", Median(cpu[1]) / Median(cpu[0]));
    return 0;
}
