#pragma once
// Options that the program answers on standard output and then ends, before
// any window (or display) exists.

#include <QString>
#include <QStringList>

enum class InformationRequest { None, Help, Version };

// The first of --help (-h) and --version among the arguments (without the
// program name); "--" ends the options, so later arguments are file names.
InformationRequest InformationRequestOf(const QStringList &arguments);

// The first file name among the arguments (without the program name and
// after Qt has taken its own options): the first argument that is no option,
// or the first after "--". Empty when there is none.
QString FileArgumentOf(const QStringList &arguments);

// Usage text of --help.
QString HelpText();

// Answers --help or --version on standard output and returns the exit code,
// or returns -1 when the command line asks for neither.
int AnswerInformationRequest(int argc, char *argv[]);
