/*
 * Checks how the command line is split into switches, their values and documents, and which list
 * answers the questions. A test replaces the platform's arguments and then turns parsing on; that
 * builds a list which later changes of the arguments do not touch until parsing is turned off.
 * Both states are global, so each test holds a ParametersState that puts them back.
 */
#include "editor/Parameters.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace {

// The destructor runs however the test ends, so a failed one leaves no arguments to the next.
struct ParametersState {
    ~ParametersState() {
        SetParamParsing(false);
        SetPlatformArgumentsForTesting({});
    }
};

}  // namespace

TEST(Parameters, SwitchesValuesAndDocuments) {
    ParametersState keep;
    // 11 + 400 + 4 = 415 characters, to show that a long value is not cut.
    const QString longPath = "/home/anna/" + QString(400, QLatin1Char('x')) + ".lvx";
    struct Case {
        QStringList arguments;  // after the program path
        bool s;
        QString sValue;
        bool b;
        QString bValue;
        int documents;
        QString firstDocument;
    };
    // A switch without a value takes the next argument unless that is a switch itself: "-s" before
    // a path yields the path, which still counts as a document, while "-s" before "-b/a.lvx" stays
    // empty. Quotes are removed only as a pair around the whole value. An empty argument is a
    // document with an empty name, unlike no argument at all.
    const Case cases[] = {
        {{"-s/home/anna/Urlaub.lvx"}, true, "/home/anna/Urlaub.lvx", false, "", 0, ""},
        {{"-S/home/anna/Urlaub.lvx"}, true, "/home/anna/Urlaub.lvx", false, "", 0, ""},
        {{"-s"}, true, "", false, "", 0, ""},
        {{"-s", "/home/anna/Urlaub.lvx"}, true, "/home/anna/Urlaub.lvx", false, "", 1, "/home/anna/Urlaub.lvx"},
        {{"-s", "-b/a.lvx"}, true, "", true, "/a.lvx", 0, ""},
        {{"-b/a.lvx", "-s/b.lvx"}, true, "/b.lvx", true, "/a.lvx", 0, ""},
        {{"-s/b.lvx", "-B/a.lvx"}, true, "/b.lvx", true, "/a.lvx", 0, ""},
        {{"-b'/home/anna/Eigene Bilder/Urlaub.lvx'"}, false, "", true, "/home/anna/Eigene Bilder/Urlaub.lvx", 0, ""},
        {{"-b\"/a b.lvx\""}, false, "", true, "/a b.lvx", 0, ""},
        {{"-b'/Annas Bilder.lvx"}, false, "", true, "'/Annas Bilder.lvx", 0, ""},  // no pair, kept
        {{"-b/home/anna/it's.lvx"}, false, "", true, "/home/anna/it's.lvx", 0, ""},
        {{"/srv/a.lvx"}, false, "", false, "", 1, "/srv/a.lvx"},
        {{"-x", "/srv/a.lvx", "/srv/b.lvx"}, false, "", false, "", 2, "/srv/a.lvx"},
        {{"-s" + longPath}, true, longPath, false, "", 0, ""},
        {{""}, false, "", false, "", 1, ""},
        {{}, false, "", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        // Turned off before the arguments change and on again after, since the list is built when
        // parsing goes on; otherwise each case would see the first one's list.
        SetParamParsing(false);
        SetPlatformArgumentsForTesting(QStringList{"/usr/lib/lumivex/Lumivex"} + c.arguments);
        SetParamParsing(true);
        const std::string name = c.arguments.join(QLatin1Char('|')).left(60).toStdString();
        // The program path at index 0 is not counted.
        EXPECT_EQ(GetParamCount(), c.arguments.size()) << name;
        EXPECT_EQ(HasParams(), !c.arguments.isEmpty()) << name;
        EXPECT_EQ(GetParam(0), "/usr/lib/lumivex/Lumivex") << name;
        // The letters are asked for in both cases, here and below, because switches ignore case.
        EXPECT_EQ(SwitchPresent('S'), c.s) << name;
        EXPECT_EQ(GetSwitchValue('s'), c.sValue) << name;
        EXPECT_EQ(SwitchPresent('b'), c.b) << name;
        EXPECT_EQ(GetSwitchValue('B'), c.bValue) << name;
        EXPECT_EQ(NonSwitchCount(), c.documents) << name;
        // Documents are numbered from 1, and a missing one gives an empty string.
        EXPECT_EQ(GetNonSwitchParam(1), c.firstDocument) << name;
    }
}

TEST(Parameters, TheListIsKeptWhileOnAndTheArgumentsAnswerWhileOff) {
    ParametersState keep;
    SetPlatformArgumentsForTesting({"/p/Lumivex", "-bEins.lvx", "Zwei.lvx"});
    EXPECT_EQ(FindSwitch('b'), "-bEins.lvx");  // off: straight from the arguments
    SetParamParsing(true);
    // Changed while parsing is on, so the answers below can come only from the list built before.
    SetPlatformArgumentsForTesting({"/p/Lumivex"});
    EXPECT_EQ(FindSwitch('B'), "-bEins.lvx");  // on: the list built then
    EXPECT_EQ(GetNonSwitchParam(1), "Zwei.lvx");
    EXPECT_EQ(GetNonSwitchParam(2), "");
    // The last valid index is 2; past it, as below 0, the answer is an empty string.
    EXPECT_EQ(GetParam(3), "");
    EXPECT_EQ(GetParam(-1), "");
    SetParamParsing(false);
    // With parsing off the new arguments count at last: only the program path, hence 0.
    EXPECT_EQ(GetParamCount(), 0);
    EXPECT_EQ(FindSwitch('B'), "");

    // Without a test's list, the application's arguments with its own path.
    SetPlatformArgumentsForTesting({});
    EXPECT_EQ(GetParam(0), QCoreApplication::applicationFilePath());
    // arguments() includes the program itself, which GetParamCount leaves out.
    EXPECT_EQ(GetParamCount(), QCoreApplication::arguments().size() - 1);
}
