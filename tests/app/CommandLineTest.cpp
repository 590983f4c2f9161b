// Which command lines the program answers with its help or version and ends.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: the arguments that follow the program name, and the request expected
// from them.
struct Case {
    QStringList arguments;
    InformationRequest expected;
};

// In these cases the first exact "--help", "-h" or "--version" decides, and any other argument is
// passed over. Nothing after "--" counts. A change of case or an added "=1" makes an argument no
// longer match an option.
TEST(InformationRequest, FirstOptionBeforeDoubleDashWins)
{
    const Case cases[] = {
        {{}, InformationRequest::None},
        {{QStringLiteral("iliade.8xt")}, InformationRequest::None},
        {{QStringLiteral("--help")}, InformationRequest::Help},
        {{QStringLiteral("-h")}, InformationRequest::Help},
        {{QStringLiteral("--version")}, InformationRequest::Version},
        {{QStringLiteral("iliade.8xt"), QStringLiteral("--version")}, InformationRequest::Version},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, InformationRequest::Version},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-h")}, InformationRequest::Help},
        // After "--" every argument is a file, also one named like an option.
        {{QStringLiteral("--"), QStringLiteral("--help")}, InformationRequest::None},
        {{QStringLiteral("-h"), QStringLiteral("--"), QStringLiteral("--version")}, InformationRequest::Help},
        // Look-alikes are not the options.
        {{QStringLiteral("--Help")}, InformationRequest::None},
        {{QStringLiteral("--version=1")}, InformationRequest::None},
        {{QStringLiteral("-help")}, InformationRequest::None},
    };
    // Each failure is tagged with the joined arguments, so the failing row can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(InformationRequestOf(c.arguments), c.expected) << c.arguments.join(u' ').toStdString();
}

struct FileCase {
    QStringList arguments;
    // An empty QString means no file name was found.
    QString expected;
};

// The first argument that does not start with a dash is taken, and a lone "-" counts as a name.
// After "--", the next argument is taken whatever it looks like. If nothing follows "--", the
// result is empty.
TEST(FileArgument, FirstNameThatIsNoOption)
{
    const FileCase cases[] = {
        {{}, QString()},
        {{QStringLiteral("iliade.8xt")}, QStringLiteral("iliade.8xt")},
        {{QStringLiteral("iliade.8xt"), QStringLiteral("odissea.8xt")}, QStringLiteral("iliade.8xt")},
        {{QStringLiteral("--qualcosa"), QStringLiteral("/tmp/canto 1.6xt")}, QStringLiteral("/tmp/canto 1.6xt")},
        {{QStringLiteral("-")}, QStringLiteral("-")},
        // After "--" every argument is a file, also one named like an option.
        {{QStringLiteral("--"), QStringLiteral("-h.8xt")}, QStringLiteral("-h.8xt")},
        {{QStringLiteral("--"), QStringLiteral("--")}, QStringLiteral("--")},
        {{QStringLiteral("-x"), QStringLiteral("--")}, QString()},
    };
    for (const FileCase &c : cases)
        EXPECT_EQ(FileArgumentOf(c.arguments), c.expected) << c.arguments.join(u' ').toStdString();
}

}  // namespace
