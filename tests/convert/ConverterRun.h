#pragma once
// punctilla-convert run as a program by the tests, in a temporary folder.

#include "../tables/TempFolder.h"

#include <cstdlib>
#include <string>

#include <sys/wait.h>

struct ConverterRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs a shell command in `dir` in which $CONVERT names the converter; its
// standard error goes to stderr.bin, and its standard output to stdout.bin
// unless the command sends it elsewhere.
inline ConverterRun RunConverterCommand(const TempFolder& dir, const std::string& command) {
    const std::string cmd = "cd '" + dir.path().string() + "' && CONVERT='" PUNCTILLA_CONVERT_EXE "' && { " +
                            command + " ; } > stdout.bin 2> stderr.bin";
    const int status = std::system(cmd.c_str());
    ConverterRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = dir.Read("stdout.bin");
    r.err = dir.Read("stderr.bin");
    return r;
}

// Runs the converter with `args` (already shell-safe), feeding `input` on stdin.
inline ConverterRun RunConverter(const TempFolder& dir, const std::string& args, const std::string& input = "") {
    dir.Write("stdin.bin", input);
    return RunConverterCommand(dir, "\"$CONVERT\" " + args + " < stdin.bin");
}
